/*
 * Finds, reads and writes the files of the team disk in the current directory. A base name gets
 * its extension from the number in TEAMDISK, which is remembered between calls while the disk is
 * held. A rewrite goes in place when the journal covers the file and otherwise through a
 * replacement file, falling back to the old file's own space when the disk is full. Derived files
 * are queued and replaced together by flush, unless a journal is open. A failed write ends the
 * program through fatal_error, so callers have no error code to test.
 */
#include "disk/disk_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "disk/disk_hold.h"
#include "disk/journal.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "screen/prompts.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

// Shared by all calls of format_message: the next call overwrites the text, so a returned pointer
// must be used or copied before then.
char message_buffer[message_buffer_size];
std::string (*fatal_error_wording)(const char* message) = nullptr;

const char* format_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message_buffer, sizeof message_buffer, format, args);
    va_end(args);
    return message_buffer;
}

// Reads blanks, one sign and then digits, and stops at the first other byte. Without digits the
// result is 0, which is no usable disk number. The text needs no terminator, as COUNT bounds each
// read.
int parse_disk_number(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    bool negative = false;
    if (i < count && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    int value = 0;
    while (i < count && bytes[i] >= '0' && bytes[i] <= '9') value = value * 10 + (bytes[i++] - '0');
    return negative ? -value : value;
}

// Both ranges map to 0..999, so disks 1042 and 2042 both give 42 and their files end in .042.
int disk_extension(int disk_number) {
    return disk_number >= 2000 ? disk_number - 2000 : disk_number - 1000;
}

std::string disk_file_name(const char* base, int disk_number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s.%03d", base, disk_extension(disk_number));
    return name;
}

namespace {
// The number last read from TEAMDISK and the file it was read from. It is asked for at
// nearly every file name; while the program holds the disk's lock nobody else may change
// TEAMDISK, so that it is read once for as long as it is the same file.
struct ReadNumber {
    // Set only when the number may be reused; while false, the other two fields mean nothing.
    bool valid = false;
    struct stat file {};
    int number = 0;
};
ReadNumber read_number;

// The same file, not written since: a TEAMDISK rewritten in place has a new change time.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Held by teamdisk-util's commands while they hold the lock of their disk.
int kept_disk_numbers = 0;

// The number in TEAMDISK; none when there is no TEAMDISK to read. `error` says why.
std::optional<int> teamdisk_number(dos::FileError* error = nullptr) {
    struct stat now {};
    // The remembered number counts only while the lock or a KeepDiskNumber is held, and only for a
    // regular file. lstat does not follow links, so a TEAMDISK that is a symbolic link is read
    // anew each time.
    const bool exact = (disk_hold_state.held.held() || kept_disk_numbers > 0) &&
                       lstat("TEAMDISK", &now) == 0 && S_ISREG(now.st_mode);
    if (exact && read_number.valid && same_file(now, read_number.file)) {
        if (error) *error = dos::FileError::none;
        return read_number.number;
    }
    // Only read: a write-protected team disk still works.
    File teamdisk = dos::open_existing("TEAMDISK", false, error);
    if (!teamdisk.is_open()) return std::nullopt;
    // Four bytes hold any number from 1000 to 2999; whatever follows them in the file is not
    // looked at.
    uint8_t bytes[4] = {};
    int64_t n = teamdisk.read(bytes, sizeof bytes);
    const int number = parse_disk_number(bytes, n > 0 ? static_cast<size_t>(n) : 0);
    struct stat read {};
    // The opened file is compared with the one seen by lstat before it. If TEAMDISK was exchanged
    // or written between the two calls, the number is returned but not remembered.
    read_number.valid = exact && fstat(teamdisk.fd(), &read) == 0 && same_file(now, read);
    read_number.file = read;
    read_number.number = number;
    return number;
}
bool usable(int number) {
    return number >= lowest_disk_number && number <= highest_disk_number;
}
}  // namespace

void forget_disk_number() {
    read_number = ReadNumber{};
}

// The count lets these objects nest. Forgetting at both ends keeps a number read earlier from
// being used inside, and one read inside from being used afterwards.
KeepDiskNumber::KeepDiskNumber() {
    forget_disk_number();
    ++kept_disk_numbers;
}

KeepDiskNumber::~KeepDiskNumber() {
    --kept_disk_numbers;
    forget_disk_number();
}

// Gives 0 both for a missing TEAMDISK and for a number out of range, for callers that must go on
// without a disk; read_disk_number ends the program in those cases.
int usable_disk_number() {
    const std::optional<int> number = teamdisk_number();
    return number && usable(*number) ? *number : 0;
}

int read_disk_number() {
    dos::FileError error = dos::FileError::none;
    const std::optional<int> read = teamdisk_number(&error);
    if (!read) {
        dos::console_error(error == dos::FileError::not_regular
                               ? "\nTEAMDISK is not a regular file\n"
                               : "\ncould not open TEAMDISK\n");
        end_program(1);
    }
    const int number = *read;
    if (!usable(number)) {
        dos::console_error("\nTEAMDISK does not hold a disk number from 1000 to 2999\n");
        end_program(1);
    }
    return number;
}

std::string disk_file_name(const char* base) {
    return disk_file_name(base, read_disk_number());
}

namespace {
// Each case ends the program in fatal_error, so none falls through to the next. The caller's own
// message replaces only the general one, not those for a write-protected or irregular file.
[[noreturn]] void refuse_file(dos::FileError error, const std::string& name,
                              const char* failed_message) {
    switch (error) {
        case dos::FileError::not_regular:
            fatal_error(format_message("\n%s is not a regular file\n", name.c_str()));
        case dos::FileError::write_protected:
            fatal_error(format_message("\n%s is write-protected\n", name.c_str()));
        default:
            fatal_error(failed_message ? failed_message
                                       : format_message("\ncould not write %s\n", name.c_str()));
    }
}
}  // namespace

DiskFile open_disk_file_named(const std::string& name, Access access) {
    dos::FileError error = dos::FileError::none;
    File file = dos::open_existing(name, access == Access::read_write, &error);
    if (file.is_open()) return DiskFile(std::move(file));
    if (error == dos::FileError::missing || error == dos::FileError::failed)
        fatal_error(format_message("\ncould not open %s\n", name.c_str()));
    refuse_file(error, name, nullptr);
}

// False means only that the file could not be opened. A file longer than most_bytes is cut to that
// length, and a failed or short read leaves fewer bytes with the result still true, so callers
// must check the size they got.
bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes, dos::FileError* error,
                     size_t most_bytes) {
    bytes.clear();
    File file = dos::open_existing(name, false, error);
    if (!file.is_open()) return false;
    const int64_t size = std::max<int64_t>(file.size(), 0);
    bytes.resize(std::min<size_t>(static_cast<size_t>(size), most_bytes));
    const int64_t got = file.seek(0) ? file.read(bytes.data(), bytes.size()) : 0;
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    return true;
}

