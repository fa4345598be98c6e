#include "disk/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/player_record.h"
#include "platform/bytes.h"
#include "platform/dos.h"

namespace td {

const char* const interrupted_change_undone =
    "The last change to this disk was interrupted; it has been undone";
const char* const interrupted_change_found =
    "the last change to this disk was interrupted: start teamdisk or run a teamdisk-util "
    "command that writes (repair) to undo it";

// The journal file stays on the disk between changes: a header that says whether a change
// is open, then the batches of that change. A batch is what was learnt before one write;
// it counts only when it is whole, with its checksum and the header's generation, so that
// a crash while a batch is written (before the write it covers) leaves a batch that
// recovery passes over, and the batches of earlier changes further on are never taken
// for this one's.
//
//   header:  "TDJOURN2", u32 generation, u32 state (0 no change open, 1 open),
//            u32 checksum of the 16 bytes before it (FNV-1a)
//   batch:   "BTCH", u32 body length, body, u32 checksum of the body
//   body:    u32 generation, u8 flags (1: the sort indexes are rebuilt), u16 name length,
//            operation name, u16 entry count, entries
//   entry:   u8 kind, u8 name length, file name, then
//            length (1):  i64 the file's length before the change
//            missing (3): nothing; the file was not there
//            range (4):   i64 offset, u32 count, the bytes there before the change
//
// The journals of earlier programs ("TDJOURN1": a header, then batches without a
// generation whose entries hold an i64 length and, for kind 2, the whole file's bytes) are
// still read, so that a change they left open is undone the same way.
namespace {

constexpr char header_magic[8] = {'T', 'D', 'J', 'O', 'U', 'R', 'N', '2'};
constexpr char old_header_magic[8] = {'T', 'D', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr char batch_magic[4] = {'B', 'T', 'C', 'H'};
constexpr size_t header_size = 20;
// A journal longer than this after a change is cut back to its header, so that one large
// change does not keep its space for good.
constexpr int64_t journal_kept_length = 64 * 1024;
// A kept file no longer than this is kept whole in the journal's first batch: one flush
// fewer than learning its records one by one, for a few blocks.
constexpr int64_t small_file_length = 8 * 1024;

// A file no longer than this is kept whole once a change has written a third part of it.
constexpr int64_t many_records_length = 4 * 1024 * 1024;

enum EntryKind : uint8_t { length_entry = 1, whole_entry = 2, missing_entry = 3, range_entry = 4 };

struct Range {
    int64_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct Entry {
    EntryKind kind = length_entry;
    std::string name;
    int64_t length = 0;  // length and whole: the length before
    Range range;         // range and whole (at 0)
};

struct Batch {
    bool indexes = false;
    std::string operation;
    std::vector<Entry> entries;
};

void put_u8(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
}
uint32_t checksum(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::vector<uint8_t> header_bytes(uint32_t generation, bool open) {
    std::vector<uint8_t> out(header_magic, header_magic + sizeof header_magic);
    put_le(out, generation, 4);
    put_le(out, open ? 1 : 0, 4);
    put_le(out, checksum(out.data(), out.size()), 4);
    return out;
}

std::vector<uint8_t> encode(const Batch& batch, uint32_t generation) {
    std::vector<uint8_t> body;
    put_le(body, generation, 4);
    put_u8(body, batch.indexes ? 1 : 0);
    put_le(body, batch.operation.size(), 2);
    body.insert(body.end(), batch.operation.begin(), batch.operation.end());
    put_le(body, batch.entries.size(), 2);
    for (const Entry& e : batch.entries) {
        put_u8(body, e.kind);
        put_u8(body, e.name.size());
        body.insert(body.end(), e.name.begin(), e.name.end());
        if (e.kind == length_entry) put_le(body, static_cast<uint64_t>(e.length), 8);
        if (e.kind == range_entry) {
            put_le(body, static_cast<uint64_t>(e.range.offset), 8);
            put_le(body, e.range.bytes.size(), 4);
            body.insert(body.end(), e.range.bytes.begin(), e.range.bytes.end());
        }
    }
    std::vector<uint8_t> out(batch_magic, batch_magic + 4);
    put_le(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    put_le(out, checksum(body.data(), body.size()), 4);
    return out;
}

// One batch's body; `old` for the format of earlier programs.
bool decode_body(const uint8_t* p, size_t n, bool old, uint32_t generation, Batch& batch) {
    ByteReader r{p, n};
    if (!old && r.le(4) != generation) return false;
    batch.indexes = (r.le(1) & 1) != 0;
    const uint8_t* text = nullptr;
    size_t length = r.le(2);
    if (!r.take(length, text)) return false;
    batch.operation.assign(reinterpret_cast<const char*>(text), length);
    const size_t count = r.le(2);
    for (size_t i = 0; r.ok && i < count; ++i) {
        Entry e;
        e.kind = static_cast<EntryKind>(r.le(1));
        length = r.le(1);
        if (!r.take(length, text)) return false;
        e.name.assign(reinterpret_cast<const char*>(text), length);
        const uint8_t* bytes = nullptr;
        if (old) {
            e.length = static_cast<int64_t>(r.le(8));
            if (e.kind < length_entry || e.kind > missing_entry || e.length < 0) return false;
            if (e.kind == whole_entry) {
                if (!r.take(static_cast<size_t>(e.length), bytes)) return false;
                e.range.bytes.assign(bytes, bytes + e.length);
            }
        } else if (e.kind == length_entry) {
            e.length = static_cast<int64_t>(r.le(8));
            if (e.length < 0) return false;
        } else if (e.kind == range_entry) {
            e.range.offset = static_cast<int64_t>(r.le(8));
            const size_t size = r.le(4);
            if (e.range.offset < 0 || !r.take(size, bytes)) return false;
            e.range.bytes.assign(bytes, bytes + size);
        } else if (e.kind != missing_entry) {
            return false;
        }
        batch.entries.push_back(std::move(e));
    }
    return r.ok && r.at == n;
}

// What a journal file holds: whether a change is open and, when one is, its whole batches
// (a torn or damaged tail passed over).
struct JournalContents {
    bool open = false;
    bool old = false;  // the format of earlier programs
    uint32_t generation = 0;
    std::vector<Batch> batches;
};

JournalContents decode(const std::vector<uint8_t>& bytes) {
    JournalContents contents;
    const bool old = bytes.size() >= sizeof old_header_magic &&
                     std::memcmp(bytes.data(), old_header_magic, sizeof old_header_magic) == 0;
    const bool now = bytes.size() >= header_size &&
                     std::memcmp(bytes.data(), header_magic, sizeof header_magic) == 0;
    size_t at = sizeof header_magic;
    if (now) {
        ByteReader h{bytes.data(), header_size, sizeof header_magic};
        contents.generation = static_cast<uint32_t>(h.le(4));
        const uint32_t state = static_cast<uint32_t>(h.le(4));
        // A header torn as it was written was written either before the change's first
        // write or after its last flush: either way there is nothing to undo.
        if (h.le(4) != checksum(bytes.data(), 16) || state != 1) return contents;
        at = header_size;
    } else if (!old) {
        // Not a journal this program or an earlier one wrote whole: a change whose journal
        // was cut off before its first batch, which nothing had been written after.
        contents.open = true;
        return contents;
    }
    contents.open = true;
    contents.old = old;
    ByteReader r{bytes.data(), bytes.size(), at};
    while (r.ok && r.at < r.n) {
        const uint8_t* magic = nullptr;
        if (!r.take(4, magic) || std::memcmp(magic, batch_magic, 4) != 0) break;
        const size_t length = r.le(4);
        const uint8_t* body = nullptr;
        if (!r.take(length, body)) break;
        const uint32_t sum = static_cast<uint32_t>(r.le(4));
        if (!r.ok || sum != checksum(body, length)) break;
        Batch batch;
        if (!decode_body(body, length, old, contents.generation, batch)) break;
        contents.batches.push_back(std::move(batch));
    }
    return contents;
}

using dos::same_name;

// A write point of the journal's own (a flush, a cut, a removal) for the write-fault hook:
// false when the hook fails it.
bool write_point() {
    return next_write_fault() == WriteFault::none;
}

bool remove_file(const std::string& name) {
    if (!write_point()) return false;
    if (unlink(name.c_str()) == 0) {
        note_file_event(FileEvent::remove, name);
        return true;
    }
    return errno == ENOENT;
}

// Spans [from, to) of a file's bytes before the change, sorted and apart.
using Spans = std::vector<std::pair<int64_t, int64_t>>;

// The parts of [from, to) that are not yet in the spans; adds them.
Spans take_new(Spans& spans, int64_t from, int64_t to) {
    Spans fresh;
    int64_t at = from;
    for (const auto& [a, b] : spans) {
        if (b <= at) continue;
        if (a >= to) break;
        if (a > at) fresh.emplace_back(at, a);
        at = std::max(at, b);
        if (at >= to) break;
    }
    if (at < to) fresh.emplace_back(at, to);
    for (const auto& s : fresh) spans.push_back(s);
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    spans = std::move(merged);
    return fresh;
}

// A file the open change touches or may touch.
struct ChangeFile {
    std::string name;
    bool existed = true;
    int64_t length = 0;  // before the change
    bool derived = false;
    bool written = false;       // since begin(): flushed by commit()
    File handle;                // a descriptor of it once written, for that flush
    Spans kept;                 // what the journal holds of its bytes before the change
    std::vector<Range> before;  // the same bytes, for the pre-commit hook
};

// The open journal of this program.
struct OpenJournal {
    bool open = false;
    bool indexes = false;
    bool may_fail = false;      // try_begin(): a failure to write the journal is reported
    bool on_disk = false;       // its header and first batch are written
    bool made_name = false;     // a data file was made: the directory is flushed by commit()
    bool journal_made = false;  // the journal file was made for this change
    std::string operation;
    std::vector<std::string> words;
    uint32_t generation = 0;
    int64_t end = 0;  // where the next batch goes
    File file;
    std::vector<ChangeFile> files;
    std::vector<std::string> index_names;
    Batch pending;  // learnt, not yet written
};
OpenJournal open_journal;

bool is_index_file(const std::string& name) {
    return std::any_of(open_journal.index_names.begin(), open_journal.index_names.end(),
                       [&](const std::string& index) { return same_name(index, name); });
}

ChangeFile* change_file(const std::string& name) {
    for (ChangeFile& f : open_journal.files)
        if (same_name(f.name, name)) return &f;
    return nullptr;
}

std::vector<std::string> index_file_names() {
    std::vector<std::string> names;
    if (const int disk = usable_disk_number())
        for (const RebuildList& list : rebuild_lists)
            names.push_back(disk_file_name(list.base, disk));
    return names;
}

[[noreturn]] void journal_failed() {
    fatal_error(format_message("\ncould not write %s\n", journal_file_name));
}

void close_open_journal();

// Reads count bytes at offset of the open file (or, when it was opened for writing only,
// of the file by name).
std::vector<uint8_t> bytes_at(const std::string& name, int fd, int64_t offset, int64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done,
                                offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done < bytes.size()) {
        File file = dos::open_existing(name, false);
        if (file.is_open() && file.seek(offset + static_cast<int64_t>(done))) {
            const int64_t n = file.read(bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
        }
    }
    // A file cut short under us (it cannot be while the disk is held): what is not there
    // was not part of its bytes before.
    bytes.resize(done);
    return bytes;
}

// The entry that says what the file was before the change; a kept file ends the program
// when it may not be written, so that nothing is changed before every named file of the
// change is known to be writable.
ChangeFile learn_file(const std::string& name, bool writable_check) {
    ChangeFile f;
    f.name = name;
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(name, writable_check, &error);
    if (!file.is_open()) {
        if (error == dos::FileError::missing) {
            f.existed = false;
            return f;
        }
        if (error == dos::FileError::write_protected)
            fatal_error(format_message("\n%s is write-protected\n", name.c_str()));
        if (error == dos::FileError::not_regular)
            fatal_error(format_message("\n%s is not a regular file\n", name.c_str()));
        fatal_error(format_message("\ncould not open %s\n", name.c_str()));
    }
    f.name = file.name();
    f.length = std::max<int64_t>(file.size(), 0);
    return f;
}

void add_file_entry(const ChangeFile& f) {
    Entry e;
    e.name = f.name;
    e.kind = f.existed ? length_entry : missing_entry;
    e.length = f.length;
    open_journal.pending.entries.push_back(std::move(e));
}

void add_range_entry(ChangeFile& f, int64_t offset, std::vector<uint8_t> bytes) {
    Entry e;
    e.kind = range_entry;
    e.name = f.name;
    e.range.offset = offset;
    e.range.bytes = std::move(bytes);
    f.before.push_back(e.range);
    open_journal.pending.entries.push_back(std::move(e));
}

// Keeps what a change of [from, to) of the file would overwrite of its bytes before the
// change; the part past its length then is cut back, not kept.
void keep_span(ChangeFile& f, int fd, int64_t from, int64_t to) {
    if (!f.existed || f.derived) return;
    to = std::min(to, f.length);
    if (from >= to) return;
    // A change that writes many records of one file (an import's changed players) would
    // flush the journal once for each: from its third the rest of the file is kept at once.
    Spans probe = f.kept;
    if (f.kept.size() >= 2 && f.length <= many_records_length &&
        !take_new(probe, from, to).empty()) {
        from = 0;
        to = f.length;
    }
    for (const auto& [a, b] : take_new(f.kept, from, to))
        add_range_entry(f, a, bytes_at(f.name, fd, a, b - a));
}

uint32_t fresh_generation(uint32_t previous) {
    const uint32_t next = previous + 1;
    return next == 0 ? static_cast<uint32_t>(time(nullptr)) | 1u : next;
}

// Opens the journal file for the change (made when missing) and learns the generation of
// the change it held last.
// The generation of a whole header that says no change is open; none otherwise.
std::optional<uint32_t> closed_header(const uint8_t* h) {
    if (std::memcmp(h, header_magic, sizeof header_magic) != 0 ||
        checksum(h, 16) != static_cast<uint32_t>(h[16] | h[17] << 8 | h[18] << 16 |
                                                 static_cast<uint32_t>(h[19]) << 24))
        return std::nullopt;
    if ((h[12] | h[13] | h[14] | h[15]) != 0) return std::nullopt;
    return static_cast<uint32_t>(h[8] | h[9] << 8 | h[10] << 16 |
                                 static_cast<uint32_t>(h[11]) << 24);
}

void open_journal_file() {
    OpenJournal& j = open_journal;
    if (j.file.is_open()) return;  // opened by begin(), its generation read
    dos::FileError error = dos::FileError::none;
    j.file = dos::open_existing(journal_file_name, true, &error);
    if (j.file.is_open()) {
        uint8_t header[header_size] = {};
        if (j.file.seek(0) &&
            j.file.read(header, header_size) == static_cast<int64_t>(header_size) &&
            std::memcmp(header, header_magic, sizeof header_magic) == 0)
            j.generation = fresh_generation(
                static_cast<uint32_t>(header[8] | header[9] << 8 | header[10] << 16 |
                                      static_cast<uint32_t>(header[11]) << 24));
        else
            j.generation = fresh_generation(static_cast<uint32_t>(time(nullptr)));
        return;
    }
    if (error == dos::FileError::write_protected)
        fatal_error(format_message("\nthe team disk is write-protected\n"));
    if (error != dos::FileError::missing) journal_failed();
    const mode_t mask = umask(0);
    umask(mask);
    const int fd =
        ::open(journal_file_name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666 & ~mask);
    if (fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM)
            fatal_error(format_message("\nthe team disk is write-protected\n"));
        journal_failed();
    }
    note_file_event(FileEvent::create, journal_file_name);
    j.file = File(fd, journal_file_name, true);
    j.journal_made = true;
    j.generation = 1;
}

// Writes what was learnt since the last batch, flushed before this returns, so that the
// write it was learnt for may follow. The first batch comes after the header that opens
// the change. Ends the program when it cannot (after try_begin() the first batch instead
// closes the journal, and the change goes on without one); a journal made for it and not
// whole is removed again, so that a full disk is left as it was.
void write_pending(bool even_empty = false) {
    OpenJournal& j = open_journal;
    if (j.pending.entries.empty() && !even_empty && j.on_disk) return;
    const bool first = !j.on_disk;
    if (first) open_journal_file();
    std::vector<uint8_t> bytes;
    if (first) bytes = header_bytes(j.generation, true);
    j.pending.operation = j.operation;
    j.pending.indexes = j.indexes;
    const std::vector<uint8_t> encoded = encode(j.pending, j.generation);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    const int64_t at = first ? 0 : j.end;
    const bool created = first && j.journal_made;
    const bool written =
        j.file.seek(at) &&
        j.file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) &&
        j.file.sync() && (!created || dos::sync_directory());
    if (!written) {
        if (created) {
            j.file.close();
            if (unlink(journal_file_name) == 0)
                note_file_event(FileEvent::remove, journal_file_name);
            j.journal_made = false;
        } else if (first) {
            // No change open after all: the header as a closed one, if it can be written.
            const std::vector<uint8_t> closed = header_bytes(j.generation, false);
            if (j.file.seek(0)) j.file.write(closed.data(), closed.size());
            j.file.close();
        } else {
            j.file.truncate(at);  // the torn batch would be passed over; better gone
        }
        if (first && j.may_fail) {
            // try_begin(): nothing is written yet, and the change goes on without a journal.
            close_open_journal();
            return;
        }
        journal_failed();
    }
    j.on_disk = true;
    j.end = at + static_cast<int64_t>(bytes.size());
    j.pending.entries.clear();
}

// The file layer's call before a change to a file while the journal is open: what the
// change would overwrite goes to the journal first.
void before_change(const std::string& name, int fd, int64_t offset, int64_t length,
                   FileChange change) {
    OpenJournal& j = open_journal;
    if (!j.open || same_name(name, journal_file_name)) return;
    ChangeFile* f = change_file(name);
    if (!f) {
        ChangeFile learnt;
        learnt.name = name;
        if (change == FileChange::create) {
            learnt.existed = false;
        } else {
            struct stat st {};
            learnt.length = fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
        }
        learnt.derived = j.indexes && is_index_file(name);
        j.files.push_back(std::move(learnt));
        f = &j.files.back();
        if (!f->derived) add_file_entry(*f);
    }
    f->written = true;
    if (fd >= 0 && !f->handle.is_open())
        f->handle = File(fcntl(fd, F_DUPFD_CLOEXEC, 0), f->name, true);
    if (change == FileChange::create) {
        j.made_name = true;
    } else if (change == FileChange::write) {
        keep_span(*f, fd, offset, offset + length);
    } else if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0) keep_span(*f, fd, offset, st.st_size);
    }
    // A change to a derived file needs the journal on the disk too: recovery must know to
    // rebuild it.
    write_pending(!j.on_disk);
}

// The sort indexes as the rebuild from PLAYERS makes them, each written in place: no
// temporary file, so no free space is needed beyond what the lists take.
bool rebuild_indexes_in_place(std::string& message) {
    const int disk = usable_disk_number();
    if (disk == 0) {
        message = "TEAMDISK does not hold a disk number from 1000 to 2999";
        return false;
    }
    std::vector<uint8_t> players;
    read_whole_file(disk_file_name("PLAYERS", disk), players, nullptr,
                    size_t{65535} * player_record_size);
    std::vector<SortKey> keys;
    for (size_t at = 0; at + player_record_size <= players.size(); at += player_record_size)
        keys.push_back(sort_key_of(&players[at]));
    const IndexPool pool = index_pool(keys);
    for (int n = 0; n < rebuild_list_count; ++n) {
        const BuiltList built = build_index_list(pool, n);
        std::vector<uint8_t> bytes(built.entries.size() * 2);
        for (size_t i = 0; i < built.entries.size(); ++i) set_le16(&bytes[2 * i], built.entries[i]);
        const std::string name = disk_file_name(rebuild_lists[static_cast<size_t>(n)].base, disk);
        std::vector<uint8_t> now;
        if (read_whole_file(name, now) && now == bytes) continue;
        File file = dos::open_or_create(name);
        if (!file.is_open() || !file.seek(0) ||
            file.write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) ||
            !write_point() || !file.truncate(static_cast<int64_t>(bytes.size())) || !file.sync()) {
            message = "could not write " + name;
            return false;
        }
    }
    return true;
}

// What recovery puts back of one file: the first word on it wins, as later batches saw the
// file already changed.
struct FileUndo {
    std::string name;
    bool existed = true;
    int64_t length = 0;
    std::vector<const Range*> ranges;  // in the order they were learnt
};

std::vector<FileUndo> undo_list(const std::vector<Batch>& batches) {
    std::vector<FileUndo> files;
    auto find = [&](const std::string& name) -> FileUndo* {
        for (FileUndo& f : files)
            if (same_name(f.name, name)) return &f;
        return nullptr;
    };
    for (const Batch& batch : batches)
        for (const Entry& e : batch.entries) {
            FileUndo* f = find(e.name);
            if (e.kind != range_entry && !f) {
                files.push_back({e.name, e.kind != missing_entry, e.length, {}});
                f = &files.back();
                if (e.kind == whole_entry) f->ranges.push_back(&e.range);
            } else if (e.kind == range_entry && f) {
                f->ranges.push_back(&e.range);
            }
        }
    return files;
}

// Puts one file back. The first pass gives back the space of files that grew; the second
// writes the bytes back and flushes.
bool apply(const FileUndo& u, int pass, std::string& message) {
    const std::string temporary = u.name + ".new";
    if (pass == 0 && dos::find_file(temporary) && !remove_file(temporary)) {
        message = "could not remove " + temporary;
        return false;
    }
    if (!u.existed) {
        if (pass == 1 || !dos::find_file(u.name)) return true;
        if (!remove_file(u.name)) {
            message = "could not remove " + u.name;
            return false;
        }
        return true;
    }
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(u.name, true, &error);
    if (!file.is_open() && error == dos::FileError::missing) file = dos::open_or_create(u.name);
    if (!file.is_open()) {
        message = error == dos::FileError::write_protected ? u.name + " is write-protected"
                                                           : "could not write " + u.name;
        return false;
    }
    const int64_t size = file.size();
    bool ok = size >= 0;
    if (pass == 0) {
        if (ok && size > u.length) ok = write_point() && file.truncate(u.length);
    } else if (ok) {
        bool changed = false;
        // Latest first, so that where two overlap the earliest, the bytes before, stays.
        for (auto it = u.ranges.rbegin(); ok && it != u.ranges.rend(); ++it) {
            const Range& r = **it;
            if (r.bytes.empty() || r.offset >= u.length) continue;
            const size_t count = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(r.bytes.size()), u.length - r.offset));
            std::vector<uint8_t> now(count);
            const bool same = file.seek(r.offset) &&
                              file.read(now.data(), count) == static_cast<int64_t>(count) &&
                              std::equal(now.begin(), now.end(), r.bytes.begin());
            if (same) continue;
            ok = file.seek(r.offset) &&
                 file.write(r.bytes.data(), count) == static_cast<int64_t>(count);
            changed = true;
        }
        const int64_t now = file.size();
        if (ok && now != u.length) {
            ok = write_point() && file.truncate(u.length);
            changed = true;
        }
        // Flushed even when nothing changed now: the first pass may have cut it, or an
        // earlier recovery, cut off, written it without a flush.
        (void)changed;
        if (ok) ok = file.sync();
    }
    if (!ok) message = "could not write " + u.name;
    return ok;
}

