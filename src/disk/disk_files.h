// Team-disk files: the disk number in TEAMDISK, data file names, opening, and fatal_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace td {

// Disk numbers this program accepts: they give the three-digit extensions 000-999.
constexpr int lowest_disk_number = 1000;
constexpr int highest_disk_number = 2999;

// The value of TEAMDISK's first four bytes as a decimal number (blanks and tabs skipped,
// an optional sign, then digits). Ends the program when TEAMDISK cannot be opened or
// holds no disk number this program can name files by.
int read_disk_number();
// The disk number of the team disk in the current directory, or 0 when there is none this
// program can use (no TEAMDISK, or no number from 1000 to 2999 in it). Never ends the
// program.
int usable_disk_number();
// While the disk's lock is held TEAMDISK is read once; a lock taken anew forgets the number.
void forget_disk_number();
// Lives while a teamdisk-util command works on its disk: TEAMDISK is then read once too, its
// number standing for as long as TEAMDISK is the same file, unchanged since it was read.
class KeepDiskNumber {
public:
    KeepDiskNumber();
    ~KeepDiskNumber();
    KeepDiskNumber(const KeepDiskNumber&) = delete;
    KeepDiskNumber& operator=(const KeepDiskNumber&) = delete;
};
// The digits rule alone, for the bytes of a TEAMDISK file.
int parse_disk_number(const uint8_t* bytes, size_t count);
int disk_extension(int disk_number);
// "BASE.NNN" for the given disk number.
std::string disk_file_name(const char* base, int disk_number);
// "BASE.NNN" for the disk in the current directory.
std::string disk_file_name(const char* base);

// A data file opened by base name. Writes are checked: a failed or short write ends the
// program in the fatal-error window naming the file.
class DiskFile {
public:
    explicit DiskFile(File file) : file_(std::move(file)) {}
    DiskFile(DiskFile&&) = default;
    DiskFile& operator=(DiskFile&&) = default;

    const std::string& name() const { return file_.name(); }
    int64_t size() const;
    // Number of whole records of the given size.
    int64_t record_count(size_t record_size) const;
    // Reads up to count bytes at offset; returns how many were read. Bytes not read keep
    // what the buffer held.
    size_t read_at(int64_t offset, void* buffer, size_t count);
    // Every byte of the file, read at once (as many as could be read).
    std::vector<uint8_t> read_whole();
    void write_at(int64_t offset, const void* buffer, size_t count);
    void append(const void* buffer, size_t count);
    // Record n (from 1) of the given size.
    size_t read_record(int64_t n, void* buffer, size_t record_size) {
        return n >= 1 ? read_at((n - 1) * static_cast<int64_t>(record_size), buffer, record_size)
                      : 0;
    }
    void write_record(int64_t n, const void* buffer, size_t record_size);
    File& file() { return file_; }

private:
    File file_;
};

// How a data file is opened: only for reading where the program only reads, so that a
// write-protected team disk can still be looked at.
enum class Access { read, read_write };

// Opens the data file of the base name; ends the program in the fatal-error window with
// "could not open NAME" when it cannot, "NAME is not a regular file" when it is a link or
// anything but a plain file (nothing is read or written through it), and "NAME is
// write-protected" when it is to be written and may not be.
DiskFile open_disk_file(const char* base, Access access = Access::read_write);
// The same for a full file name.
DiskFile open_disk_file_named(const std::string& name, Access access);

// Replaces the whole data file of the base name (created when missing) by the bytes, so
// that a crash leaves either the old or the new file (dos::replace_file). A failure ends
// the program with "could not write NAME", or the message of open_disk_file for a file
// that is not a regular one or is write-protected; the old file is then left as it was.
void rewrite_disk_file(const char* base, const std::vector<uint8_t>& bytes);
// The same for a full file name; `failed_message` (when given) replaces "could not write".
void rewrite_disk_file_named(const std::string& name, const std::vector<uint8_t>& bytes,
                             const char* failed_message = nullptr);

// Files derived from the others (the sort indexes, made from PLAYERS), rewritten together
// with one flush round: each is written to its temporary file, all are flushed at once,
// then renamed into place in order (dos::replace_files), so that a crash leaves each old or
// new. Under an open journal they are written in place and flushed by its commit(), and
// recovery rebuilds them. Bytes equal to the file's are not written again.
class DerivedFiles {
public:
    // The data file of the base name, made when missing. A file that may not be written
    // ends the program as open_disk_file does.
    void write(const char* base, const std::vector<uint8_t>& bytes);
    // Writes and flushes what was given. A failure ends the program with "could not write
    // NAME" (or why NAME may not be written).
    void flush();

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pending_;
};

// The bytes of the named file, at most `most_bytes` of them, read through a descriptor opened
// for reading only (a link or special file is not followed). False, with `error` telling
// why, when the file cannot be opened; never ends the program.
bool read_whole_file(const std::string& name, std::vector<uint8_t>& bytes,
                     dos::FileError* error = nullptr, size_t most_bytes = SIZE_MAX);

// True when the named file holds exactly these bytes at the offset (read only, never ending
// the program): a save that would write them again writes nothing.
bool file_holds(const std::string& name, int64_t offset, const void* bytes, size_t count);
// True when the named file is these bytes and no more.
bool file_is(const std::string& name, const std::vector<uint8_t>& bytes);

// The name of the first of the data files of the base names that may not be written, or of
// the first of them when the team disk's directory takes no new file (as a change's journal
// and a whole-file rewrite need); empty when they all may be written.
std::string write_protected_file(const std::vector<std::string>& bases);
// The same as " NAME is write-protected ", for refusing a change before the user types it;
// empty when the change can be made.
std::string change_refusal(std::initializer_list<const char*> bases);
// The same refusal shown in a message box (the screen goes on when it is closed); false, with
// nothing shown, when the change can be made.
bool refuse_change(std::initializer_list<const char*> bases);
// True when the team disk's directory takes no new file: no change can be made on it.
bool disk_write_protected();

// The buffer in which a message with a number or name is formatted for fatal_error or
// message_box; a longer text is cut.
constexpr int message_buffer_size = 100;
extern char message_buffer[message_buffer_size];
const char* format_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the message in a white-on-blue window and ends the program with status 1.
[[noreturn]] void fatal_error(const char* message);
// Set by a command-line tool, whose user sees no window: the words fatal_error writes on
// standard error for the message. Unset, the message is written as it is.
extern std::string (*fatal_error_wording)(const char* message);

}  // namespace td