DiskFile open_disk_file(const char* base, Access access) {
    return open_disk_file_named(disk_file_name(base), access);
}

namespace {
void write_in_place(const std::string& name, const std::vector<uint8_t>& bytes);
}

void rewrite_disk_file_named(const std::string& name, const std::vector<uint8_t>& bytes,
                             const char* failed_message) {
    if (journal_covers(name)) {
        write_in_place(name, bytes);
        return;
    }
    std::string on_disk;
    // Cleared so that the ENOSPC tested below cannot be left over from an earlier call.
    errno = 0;
    const dos::FileError error = dos::replace_file(name, bytes.data(), bytes.size(), &on_disk);
    // A full disk takes no temporary file; the old file's own blocks still take the bytes.
    if (error == dos::FileError::failed && errno == ENOSPC) {
        // The old file must be at least as long as the new bytes, or writing over it would need
        // space the disk does not have: 4000 bytes go into an old file of 4096, but 5000 are
        // refused.
        if (File old = dos::open_existing(name, false);
            old.is_open() && old.size() >= static_cast<int64_t>(bytes.size())) {
            old.close();
            write_in_place(name, bytes);
            return;
        }
    }
    if (error != dos::FileError::none) refuse_file(error, on_disk, failed_message);
}

namespace {
void write_in_place(const std::string& name, const std::vector<uint8_t>& bytes) {
    {
        // Written over in place: no temporary file and no rename, the blocks reused.
        if (!dos::find_file(name)) dos::open_or_create(name);
        // Creating the file above does not check for failure; this open does, and ends the program
        // when there is still no file.
        DiskFile file = open_disk_file_named(name, Access::read_write);
        if (!bytes.empty()) file.write_at(0, bytes.data(), bytes.size());
        // Cut only when shorter: a truncate to the same length is not free.
        if (file.size() > static_cast<int64_t>(bytes.size()) &&
            !file.file().truncate(static_cast<int64_t>(bytes.size())))
            fatal_error(format_message("\ncould not write %s\n", file.name().c_str()));
    }
}
}  // namespace

