#include "disk/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/player_record.h"
#include "platform/dos.h"

namespace td {

const char* const interrupted_change_undone =
    "The last change to this disk was interrupted; it has been undone";
const char* const interrupted_change_found =
    "the last change to this disk was interrupted: start teamdisk or run a teamdisk-util "
    "command that writes (repair) to undo it";

// The journal file: a header, then one or more batches. A batch is what one begin() (or one
// file added later) saved; it counts only when it is whole, with its checksum, so that a
// crash while a batch is written (before any data file is touched for it) leaves a batch
// that recovery passes over.
//
//   header:  "TDJOURN1"
//   batch:   "BTCH", u32 body length, body, u32 checksum of the body (FNV-1a)
//   body:    u8 flags (1: the sort indexes are rebuilt), u16 name length, operation name,
//            u16 entry count, entries
//   entry:   u8 kind, u8 name length, file name, i64 length, and for a kept file its bytes
namespace {

constexpr char header_magic[8] = {'T', 'D', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr char batch_magic[4] = {'B', 'T', 'C', 'H'};

enum EntryKind : uint8_t { cut_back = 1, written_back = 2, removed = 3 };

struct Entry {
    EntryKind kind = cut_back;
    std::string name;
    int64_t length = 0;
    std::vector<uint8_t> bytes;  // written_back only
};

struct Batch {
    bool indexes = false;
    std::string operation;
    std::vector<Entry> entries;
};

void put_u8(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
}
void put_le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t checksum(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::vector<uint8_t> encode(const Batch& batch) {
    std::vector<uint8_t> body;
    put_u8(body, batch.indexes ? 1 : 0);
    put_le(body, batch.operation.size(), 2);
    body.insert(body.end(), batch.operation.begin(), batch.operation.end());
    put_le(body, batch.entries.size(), 2);
    for (const Entry& e : batch.entries) {
        put_u8(body, e.kind);
        put_u8(body, e.name.size());
        body.insert(body.end(), e.name.begin(), e.name.end());
        put_le(body, static_cast<uint64_t>(e.length), 8);
        if (e.kind == written_back) body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    std::vector<uint8_t> out(batch_magic, batch_magic + 4);
    put_le(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    put_le(out, checksum(body.data(), body.size()), 4);
    return out;
}

// Reads from a byte range, refusing to go past its end.
struct Reader {
    const uint8_t* p;
    size_t n, at = 0;
    bool ok = true;
    uint64_t le(int bytes) {
        if (!ok || n - at < static_cast<size_t>(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[at + i]) << (8 * i);
        at += static_cast<size_t>(bytes);
        return v;
    }
    bool take(size_t count, const uint8_t*& out) {
        if (!ok || n - at < count) return ok = false;
        out = p + at;
        at += count;
        return true;
    }
};

bool decode_body(const uint8_t* p, size_t n, Batch& batch) {
    Reader r{p, n};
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
        e.length = static_cast<int64_t>(r.le(8));
        if (e.kind < cut_back || e.kind > removed || e.length < 0) return false;
        if (e.kind == written_back) {
            const uint8_t* bytes = nullptr;
            if (!r.take(static_cast<size_t>(e.length), bytes)) return false;
            e.bytes.assign(bytes, bytes + e.length);
        }
        batch.entries.push_back(std::move(e));
    }
    return r.ok && r.at == n;
}

// The whole batches of a journal file; a torn or damaged tail is passed over.
std::vector<Batch> decode(const std::vector<uint8_t>& bytes) {
    std::vector<Batch> batches;
    if (bytes.size() < sizeof header_magic ||
        std::memcmp(bytes.data(), header_magic, sizeof header_magic) != 0)
        return batches;
    Reader r{bytes.data(), bytes.size(), sizeof header_magic};
    while (r.ok && r.at < r.n) {
        const uint8_t* magic = nullptr;
        if (!r.take(4, magic) || std::memcmp(magic, batch_magic, 4) != 0) break;
        const size_t length = r.le(4);
        const uint8_t* body = nullptr;
        if (!r.take(length, body)) break;
        const uint32_t sum = static_cast<uint32_t>(r.le(4));
        if (!r.ok || sum != checksum(body, length)) break;
        Batch batch;
        if (!decode_body(body, length, batch)) break;
        batches.push_back(std::move(batch));
    }
    return batches;
}

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A write point of the journal's own (a flush, a cut, a removal) for the write-fault hook:
// false when the hook fails it.
bool write_point() {
    return next_write_fault() == WriteFault::none;
}

bool sync_directory() {
    return dos::sync_directory();
}

bool sync_file(File& file) {
    return file.sync();
}

bool remove_file(const std::string& name) {
    if (!write_point()) return false;
    return unlink(name.c_str()) == 0 || errno == ENOENT;
}

// What the open journal of this program covers.
struct OpenJournal {
    bool open = false;
    std::string operation;
    std::vector<std::string> covered;  // names as on the disk
    std::vector<std::string> touched;  // written since begin(), to be flushed by commit()
    std::vector<std::string> indexes;  // the sort index files, when the change rebuilds them
    std::vector<std::string> whole;    // files whose every byte recovery puts back
};
OpenJournal open_journal;

bool covered(const std::string& name) {
    return std::any_of(open_journal.covered.begin(), open_journal.covered.end(),
                       [&](const std::string& c) { return same_name(c, name); });
}

bool is_index_file(const std::string& name) {
    return std::any_of(open_journal.indexes.begin(), open_journal.indexes.end(),
                       [&](const std::string& index) { return same_name(index, name); });
}

std::vector<std::string> index_file_names() {
    std::vector<std::string> names;
    if (const int disk = usable_disk_number())
        for (const RebuildList& list : rebuild_lists)
            names.push_back(disk_file_name(list.base, disk));
    return names;
}

// The entry that puts the file back as it is now. Ends the program when the file may not
// be written, so that nothing is changed before every file of the change is known to be
// writable.
Entry entry_for(const std::string& name, bool whole) {
    Entry e;
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(name, true, &error);
    if (!file.is_open()) {
        if (error == dos::FileError::missing) {
            e.kind = removed;
            e.name = name;
            for (char& c : e.name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return e;
        }
        if (error == dos::FileError::not_regular)
            fatal_error(format_message("\n%s is not a regular file\n", name.c_str()));
        if (error == dos::FileError::write_protected)
            fatal_error(format_message("\n%s is write-protected\n", name.c_str()));
        fatal_error(format_message("\ncould not open %s\n", name.c_str()));
    }
    e.name = file.name();
    e.length = std::max<int64_t>(file.size(), 0);
    if (whole) {
        e.kind = written_back;
        e.bytes.resize(static_cast<size_t>(e.length));
        if (!file.seek(0) ||
            file.read(e.bytes.data(), e.bytes.size()) != static_cast<int64_t>(e.bytes.size()))
            fatal_error(format_message("\ncould not read %s\n", name.c_str()));
    } else {
        e.kind = cut_back;
    }
    return e;
}

// Set while try_begin() writes the journal: a failure to write it is then reported, not
// fatal.
struct JournalNotWritten {};
bool journal_may_fail = false;

[[noreturn]] void journal_failed() {
    if (journal_may_fail) throw JournalNotWritten{};
    fatal_error(format_message("\ncould not write %s\n", journal_file_name));
}

// Adds the batch to the journal file (made with its header when `first`), flushed before
// this returns. Ends the program when it cannot; a journal made here and not whole is
// removed again, so that a full disk is left as it was.
void write_batch(const Batch& batch, bool first) {
    std::vector<uint8_t> bytes;
    if (first) bytes.assign(header_magic, header_magic + sizeof header_magic);
    const std::vector<uint8_t> encoded = encode(batch);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());

    File file;
    if (first) {
        const mode_t mask = umask(0);
        umask(mask);
        const int fd = ::open(journal_file_name,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666 & ~mask);
        if (fd < 0) {
            if (errno == EACCES || errno == EROFS || errno == EPERM)
                fatal_error(format_message("\nthe team disk is write-protected\n"));
            journal_failed();
        }
        file = File(fd, journal_file_name);
    } else {
        file = dos::open_existing(journal_file_name, true);
        if (!file.is_open()) journal_failed();
    }
    const int64_t end = file.size();
    const bool written =
        end >= 0 && file.seek(end) &&
        file.write(bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) &&
        sync_file(file);
    if (!written) {
        if (first) {
            file.close();
            unlink(journal_file_name);
        } else {
            file.truncate(end);  // the torn batch would be passed over; better gone
        }
        journal_failed();
    }
    file.close();
    if (first && !sync_directory()) {
        unlink(journal_file_name);
        journal_failed();
    }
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
            !write_point() || !file.truncate(static_cast<int64_t>(bytes.size())) ||
            !sync_file(file)) {
            message = "could not write " + name;
            return false;
        }
    }
    return true;
}

// Puts one file back as the entry says.
bool apply(const Entry& e, std::string& message) {
    const std::string temporary = e.name + ".new";
    if (dos::find_file(temporary) && !remove_file(temporary)) {
        message = "could not remove " + temporary;
        return false;
    }
    if (e.kind == removed) {
        if (!dos::find_file(e.name)) return true;
        if (!remove_file(e.name)) {
            message = "could not remove " + e.name;
            return false;
        }
        return true;
    }
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(e.name, true, &error);
    if (!file.is_open() && error == dos::FileError::missing) file = dos::open_or_create(e.name);
    if (!file.is_open()) {
        message = error == dos::FileError::write_protected ? e.name + " is write-protected"
                                                           : "could not write " + e.name;
        return false;
    }
    const int64_t size = file.size();
    bool ok = size >= 0;
    if (ok && e.kind == written_back) {
        std::vector<uint8_t> now(static_cast<size_t>(std::min(size, e.length)));
        const bool same = size == e.length && file.seek(0) &&
                          file.read(now.data(), now.size()) == static_cast<int64_t>(now.size()) &&
                          now == e.bytes;
        if (!same) {
            // Cut first: a file that grew gives its space back before the old bytes go in.
            if (size > e.length) ok = write_point() && file.truncate(e.length);
            ok = ok && file.seek(0) &&
                 file.write(e.bytes.data(), e.bytes.size()) ==
                     static_cast<int64_t>(e.bytes.size()) &&
                 sync_file(file);
        }
    } else if (ok && size > e.length) {
        ok = write_point() && file.truncate(e.length) && sync_file(file);
    }
    if (!ok) message = "could not write " + e.name;
    return ok;
}

bool journal_write_protected() {
    struct stat st {};
    if (stat(".", &st) != 0) return false;
    if ((st.st_mode & 0222) == 0) return true;
    if (access(".", W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        return true;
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
        if (unlink(name.c_str()) == 0) ++removed;
    return removed;
}

}  // namespace

Journal::Journal(std::string operation) : operation_(std::move(operation)) {}

Journal::~Journal() {
    // Left without commit(): by a failed write that ends the program, by Ctrl-C, or by an
    // operation that gave up. The change is undone at once; what cannot be undone now stays
    // in the journal for the next start.
    if (!begun_ || done_ || joined_) return;
    done_ = true;
    open_journal = OpenJournal{};
    dos::rewrites_unsynced = false;
    recover_interrupted_change();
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

void Journal::begin() {
    if (begun_) return;
    joined_ = open_journal.open;
    if (!joined_ && dos::find_file(journal_file_name)) recover_interrupted_change();

    Batch batch;
    batch.operation = operation_;
    batch.indexes = indexes_;
    auto add = [&](const std::string& name, bool whole) {
        if (joined_ && covered(name)) return;
        for (const Entry& e : batch.entries)
            if (same_name(e.name, name)) return;
        batch.entries.push_back(entry_for(name, whole));
    };
    for (const std::string& name : appended_) add(name, false);
    for (const std::string& name : kept_) add(name, true);
    // The indexes are not kept, but they too must be writable before anything is written.
    const std::vector<std::string> indexes =
        indexes_ ? index_file_names() : std::vector<std::string>{};
    for (const std::string& name : indexes) {
        dos::FileError error = dos::FileError::none;
        if (dos::open_existing(name, true, &error).is_open() || error == dos::FileError::missing)
            continue;
        entry_for(name, false);  // ends the program with the reason
    }
    if (!joined_ && journal_write_protected()) {
        const std::string& first = !batch.entries.empty() ? batch.entries.front().name
                                   : !indexes.empty()     ? indexes.front()
                                                          : std::string(journal_file_name);
        fatal_error(format_message("\n%s is write-protected\n", first.c_str()));
    }

    if (!joined_ || !batch.entries.empty() || (indexes_ && open_journal.indexes.empty()))
        write_batch(batch, !joined_);
    if (!joined_) {
        open_journal = OpenJournal{};
        open_journal.open = true;
        open_journal.operation = operation_;
    }
    if (indexes_ && open_journal.indexes.empty()) open_journal.indexes = indexes;
    for (const Entry& e : batch.entries) {
        open_journal.covered.push_back(e.name);
        if (e.kind != cut_back) open_journal.whole.push_back(e.name);
    }
    dos::rewrites_unsynced = true;
    begun_ = true;
}

bool Journal::try_begin() {
    journal_may_fail = true;
    try {
        begin();
    } catch (const JournalNotWritten&) {
        journal_may_fail = false;
        return false;
    } catch (...) {
        journal_may_fail = false;
        throw;
    }
    journal_may_fail = false;
    return true;
}

void Journal::commit() {
    if (!begun_ || done_) return;
    if (joined_) {
        done_ = true;
        return;
    }
    // The files written are flushed, then the journal goes: that removal is the commit point.
    // The sort indexes are left to the system: recovery never needs them, and repair
    // rebuilds them from PLAYERS.
    bool ok = true;
    std::vector<File> files;
    for (const std::string& name : open_journal.touched) {
        if (is_index_file(name)) continue;
        File file = dos::open_existing(name, false);
        if (!file.is_open()) continue;
        // Their writing to the device starts together: each flush below then waits for
        // little, rather than each starting its own.
        file.start_sync();
        files.push_back(std::move(file));
    }
    for (File& file : files)
        if (!sync_file(file)) ok = false;
    ok = ok && sync_directory();
    // A failure up to here is undone as the journal goes out of scope.
    if (!ok || !remove_file(journal_file_name)) journal_failed();
    done_ = true;
    open_journal = OpenJournal{};
    dos::rewrites_unsynced = false;
    if (!sync_directory()) journal_failed();
}

void Journal::undo() {
    if (!begun_ || done_) return;
    done_ = true;
    if (joined_) return;
    open_journal = OpenJournal{};
    dos::rewrites_unsynced = false;
    const RecoveryResult result = recover_interrupted_change();
    if (result.outcome == Recovery::failed)
        fatal_error(format_message("\n%s\n", result.message.c_str()));
}

bool journal_open() {
    return open_journal.open;
}

bool journal_covers(const std::string& name) {
    return open_journal.open &&
           (is_index_file(name) ||
            std::any_of(open_journal.whole.begin(), open_journal.whole.end(),
                        [&](const std::string& w) { return same_name(w, name); }));
}

void journal_before_write(const std::string& name) {
    if (!open_journal.open) return;
    if (!is_index_file(name) && !covered(name)) {
        Batch batch;
        batch.operation = open_journal.operation;
        batch.entries.push_back(entry_for(name, true));
        write_batch(batch, false);
        open_journal.covered.push_back(batch.entries.back().name);
        open_journal.whole.push_back(batch.entries.back().name);
    }
    if (std::none_of(open_journal.touched.begin(), open_journal.touched.end(),
                     [&](const std::string& t) { return same_name(t, name); }))
        open_journal.touched.push_back(name);
}

int remove_unfinished_rewrites() {
    return remove_unfinished_rewrites_here();
}

std::optional<std::string> interrupted_change() {
    const auto found = dos::find_file(journal_file_name);
    if (!found) return std::nullopt;
    std::vector<uint8_t> bytes;
    read_whole_file(*found, bytes);
    const std::vector<Batch> batches = decode(bytes);
    return batches.empty() ? std::string() : batches.front().operation;
}

RecoveryResult recover_interrupted_change() {
    RecoveryResult result;
    const auto found = dos::find_file(journal_file_name);
    if (!found) return result;
    std::vector<uint8_t> bytes;
    read_whole_file(*found, bytes);
    const std::vector<Batch> batches = decode(bytes);
    if (!batches.empty()) result.operation = batches.front().operation;
    if (journal_write_protected()) {
        result.outcome = Recovery::write_protected;
        return result;
    }
    // Each file goes back to what its first entry kept: later batches saw it already changed.
    std::vector<const Entry*> first;
    bool indexes = false;
    for (const Batch& batch : batches) {
        indexes = indexes || batch.indexes;
        for (const Entry& e : batch.entries)
            if (std::none_of(first.begin(), first.end(),
                             [&](const Entry* f) { return same_name(f->name, e.name); }))
                first.push_back(&e);
    }
    // Files cut back first: their space is what the files written back may need.
    result.outcome = Recovery::failed;
    for (int pass = 0; pass < 2; ++pass)
        for (const Entry* e : first)
            if ((e->kind != written_back) == (pass == 0) && !apply(*e, result.message))
                return result;
    if (indexes && !rebuild_indexes_in_place(result.message)) return result;
    remove_unfinished_rewrites();
    if (!remove_file(*found) || !sync_directory()) {
        result.message = std::string("could not remove ") + journal_file_name;
        return result;
    }
    result.outcome = Recovery::undone;
    return result;
}

}  // namespace td