bool directory_write_protected() {
    struct stat st {};
    if (stat(".", &st) != 0) return false;
    if ((st.st_mode & 0222) == 0) return true;
    return access(".", W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

bool journal_write_protected() {
    if (directory_write_protected()) return true;
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(journal_file_name, true, &error);
    return !file.is_open() && error == dos::FileError::write_protected;
}

bool ends_with_new(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".NEW";
}

int remove_unfinished_rewrites_here() {
    std::vector<std::string> stale;
    if (DIR* dir = opendir(".")) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            struct stat st {};
            if (!ends_with_new(name) || lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (dos::find_file(name.substr(0, name.size() - 4))) stale.push_back(name);
        }
        closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : stale)
        if (unlink(name.c_str()) == 0) {
            note_file_event(FileEvent::remove, name);
            ++removed;
        }
    return removed;
}

// The journal file's contents; none when there is no journal.
std::optional<JournalContents> read_journal(std::string* found_name = nullptr) {
    const auto found = dos::find_file(journal_file_name);
    if (!found) return std::nullopt;
    if (found_name) *found_name = *found;
    std::vector<uint8_t> bytes;
    read_whole_file(*found, bytes);
    return decode(bytes);
}

PreCommitHook pre_commit_hook;
std::vector<std::string> hook_appends;  // base names

// What the change did, for the pre-commit hook.
Change change_made() {
    Change change;
    change.operation = open_journal.operation;
    change.words = open_journal.words;
    for (const ChangeFile& f : open_journal.files) {
        if (!f.written) continue;
        ChangedFile c;
        c.name = f.name;
        c.existed = f.existed;
        c.derived = f.derived;
        c.length_before = f.length;
        File file = dos::open_existing(f.name, false);
        c.length_after = file.is_open() ? std::max<int64_t>(file.size(), 0) : 0;
        for (const Range& r : f.before) {
            ChangedRange range;
            range.offset = r.offset;
            range.before = r.bytes;
            range.after = bytes_at(
                f.name, file.fd(), r.offset,
                std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(r.bytes.size()),
                                                       c.length_after - r.offset)));
            c.ranges.push_back(std::move(range));
        }
        change.files.push_back(std::move(c));
    }
    return change;
}