void rewrite_disk_file(const char* base, const std::vector<uint8_t>& bytes) {
    rewrite_disk_file_named(disk_file_name(base), bytes);
}

// Leaves a file alone when it already holds the bytes. Otherwise it writes at once under an open
// journal, and without one queues the file, which then reaches the disk only through flush.
void DerivedFiles::write(const char* base, const std::vector<uint8_t>& bytes) {
    const std::string name = disk_file_name(base);
    // Refused as any write would be, even when its bytes are already there.
    dos::FileError error = dos::FileError::none;
    // Opened for writing although it is first only read, so that a write-protected file shows up
    // here.
    File file = dos::open_existing(name, true, &error);
    if (!file.is_open() && error != dos::FileError::missing) {
        // The lists before it are written, as one at a time would have been.
        flush();
        // This ends the program, so the queue has to be flushed before it or the files in it would
        // be lost.
        refuse_file(error, name, nullptr);
    }
    // Sizes are compared first, so a file of another length is not read. A short read counts as a
    // difference and leads to a write.
    if (file.is_open() && file.size() == static_cast<int64_t>(bytes.size())) {
        std::vector<uint8_t> now(bytes.size());
        if (file.seek(0) && file.read(now.data(), now.size()) == static_cast<int64_t>(now.size()) &&
            now == bytes)
            return;
    }
    // Under a journal in place, as every rewrite, through the file just read: recovery
    // rebuilds them.
    if (journal_open() && file.is_open()) {
        // Taken before the write, since it is the old length that decides whether a tail is left
        // to cut off: going from 500 to 300 bytes needs the cut, from 300 to 500 does not.
        const int64_t size = file.size();
        if (!file.seek(0) ||
            file.write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) ||
            (size > static_cast<int64_t>(bytes.size()) &&
             !file.truncate(static_cast<int64_t>(bytes.size()))))
            fatal_error(format_message("\ncould not write %s\n", file.name().c_str()));
        return;
    }
    file.close();
    // Under a journal only a missing file gets this far, and write_in_place creates it.
    if (journal_open()) {
        write_in_place(name, bytes);
        return;
    }
    // The queue keeps its own copy of the bytes, so the caller may change or free them before the
    // flush.
    pending_.push_back({name, bytes});
}

void DerivedFiles::flush() {
    std::vector<dos::Replacement> files;
    // These entries point into pending_, which must stay unchanged until replace_files has
    // returned.
    for (const auto& [name, bytes] : pending_) files.push_back({name, &bytes});
    std::string failed;
    errno = 0;
    const dos::FileError error = dos::replace_files(files, &failed);
    // Saved at once, because the moves and frees that follow may change errno.
    const int why = errno;
    // The queue is emptied whatever the outcome, so a later flush does not write the same files
    // again.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pending = std::move(pending_);
    pending_.clear();
    if (error == dos::FileError::none) return;
    // A full disk takes no temporary files; the old files' own blocks still take the bytes
    // where they are long enough. They are derived: a crash part-way leaves them stale,
    // for check to notice and repair to mend.
    if (error == dos::FileError::failed && why == ENOSPC) {
        for (const auto& [name, bytes] : pending) {
            File old = dos::open_existing(name, false);
            // The files are taken in order, so those before one that is too short have already
            // been written when the program ends here.
            if (!old.is_open() || old.size() < static_cast<int64_t>(bytes.size()))
                refuse_file(error, name, nullptr);
            old.close();
            write_in_place(name, bytes);
            if (!open_disk_file_named(name, Access::read).file().sync())
                refuse_file(dos::FileError::failed, name, nullptr);
        }
        return;
    }
    refuse_file(error, failed, nullptr);
}

int64_t DiskFile::size() const {
    int64_t n = file_.size();
    return n < 0 ? 0 : n;
}

// The division drops an incomplete record at the end: 10 bytes in records of 4 count as 2.
int64_t DiskFile::record_count(size_t record_size) const {
    return size() / static_cast<int64_t>(record_size);
}

// Returns the number of bytes read, which is 0 when the seek or the read fails and may be less
// than asked near the end of the file. Nothing is reported, so callers must compare the count.
size_t DiskFile::read_at(int64_t offset, void* buffer, size_t count) {
    if (!file_.seek(offset)) return 0;
    int64_t n = file_.read(buffer, count);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

std::vector<uint8_t> DiskFile::read_whole() {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size(), 0)));
    // Shrinks the result to what was really read, so a short read leaves no zeros at the end.
    bytes.resize(read_at(0, bytes.data(), bytes.size()));
    return bytes;
}

