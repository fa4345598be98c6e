// DOS-like file, directory and drive services for the team disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

// An open file, closed when the object goes. Results are reported, never hidden:
// reads and writes return the number of bytes moved, -1 on an error.
class File {
public:
    File() = default;
    // `on_disk`: the file is one of the directory's (not one in memory), so that its changes
    // are told to before_file_change and file_event_observer.
    File(int fd, std::string name, bool on_disk = false)
        : fd_(fd), name_(std::move(name)), on_disk_(on_disk) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    void close();

    int64_t size() const;  // -1 on error
    bool seek(int64_t offset);
    bool truncate(int64_t length);  // the file ends at length bytes
    bool sync();                    // what was written is on the device (a write point)
    // The offset of the next read or write; -1 when it cannot be told.
    int64_t position() const { return position_; }
    bool on_disk() const { return on_disk_ && fd_ >= 0; }
    // Starts writing what was written to the device without waiting for it (no write point:
    // only sync() makes it sure), so that the flushes of several files overlap.
    void start_sync();
    int64_t read(void* buffer, size_t count);
    int64_t write(const void* buffer, size_t count);

private:
    int fd_ = -1;
    std::string name_;
    bool on_disk_ = false;
    int64_t position_ = 0;
};

// What is about to change in a file of the directory, told to before_file_change.
enum class FileChange {
    create,    // the file is to be made (fd is -1)
    write,     // bytes [offset, offset + length) are to be written
    truncate,  // the file is to end at offset
};
// Called before every change to a file of the directory through File and the dos services,
// with the file's name as opened; the journal of a change sets it while it is open, to keep
// what the change overwrites. Null otherwise.
extern void (*before_file_change)(const std::string& name, int fd, int64_t offset, int64_t length,
                                  FileChange change);

// What was done to the directory, as a test that models a power cut records it: every
// write, cut, flush, name made, removed or renamed, and flush of the directory, after it
// was done. Null in the program.
struct FileEvent {
    enum Kind { write, truncate, sync, create, remove, rename, sync_directory };
    Kind kind = write;
    std::string name;    // as given, in the current directory
    std::string to;      // rename only
    int64_t offset = 0;  // write: where; truncate: the new length
    const uint8_t* bytes = nullptr;
    size_t count = 0;
};
extern void (*file_event_observer)(const FileEvent& event);
// Tells the observer, when there is one.
void note_file_event(FileEvent::Kind kind, const std::string& name, int64_t offset = 0,
                     const void* bytes = nullptr, size_t count = 0, const std::string& to = {});

// A test hook of the file layer, counting every write to a file: the write numbered `at`
// (from 1) fails, is cut to half, or ends the process on the spot as a crash or a kill
// would. Tests set it; the program never does.
struct WriteFault {
    enum Kind { none, fail, short_write, crash };
    Kind kind = none;
    int at = 0;
    int count = 0;  // writes so far
    int syncs = 0;  // flushes of files and directories so far, counted whatever the kind
    int reads = 0;  // reads through File so far (not write points), for bounds on reading
    // False: flushes are counted as write points but not made, for tests whose crashes are
    // kills (what was written stays in the system's cache) rather than power cuts.
    bool flush = true;
};
extern WriteFault write_fault;
// Counts one write point (a write to a file, a flush of a file or a directory, or the
// rename that puts a rewritten file in place) and tells what the hook makes of it; a crash
// does not return.
WriteFault::Kind next_write_fault();

namespace dos {

// Two file names alike but for letter case, as DOS compares them.
bool same_name(std::string_view a, std::string_view b);

// Finds an entry of the current directory by name, ignoring case (disks copied from DOS
// media often carry lower-case names). Returns the name as it is on the disk. Links and
// other entries that are not regular files are found too, so that they are refused by
// name rather than taken for missing files.
std::optional<std::string> find_file(std::string_view name);

// Why a file could not be opened or written.
enum class FileError {
    none,
    missing,
    not_regular,      // a symbolic link, a directory, a device or a FIFO: never followed
    write_protected,  // a read-only file system, or the file or directory has no write bits
    failed,           // anything else (a full disk, an I/O error, a bad name)
};

// Opens an existing regular file, found as above; the result is not open when there is
// none or it is not a regular file, and `error` (when given) says why. A link is never
// followed. Opening for writing treats a file without any write bit as write-protected,
// for every user: a team disk made read-only stays so even for root.
File open_existing(std::string_view name, bool writable, FileError* error = nullptr);

// Opens a file for reading and writing, creating it in upper case when it does not
// exist; an existing file is not truncated, and neither an existing nor a new name is
// followed when it is a link.
File open_or_create(std::string_view name);

// Replaces the whole file by the bytes, so that a crash at any moment leaves either the
// old file or the new one: the bytes go to a temporary file beside it, are flushed to the
// device, and the temporary file is renamed over the old one, which keeps its name (as
// found, in any case; a new file is named in upper case) and its permission bits. A
// failure leaves the old file as it was and no temporary file behind. `written_name`
// (when given) receives the name the file has on the disk.
FileError replace_file(std::string_view name, const void* bytes, size_t count,
                       std::string* written_name = nullptr);

// Several whole files replaced as replace_file does each, with one flush round for all: the
// bytes of every one go to its temporary file, those are flushed together, then renamed
// into place in order and the directory flushed once. A crash leaves each file old or new,
// and none new after one still old. A failure stops there, `failed_name` (when given)
// naming the file; the temporary files not placed are removed.
struct Replacement {
    std::string name;
    const std::vector<uint8_t>* bytes = nullptr;
};
FileError replace_files(const std::vector<Replacement>& files, std::string* failed_name = nullptr);

// While a journal of a change is open, rewrites are not flushed one by one: the journal
// flushes the disk once as the change is committed, and puts back what a lost rewrite
// would have cost. Set by the journal only.
extern bool rewrites_unsynced;

// Flushes the current directory's entries (names made, renamed or removed) to the device;
// a write point of the test hook.
bool sync_directory();

bool change_directory(const std::string& path);
// The current directory's full path; empty when it cannot be told.
std::string current_directory();

// There are no drive letters here: selecting one always fails.
bool select_drive(char letter);

// Plain DOS output to the standard error device: written at the cursor of the text
// screen, and kept for the user to see on the real standard error.
void console_error(std::string_view text);

}  // namespace dos
}  // namespace td