void close_open_journal() {
    open_journal = OpenJournal{};
    before_file_change = nullptr;
    dos::rewrites_unsynced = false;
}

}  // namespace

void set_pre_commit_hook(PreCommitHook hook, std::vector<std::string> appends) {
    pre_commit_hook = std::move(hook);
    hook_appends = pre_commit_hook ? std::move(appends) : std::vector<std::string>{};
}

Journal::Journal(std::string operation) : operation_(std::move(operation)) {}

Journal::~Journal() {
    // Left without commit(): by a failed write that ends the program, by Ctrl-C, or by an
    // operation that gave up. The change is undone at once; what cannot be undone now stays
    // in the journal for the next start.
    if (!begun_ || done_ || joined_) return;
    done_ = true;
    const bool written = open_journal.on_disk;
    close_open_journal();
    if (written) recover_interrupted_change();
}

Journal& Journal::appends(const char* base) {
    return appends_file(disk_file_name(base));
}
Journal& Journal::appends_file(const std::string& name) {
    appended_.push_back(name);
    return *this;
}
Journal& Journal::keeps(const char* base) {
    return keeps_file(disk_file_name(base));
}
Journal& Journal::keeps_file(const std::string& name) {
    kept_.push_back(name);
    return *this;
}
Journal& Journal::derives_indexes() {
    indexes_ = true;
    return *this;
}
Journal& Journal::says(std::string words) {
    if (begun_ && !done_)
        open_journal.words.push_back(std::move(words));
    else if (!begun_)
        words_.push_back(std::move(words));
    return *this;
}