void DiskFile::write_at(int64_t offset, const void* buffer, size_t count) {
    if (!file_.seek(offset)) fatal_error(format_message("\ncould not write %s\n", name().c_str()));
    // Cleared so that a short write that sets no errno is not taken for a write-protected disk.
    errno = 0;
    if (file_.write(buffer, count) != static_cast<int64_t>(count)) {
        if (errno == EROFS)
            fatal_error(format_message("\n%s is write-protected\n", name().c_str()));
        fatal_error(format_message("\ncould not write %s\n", name().c_str()));
    }
}

void DiskFile::append(const void* buffer, size_t count) {
    write_at(size(), buffer, count);
}

// Records are numbered from 1: record 3 of 100 bytes starts at offset 200. A number of 0 would
// give a negative offset.
void DiskFile::write_record(int64_t n, const void* buffer, size_t record_size) {
    write_at((n - 1) * static_cast<int64_t>(record_size), buffer, record_size);
}

// A test that never ends the program: a missing, short or unreadable file simply does not hold the
// bytes. The length is checked before the buffer is made and read.
bool file_holds(const std::string& name, int64_t offset, const void* bytes, size_t count) {
    File file = dos::open_existing(name, false);
    if (!file.is_open() || offset < 0 || file.size() < offset + static_cast<int64_t>(count) ||
        !file.seek(offset))
        return false;
    std::vector<uint8_t> held(count);
    return file.read(held.data(), count) == static_cast<int64_t>(count) &&
           std::equal(held.begin(), held.end(), static_cast<const uint8_t*>(bytes));
}

bool file_is(const std::string& name, const std::vector<uint8_t>& bytes) {
    File file = dos::open_existing(name, false);
    // With no bytes to compare, equal sizes settle it.
    return file.is_open() && file.size() == static_cast<int64_t>(bytes.size()) &&
           (bytes.empty() || file_holds(name, 0, bytes.data(), bytes.size()));
}

bool disk_write_protected() {
    struct stat st {};
    if (stat(".", &st) != 0) return false;
    // A directory without any write bit counts as protected even for a user whom access() would
    // let write, such as root. Of the failures of access(), only those that mean a lack of
    // permission count.
    return (st.st_mode & 0222) == 0 ||
           (access(".", W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM));
}

// Returns the first protected file in the order given, by its name on the disk where that is
// found, or an empty string. A missing file is not protected in itself, but a protected directory
// is then reported under the first name.
std::string write_protected_file(const std::vector<std::string>& bases) {
    for (const std::string& base : bases) {
        const std::string name = disk_file_name(base.c_str());
        dos::FileError error = dos::FileError::none;
        if (!dos::open_existing(name, true, &error).is_open() &&
            error == dos::FileError::write_protected)
            return dos::find_file(name).value_or(name);
    }
    if (!bases.empty() && disk_write_protected()) return disk_file_name(bases.front().c_str());
    return {};
}

std::string change_refusal(std::initializer_list<const char*> bases) {
    const std::string name =
        write_protected_file(std::vector<std::string>(bases.begin(), bases.end()));
    return name.empty() ? name : " " + name + " is write-protected ";
}

// True means the change must not go ahead and the user has already been told why.
bool refuse_change(std::initializer_list<const char*> bases) {
    const std::string refusal = change_refusal(bases);
    if (refusal.empty()) return false;
    message_box(refusal.c_str());
    return true;
}

// Shows the message in a window, repeats it on standard error and ends the program with status 1.
// The message often lies in message_buffer, so a call of format_message on the way would overwrite
// it.
void fatal_error(const char* message) {
    set_colour(15, 1);
    const int window = open_window(10, 15, 20, 65);
    double_frame(10, 15, 20, 65);
    // Standard error keeps the message as it is; the window breaks it between words.
    window_print(window, fit_words(message, error_window_width).c_str());
    present_last();
    // The hook's text goes out as it is: unlike the plain message, it gets no newline added.
    if (fatal_error_wording) {
        report_to_stderr(fatal_error_wording(message));
        end_program(1);
    }
    report_to_stderr(message);
    // The first test keeps an empty message from being indexed before its start.
    if (message[0] && message[std::char_traits<char>::length(message) - 1] != '\n')
        report_to_stderr("\n");
    end_program(1);
}

}  // namespace td
