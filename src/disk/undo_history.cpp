/*
 * Keeps the stack of undo records that lets a disk's last change be taken back. At commit,
 * record_change turns the journal's Change into a record, appends the log lines and pushes the
 * record. Undo goes the other way: plan_undo reads the newest record from the end of the file and
 * compares its lengths and hashes with the files as they stand, and undo_last_change then writes
 * the old bytes back and cuts the record off. The two directions share one byte layout, so
 * encode_undo_record and decode_record must change together. Writing belongs inside an open
 * journal, and planning writes nothing.
 */
#include "disk/undo_history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "disk/change_log.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/own_files.h"
#include "platform/bytes.h"

namespace td {

namespace {

// The literal has a closing NUL that the file does not hold, so the size used everywhere is 8, one
// less than the array.
constexpr char undo_magic[] = "TDUNDO1\n";
constexpr size_t undo_magic_size = 8;
static_assert(sizeof undo_magic == undo_magic_size + 1);
// Runs of differing bytes closer than this are kept as one: a run's own framing costs more.
constexpr size_t span_gap = 8;

// The text is cut at 65535 bytes so that the 16-bit length before it agrees with the bytes that
// follow; a longer text written whole would shift all the fields after it.
void put_text(std::vector<uint8_t>& out, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    put_le(out, n, 2);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(n));
}

// A file of a record that undo may write: a plain name of the disk's directory, and every
// range and run inside what the change found and left, so that no record, however made,
// has undo write elsewhere or past the file's old end.
bool sound_file(const UndoFile& f) {
    // The set is built with an explicit count of 3 because it ends in a NUL, which a plain literal
    // would drop. A NUL inside a name would cut it short at c_str(), so the name tested here would
    // not be the name removed later.
    if (f.name.empty() || f.name.size() > 64 || f.name == "." || f.name == ".." ||
        f.name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return false;
    // Lengths are stored as unsigned 64-bit values, so one with its top bit set comes back
    // negative.
    if (f.length_before < 0 || f.length_after < 0) return false;
    for (const UndoRange& range : f.ranges) {
        // The offset is tested first, so the subtraction cannot go below zero and no sum can
        // overflow.
        if (range.offset < 0 || range.offset > f.length_after ||
            range.length_after > f.length_after - range.offset)
            return false;
        // Old bytes must fit inside the old length. With length_before 100 and a range at 90, a
        // span at 4 of 6 bytes ends at 10 and passes; one of 7 bytes is refused. A range without
        // spans may lie past the old end, since nothing is written for it.
        for (const UndoSpan& span : range.spans)
            if (range.offset > f.length_before ||
                static_cast<int64_t>(span.offset) + static_cast<int64_t>(span.before.size()) >
                    f.length_before - range.offset)
                return false;
    }
    return true;
}

// Reads the fields in the order encode_undo_record puts them. On false, r may be partly filled and
// must not be used.
bool decode_record(const uint8_t* p, size_t n, UndoRecord& r) {
    ByteReader in{p, n};
    // The leading byte tells the layout of the body; 1 is the value the encoder writes.
    if (in.le(1) != 1) return false;
    r.time = static_cast<int64_t>(in.le(8));
    r.operation = in.text();
    const auto words = in.le(2);
    // Testing in.ok on each turn, here and in the loops below, ends a loop when the bytes run out,
    // however large a count a damaged body claims.
    for (uint64_t w = 0; w < words && in.ok; ++w) r.words.push_back(in.text());
    r.derived = in.le(1) != 0;
    const auto files = in.le(2);
    for (uint64_t f = 0; f < files && in.ok; ++f) {
        UndoFile file;
        file.name = in.text();
        file.existed = in.le(1) != 0;
        file.length_before = static_cast<int64_t>(in.le(8));
        file.length_after = static_cast<int64_t>(in.le(8));
        file.appended_hash = in.le(8);
        const auto ranges = in.le(4);
        for (uint64_t k = 0; k < ranges && in.ok; ++k) {
            UndoRange range;
            range.offset = static_cast<int64_t>(in.le(8));
            range.length_after = static_cast<uint32_t>(in.le(4));
            range.hash_after = in.le(8);
            const auto spans = in.le(4);
            for (uint64_t s = 0; s < spans && in.ok; ++s) {
                UndoSpan span;
                span.offset = static_cast<uint32_t>(in.le(4));
                in.take(in.le(4), span.before);
                range.spans.push_back(std::move(span));
            }
            file.ranges.push_back(std::move(range));
        }
        if (!sound_file(file)) return false;
        r.files.push_back(std::move(file));
    }
    // Bytes left over count as damage too: the body must end exactly where its last field does.
    return in.ok && in.at == n;
}

using dos::same_name;

// Both history files are named for the current disk, so the names are worked out at each call.
bool own_history_file(const std::string& name) {
    return same_name(name, disk_file_name(log_file_base)) ||
           same_name(name, disk_file_name(undo_file_base)) || same_name(name, journal_file_name);
}

// The hash of count bytes of the open file at offset; none when they cannot all be read.
std::optional<uint64_t> hash_at(File& file, int64_t offset, int64_t count) {
    if (!file.seek(offset)) return std::nullopt;
    // Hashing no bytes gives the starting value, so a count of 0 returns the same hash that
    // undo_record_of stores for an empty range.
    uint64_t hash = fnv1a64(nullptr, 0);
    std::vector<uint8_t> buffer(64 * 1024);
    while (count > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(count, buffer.size()));
        const int64_t got = file.read(buffer.data(), want);
        if (got != static_cast<int64_t>(want)) return std::nullopt;
        // Feeding the hash so far back in makes the blocks give the same result as one pass over
        // all the bytes. The 64 KiB buffer keeps memory use flat for long files.
        hash = fnv1a64(buffer.data(), want, hash);
        count -= got;
    }
    return hash;
}

// A record's framing: its length before and after the body, and the body's hash.
constexpr size_t frame_size = 12;

// The frame of `count` bytes at p holds a sound record.
bool sound_frame(const uint8_t* p, size_t count, UndoRecord& record) {
    // Count must be the whole frame and nothing more: 4 bytes of length, the body, 4 of hash and 4
    // of length again. A body of 100 bytes therefore needs a count of exactly 112.
    if (count < frame_size) return false;
    const size_t length = count - frame_size;
    ByteReader in{p, count};
    if (in.le(4) != length) return false;
    in.at = 4 + length;
    const uint64_t hash = in.le(4);
    // Only the low 32 bits of the 64-bit hash are stored, so the computed one is masked before
    // comparing. The body is decoded only after both lengths and the hash agree.
    if (in.le(4) != length || hash != (fnv1a64(p + 4, length) & 0xFFFFFFFFu)) return false;
    return decode_record(p + 4, length, record);
}

// The last record, found from the end by its closing length: where it starts, or none when
// it is not sound.
std::optional<int64_t> last_record(const uint8_t* p, size_t n, UndoRecord& record) {
    if (n < undo_magic_size + frame_size) return std::nullopt;
    const uint64_t length = ByteReader{p + n - 4, 4}.le(4);
    // The length is still unchecked here, so it is compared with the room left after the magic and
    // framing; this keeps start from falling below 8.
    if (length > n - undo_magic_size - frame_size) return std::nullopt;
    // With bodies of 100 and 50 bytes the file is 8 + 112 + 62 = 182 long. The closing length 50
    // gives 182 - 12 - 50 = 120, just where the second record begins.
    const size_t start = n - frame_size - static_cast<size_t>(length);
    if (!sound_frame(p + start, n - start, record)) return std::nullopt;
    return static_cast<int64_t>(start);
}

// Writes bytes from `from` to the end; what lies before must already stand in the file unchanged.
// The old size decides whether a tail is left over to cut off.
void write_undo_file(const std::vector<uint8_t>& bytes, int64_t from, int64_t old_size) {
    const std::string name = disk_file_name(undo_file_base);
    File file = dos::open_or_create(name);
    if (!file.is_open()) fatal_error(format_message("\ncould not write %s\n", name.c_str()));
    DiskFile undo(std::move(file));
    if (from < static_cast<int64_t>(bytes.size()))
        undo.write_at(from, bytes.data() + from, bytes.size() - static_cast<size_t>(from));
    if (old_size > static_cast<int64_t>(bytes.size()) &&
        !undo.file().truncate(static_cast<int64_t>(bytes.size())))
        fatal_error(format_message("\ncould not write %s\n", name.c_str()));
}

// Appends by one of two ways: a short one that reads only the last record, and, when that does not
// apply, a full parse that can drop a damaged tail or old records.
void push_undo_record(const UndoRecord& record) {
    const std::string name = disk_file_name(undo_file_base);
    const std::vector<uint8_t> added = encode_undo_record(record);
    // The way every change takes: a sound last record, and room for the new one after it;
    // the last record alone is read.
    {
        File file = dos::open_existing(name, false);
        // A file that is not there gets size -1, which fails the next test before the cast to
        // size_t could turn it into a huge number.
        const int64_t size = file.is_open() ? file.size() : -1;
        uint8_t tail[4] = {};
        if (size > static_cast<int64_t>(undo_magic_size + frame_size) &&
            static_cast<size_t>(size) + added.size() <= undo_most_bytes && file.seek(size - 4) &&
            file.read(tail, 4) == 4) {
            const int64_t start = size - static_cast<int64_t>(frame_size) -
                                  static_cast<int64_t>(ByteReader{tail, 4}.le(4));
            UndoRecord last;
            // A damaged closing length can put start inside the magic or below zero; such a file
            // goes to the full parse below.
            if (start >= static_cast<int64_t>(undo_magic_size)) {
                std::vector<uint8_t> frame(static_cast<size_t>(size - start));
                if (file.seek(start) &&
                    file.read(frame.data(), frame.size()) == static_cast<int64_t>(frame.size()) &&
                    sound_frame(frame.data(), frame.size(), last)) {
                    // The reading handle is closed before the same file is opened for writing.
                    file.close();
                    DiskFile undo(dos::open_or_create(name));
                    if (!undo.file().is_open())
                        fatal_error(format_message("\ncould not write %s\n", name.c_str()));
                    undo.write_at(size, added.data(), added.size());
                    return;
                }
            }
        }
    }
    // Reached when the file is absent or holds no record, when the new record would pass the
    // limit, or when the last record is not sound.
    std::vector<uint8_t> old;
    read_whole_file(name, old);
    UndoStack stack = parse_undo_stack(old);
    // A damaged tail cannot be undone through: it goes, and what came before stays.
    int64_t keep = stack.damaged ? stack.damaged_at : static_cast<int64_t>(old.size());
    // A wrong magic leaves damaged_at at 0, so nothing of such a file is kept and a new one is
    // begun.
    if (keep < static_cast<int64_t>(undo_magic_size)) keep = 0;
    std::vector<uint8_t> bytes(old.begin(), old.begin() + keep);
    if (bytes.empty()) bytes.assign(undo_magic, undo_magic + undo_magic_size);
    if (bytes.size() + added.size() > undo_most_bytes) {
        // The oldest records go until the file is three quarters of the most, the new one
        // always kept.
        size_t first = 0;
        const size_t room = undo_most_bytes * 3 / 4;
        // The difference is the size of the records from `first` on. The limit is 49152 and the
        // room 36864: with 48000 bytes held and 2000 to add, records go until at most 34864 bytes
        // of old ones remain. If no old record fits, first reaches the end and the new one stands
        // alone.
        while (first < stack.starts.size() &&
               bytes.size() - static_cast<size_t>(stack.starts[first]) + added.size() > room)
            ++first;
        std::vector<uint8_t> kept(undo_magic, undo_magic + undo_magic_size);
        if (first < stack.starts.size())
            kept.insert(kept.end(), bytes.begin() + stack.starts[first], bytes.end());
        kept.insert(kept.end(), added.begin(), added.end());
        // The kept records have moved towards the front, so the file is rewritten from its first
        // byte.
        write_undo_file(kept, 0, static_cast<int64_t>(old.size()));
        return;
    }
    // When the kept part is already on disk only the new record is written. The sizes differ only
    // when the magic has just been put in (8 against 0), and then writing starts at 0.
    const int64_t from = static_cast<int64_t>(bytes.size()) == keep ? keep : 0;
    bytes.insert(bytes.end(), added.begin(), added.end());
    write_undo_file(bytes, from, static_cast<int64_t>(old.size()));
}

// The pre-commit hook. The record is built before the log is appended, and it is pushed last. An
// undo gets log lines but no record, so repeated undos step further back instead of undoing each
// other.
void record_change(const Change& change) {
    UndoRecord record;
    if (change.operation != undo_operation) record = undo_record_of(change);
    const std::string time = log_time_now(), user = login_name();
    std::vector<LogEntry> entries;
    for (const std::string& words : change.words)
        entries.push_back({time, user, change.operation, words});
    // A change that gave no words is logged under its operation name, so it still leaves a line.
    if (entries.empty()) entries.push_back({time, user, change.operation, change.operation});
    append_log_entries(entries);
    // A change that touched nothing but the history files has nothing to take back and gets no
    // record.
    if (change.operation != undo_operation && (!record.files.empty() || record.derived))
        push_undo_record(record);
}

std::string refusal_changed(const std::string& name) {
    return name + " has been changed since the last change (by the game or another program)";
}

}  // namespace