void Journal::begin() {
    if (begun_) return;
    joined_ = open_journal.open;
    // The journal as the last change left it: a closed header, read alone, is all there
    // is to know, and the file stays open for this change's first batch.
    File journal_file;
    std::optional<uint32_t> generation;
    if (!joined_) {
        dos::FileError error = dos::FileError::none;
        journal_file = dos::open_existing(journal_file_name, true, &error);
        uint8_t header[header_size] = {};
        if (journal_file.is_open() && journal_file.seek(0) &&
            journal_file.read(header, header_size) == static_cast<int64_t>(header_size))
            generation = closed_header(header);
        if (!generation) {
            journal_file.close();
            if (error != dos::FileError::missing && interrupted_change())
                recover_interrupted_change();
        }
    }

    std::vector<ChangeFile> learnt;
    auto add = [&](const std::string& name, bool whole) {
        if (joined_ && change_file(name)) return;
        for (const ChangeFile& f : learnt)
            if (same_name(f.name, name)) return;
        learnt.push_back(learn_file(name, true));
        ChangeFile& f = learnt.back();
        f.derived = false;
        // A small kept file goes whole into the first batch.
        if (whole && f.existed && f.length > 0 && f.length <= small_file_length)
            f.kept = {{0, f.length}};
    };
    for (const std::string& name : appended_) add(name, false);
    // The files the hook appends to go in the first batch with the change's own, so that
    // its appends need no flush of the journal of their own.
    if (!joined_)
        if (const int disk = usable_disk_number())
            for (const std::string& base : hook_appends)
                add(disk_file_name(base.c_str(), disk), false);
    for (const std::string& name : kept_) add(name, true);
    // The indexes are not kept, but they too must be writable before anything is written.
    const std::vector<std::string> indexes =
        indexes_ ? index_file_names() : std::vector<std::string>{};
    for (const std::string& name : indexes) {
        dos::FileError error = dos::FileError::none;
        if (dos::open_existing(name, true, &error).is_open() || error == dos::FileError::missing)
            continue;
        learn_file(name, true);  // ends the program with the reason
    }
    if (!joined_ && (generation ? directory_write_protected() : journal_write_protected())) {
        const std::string& first = !learnt.empty()    ? learnt.front().name
                                   : !indexes.empty() ? indexes.front()
                                                      : std::string(journal_file_name);
        fatal_error(format_message("\n%s is write-protected\n", first.c_str()));
    }

    if (!joined_) {
        close_open_journal();
        open_journal.open = true;
        open_journal.operation = operation_;
        if (generation) {
            open_journal.file = std::move(journal_file);
            open_journal.generation = fresh_generation(*generation);
        }
        before_file_change = before_change;
        dos::rewrites_unsynced = true;
    }
    if (indexes_ && !open_journal.indexes) {
        open_journal.indexes = true;
        open_journal.index_names = indexes;
        // The change now rebuilds them: a batch says so before the next write.
        if (open_journal.on_disk) write_pending(true);
    }
    for (ChangeFile& f : learnt) {
        add_file_entry(f);
        if (!f.kept.empty() && f.length > 0) {
            File file = dos::open_existing(f.name, false);
            add_range_entry(f, 0, bytes_at(f.name, file.fd(), 0, f.length));
        }
        open_journal.files.push_back(std::move(f));
    }
    for (std::string& words : words_) open_journal.words.push_back(std::move(words));
    words_.clear();
    // Written with the first write of the change, which it covers; a joined change's files
    // go in before the next.
    begun_ = true;
}