// The multiplication wraps at 64 bits, as FNV-1a intends. A count of 0 returns the hash passed in
// without touching the pointer, which may then be null.
uint64_t fnv1a64(const uint8_t* bytes, size_t count, uint64_t hash) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

UndoRecord undo_record_of(const Change& change) {
    UndoRecord record;
    record.time = static_cast<int64_t>(std::time(nullptr));
    record.operation = change.operation;
    record.words = change.words;
    for (const ChangedFile& changed : change.files) {
        // The log is not rolled back by an undo, and the undo file is cut by undo_last_change
        // itself, so neither belongs in a record.
        if (own_history_file(changed.name)) continue;
        // Sort indexes are rebuilt from the restored files, so a flag replaces their bytes.
        if (changed.derived) {
            record.derived = true;
            continue;
        }
        UndoFile file;
        file.name = changed.name;
        file.existed = changed.existed;
        file.length_before = changed.length_before;
        file.length_after = changed.length_after;
        // Appended bytes have no old content to keep; undo cuts them off. Their hash lets
        // plan_undo see whether they were altered since. For a file grown from 514 to 1028 bytes,
        // it covers the 514 bytes from offset 514.
        if (changed.length_after > changed.length_before) {
            File f = dos::open_existing(changed.name, false);
            const auto hash = f.is_open() ? hash_at(f, changed.length_before,
                                                    changed.length_after - changed.length_before)
                                          : std::nullopt;
            // When the bytes cannot be read 0 is stored, which their real hash is most unlikely to
            // equal, so plan_undo refuses.
            file.appended_hash = hash.value_or(0);
        }
        for (const ChangedRange& r : changed.ranges) {
            UndoRange range;
            range.offset = r.offset;
            range.length_after = static_cast<uint32_t>(r.after.size());
            range.hash_after = fnv1a64(r.after.data(), r.after.size());
            const size_t n = r.before.size();
            // A byte past the end of the new content counts as different, so what a change cut off
            // is kept for putting back.
            auto differs = [&](size_t i) {
                return i >= r.after.size() || r.before[i] != r.after[i];
            };
            for (size_t i = 0; i < n;) {
                if (!differs(i)) {
                    ++i;
                    continue;
                }
                // `end` is one past the last differing byte and `same` counts the equal bytes
                // since. With differences at 3, 6 and 20, the run starts at 3, bridges 4 and 5,
                // and stops after the eight equal bytes 7 to 14: a span at 3 of 4 bytes, then
                // another at 20. Seven equal bytes are bridged, eight split the run; a span's own
                // framing is 8 bytes.
                size_t end = i + 1, same = 0;
                for (size_t j = end; j < n && same < span_gap; ++j) {
                    if (differs(j)) {
                        end = j + 1;
                        same = 0;
                    } else {
                        ++same;
                    }
                }
                UndoSpan span;
                span.offset = static_cast<uint32_t>(i);
                span.before.assign(r.before.begin() + static_cast<ptrdiff_t>(i),
                                   r.before.begin() + static_cast<ptrdiff_t>(end));
                range.spans.push_back(std::move(span));
                i = end;
            }
            file.ranges.push_back(std::move(range));
        }
        record.files.push_back(std::move(file));
    }
    return record;
}