bool Journal::try_begin() {
    begin();
    if (!joined_) open_journal.may_fail = true;
    return begun_;
}

void Journal::commit() {
    if (!begun_ || done_) return;
    if (joined_) {
        done_ = true;
        return;
    }
    OpenJournal& j = open_journal;
    if (!j.on_disk) {
        // Nothing was written: nothing to flush, and no change was opened on the disk.
        done_ = true;
        close_open_journal();
        return;
    }
    if (pre_commit_hook) pre_commit_hook(change_made());
    // Every file the change wrote, the derived ones too, flushed in one round: their
    // writing to the device starts together, then each flush waits for little. A failure
    // up to the journal's closing is undone as the journal goes out of scope, and is told
    // by the name of the file that failed.
    std::vector<File*> files;
    for (ChangeFile& f : j.files) {
        if (!f.written) continue;
        if (!f.handle.is_open()) f.handle = dos::open_existing(f.name, false);
        if (!f.handle.is_open()) {
            if (dos::find_file(f.name))
                fatal_error(format_message("\ncould not write %s\n", f.name.c_str()));
            continue;
        }
        f.handle.start_sync();
        files.push_back(&f.handle);
    }
    for (File* file : files)
        if (!file->sync())
            fatal_error(format_message("\ncould not write %s\n", file->name().c_str()));
    // The names made (the journal's own, the first time) reach the disk in the same round.
    if (j.made_name && !dos::sync_directory()) {
        const auto made = std::find_if(j.files.begin(), j.files.end(),
                                       [](const ChangeFile& f) { return !f.existed; });
        fatal_error(format_message("\ncould not write %s\n",
                                   made != j.files.end() ? made->name.c_str() : journal_file_name));
    }
    // The commit point: the header says no change is open.
    const std::vector<uint8_t> closed = header_bytes(j.generation, false);
    if (!j.file.seek(0) ||
        j.file.write(closed.data(), closed.size()) != static_cast<int64_t>(closed.size()))
        journal_failed();
    if (j.end > journal_kept_length) j.file.truncate(static_cast<int64_t>(header_size));
    if (!j.file.sync()) journal_failed();
    done_ = true;
    close_open_journal();
}

void Journal::undo() {
    if (!begun_ || done_) return;
    done_ = true;
    if (joined_) return;
    const bool written = open_journal.on_disk;
    close_open_journal();
    if (!written) return;
    const RecoveryResult result = recover_interrupted_change();
    if (result.outcome == Recovery::failed)
        fatal_error(format_message("\n%s\n", result.message.c_str()));
}

bool journal_open() {
    return open_journal.open;
}

bool journal_covers(const std::string& name) {
    return open_journal.open && !same_name(name, journal_file_name);
}

int remove_unfinished_rewrites() {
    return remove_unfinished_rewrites_here();
}

std::optional<std::string> interrupted_change() {
    const std::optional<JournalContents> contents = read_journal();
    if (!contents || !contents->open) return std::nullopt;
    return contents->batches.empty() ? std::string() : contents->batches.front().operation;
}

RecoveryResult recover_interrupted_change() {
    RecoveryResult result;
    std::string found;
    const std::optional<JournalContents> contents = read_journal(&found);
    if (!contents || !contents->open) return result;
    const std::vector<Batch>& batches = contents->batches;
    if (!batches.empty()) result.operation = batches.front().operation;
    if (journal_write_protected()) {
        result.outcome = Recovery::write_protected;
        return result;
    }
    const bool indexes =
        std::any_of(batches.begin(), batches.end(), [](const Batch& b) { return b.indexes; });
    const std::vector<FileUndo> files = undo_list(batches);
    result.outcome = Recovery::failed;
    for (int pass = 0; pass < 2; ++pass)
        for (const FileUndo& f : files)
            if (!apply(f, pass, result.message)) return result;
    if (indexes && !rebuild_indexes_in_place(result.message)) return result;
    remove_unfinished_rewrites();
    if (!remove_file(found) || !dos::sync_directory()) {
        result.message = std::string("could not remove ") + journal_file_name;
        return result;
    }
    result.outcome = Recovery::undone;
    return result;
}

}  // namespace td