// The body is built first because its length goes in front of it. Field order and widths must
// match decode_record, or older files stop being readable.
std::vector<uint8_t> encode_undo_record(const UndoRecord& r) {
    std::vector<uint8_t> body;
    put_le(body, 1, 1);
    put_le(body, static_cast<uint64_t>(r.time), 8);
    put_text(body, r.operation);
    // The count and the loop below stop at the same 65535, so the count matches the texts written.
    put_le(body, std::min<size_t>(r.words.size(), 0xFFFF), 2);
    for (size_t w = 0; w < r.words.size() && w < 0xFFFF; ++w) put_text(body, r.words[w]);
    put_le(body, r.derived ? 1 : 0, 1);
    put_le(body, r.files.size(), 2);
    for (const UndoFile& f : r.files) {
        put_text(body, f.name);
        put_le(body, f.existed ? 1 : 0, 1);
        put_le(body, static_cast<uint64_t>(f.length_before), 8);
        put_le(body, static_cast<uint64_t>(f.length_after), 8);
        put_le(body, f.appended_hash, 8);
        put_le(body, f.ranges.size(), 4);
        for (const UndoRange& range : f.ranges) {
            put_le(body, static_cast<uint64_t>(range.offset), 8);
            put_le(body, range.length_after, 4);
            put_le(body, range.hash_after, 8);
            put_le(body, range.spans.size(), 4);
            for (const UndoSpan& span : range.spans) {
                put_le(body, span.offset, 4);
                put_le(body, span.before.size(), 4);
                body.insert(body.end(), span.before.begin(), span.before.end());
            }
        }
    }
    std::vector<uint8_t> out;
    put_le(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    put_le(out, fnv1a64(body.data(), body.size()) & 0xFFFFFFFFu, 4);
    put_le(out, body.size(), 4);
    return out;
}

// Reads from the front and stops at the first record that is not sound, keeping those before it.
// An empty file is an empty stack, not a damaged one.
UndoStack parse_undo_stack(const std::vector<uint8_t>& bytes) {
    UndoStack stack;
    if (bytes.empty()) return stack;
    if (bytes.size() < undo_magic_size ||
        !std::equal(undo_magic, undo_magic + undo_magic_size, bytes.begin())) {
        stack.damaged = true;
        return stack;
    }
    size_t at = undo_magic_size;
    while (at < bytes.size()) {
        ByteReader frame{bytes.data() + at, bytes.size() - at};
        const uint64_t length = frame.le(4);
        UndoRecord record;
        // The frame size is tested before it is subtracted, as the unsigned difference would
        // otherwise wrap and let a bad length through.
        if (!frame.ok || frame.n < frame_size || length > frame.n - frame_size ||
            !sound_frame(bytes.data() + at, length + frame_size, record)) {
            stack.damaged = true;
            stack.damaged_at = static_cast<int64_t>(at);
            return stack;
        }
        // Starts and records grow together, so the same index serves both.
        stack.starts.push_back(static_cast<int64_t>(at));
        stack.records.push_back(std::move(record));
        at += frame_size + length;
    }
    return stack;
}

std::string undo_record_words(const UndoRecord& record) {
    if (record.words.empty()) return record.operation;
    std::string words;
    for (const std::string& w : record.words) words += (words.empty() ? "" : "; ") + w;
    return words;
}

void install_change_history() {
    // The two base names are those of the files record_change writes.
    set_pre_commit_hook(record_change, {log_file_base, undo_file_base});
}

UndoOutcome plan_undo() {
    UndoOutcome outcome;
    const std::string undo_name = disk_file_name(undo_file_base);
    std::vector<uint8_t> bytes;
    read_whole_file(undo_name, bytes);
    UndoRecord last;
    // Undoing the only record cuts the file back to its 8 magic bytes, so that length means an
    // empty stack, just like an empty file.
    if (bytes.empty() || (bytes.size() == undo_magic_size &&
                          std::equal(undo_magic, undo_magic + undo_magic_size, bytes.begin()))) {
        outcome.refusal = "there is no change left to undo";
        return outcome;
    }
    if (bytes.size() < undo_magic_size ||
        !std::equal(undo_magic, undo_magic + undo_magic_size, bytes.begin()) ||
        !last_record(bytes.data(), bytes.size(), last)) {
        outcome.refusal = undo_name + " is damaged at its end: its last change is not known";
        return outcome;
    }
    // Set before the checks, so a refusal from here on still tells which change it concerns.
    outcome.words = undo_record_words(last);
    // What the change left must be what is there now, byte for byte where it wrote.
    for (const UndoFile& f : last.files) {
        dos::FileError error = dos::FileError::none;
        File file = dos::open_existing(f.name, false, &error);
        // A missing file or a different length is refused before any hashing.
        if (!file.is_open() || file.size() != f.length_after) {
            outcome.refusal = refusal_changed(f.name);
            return outcome;
        }
        bool same =
            f.length_after <= f.length_before ||
            hash_at(file, f.length_before, f.length_after - f.length_before) == f.appended_hash;
        // After the first mismatch no further range is hashed. A range that cannot be read gives
        // no hash, which never equals a stored one, so it refuses as well.
        for (const UndoRange& range : f.ranges)
            same = same && hash_at(file, range.offset, range.length_after) == range.hash_after;
        if (!same) {
            outcome.refusal = refusal_changed(f.name);
            return outcome;
        }
    }
    // The undo file and the log are written during an undo too, so they are tested along with the
    // restored files.
    std::vector<std::string> names{undo_name, disk_file_name(log_file_base)};
    for (const UndoFile& f : last.files) names.push_back(f.name);
    for (const std::string& name : names) {
        dos::FileError error = dos::FileError::none;
        // Opened for writing only to learn the error; the handle is dropped at once. Errors other
        // than these two pass, so a log that does not exist yet is no obstacle.
        dos::open_existing(name, true, &error);
        if (error == dos::FileError::write_protected || error == dos::FileError::not_regular) {
            outcome.refusal = name + " is write-protected";
            return outcome;
        }
    }
    if (disk_write_protected()) {
        outcome.refusal = "the disk is write-protected";
        return outcome;
    }
    outcome.possible = true;
    return outcome;
}

UndoOutcome undo_last_change() {
    UndoOutcome outcome = plan_undo();
    if (!outcome.possible) return outcome;
    const std::string undo_name = disk_file_name(undo_file_base);
    std::vector<uint8_t> bytes;
    read_whole_file(undo_name, bytes);
    UndoRecord last;
    // plan_undo has just found this record sound in the same file, so the result is taken without
    // a test; nothing may write the file between the two reads.
    const int64_t start = *last_record(bytes.data(), bytes.size(), last);

    Journal journal(undo_operation);
    // The journal is told of the files, the indexes and the words before begin, and the writes
    // come after it, so that a failure part way can be rolled back.
    for (const UndoFile& f : last.files) journal.keeps_file(f.name);
    journal.keeps_file(undo_name);
    if (last.derived) journal.derives_indexes();
    journal.says("undid: " + outcome.words);
    journal.begin();
    std::vector<std::string> made;
    for (const UndoFile& f : last.files) {
        DiskFile file = open_disk_file_named(f.name, Access::read_write);
        // Span offsets count from their range. The old bytes go in before the cut below;
        // sound_file has held them all within length_before, so the cut takes off none of them.
        for (const UndoRange& range : f.ranges)
            for (const UndoSpan& span : range.spans)
                file.write_at(range.offset + span.offset, span.before.data(), span.before.size());
        // A file the change created is emptied here and removed by name after the commit.
        const int64_t length = f.existed ? f.length_before : 0;
        if (file.size() > length && !file.file().truncate(length))
            fatal_error(format_message("\ncould not write %s\n", f.name.c_str()));
        if (!f.existed) made.push_back(f.name);
    }
    // Comes after the files are restored, since the indexes are made from their contents.
    if (last.derived) rebuild_sort_indexes();
    {
        // Cutting at start takes the record off the stack in the same journal as the restored
        // bytes, so the two go together. The inner block ends the file's use before the commit.
        DiskFile undo = open_disk_file_named(undo_name, Access::read_write);
        if (!undo.file().truncate(start))
            fatal_error(format_message("\ncould not write %s\n", undo_name.c_str()));
    }
    journal.commit();
    // A file the change made goes once the undo is whole (the journal cuts it back to
    // nothing; it does not remove names).
    for (const std::string& name : made) std::remove(name.c_str());
    if (!made.empty()) dos::sync_directory();
    return outcome;
}

}  // namespace td
