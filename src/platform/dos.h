// DOS-like file, directory and drive services for the team disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace td {

// An open file, closed when the object goes. Results are reported, never hidden:
// reads and writes return the number of bytes moved, -1 on an error.
class File {
public:
    File() = default;
    File(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool is_open() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }
    void close();

    int64_t size() const;  // -1 on error
    bool seek(int64_t offset);
    bool truncate(int64_t length);  // the file ends at length bytes
    int64_t read(void* buffer, size_t count);
    int64_t write(const void* buffer, size_t count);

private:
    int fd_ = -1;
    std::string name_;
};

// A test hook of the file layer, counting every write to a file: the write numbered `at`
// (from 1) fails, is cut to half, or ends the process on the spot as a crash or a kill
// would. Tests set it; the program never does.
struct WriteFault {
    enum Kind { none, fail, short_write, crash };
    Kind kind = none;
    int at = 0;
    int count = 0;  // writes so far
};
extern WriteFault write_fault;

namespace dos {

// Finds a file of the current directory by name, ignoring case (disks copied from DOS
// media often carry lower-case names). Returns the name as it is on the disk.
std::optional<std::string> find_file(std::string_view name);

// Opens an existing file, found as above; the result is not open when there is none.
File open_existing(std::string_view name, bool writable);

// Opens a file for reading and writing, creating it in upper case when it does not
// exist; an existing file is not truncated.
File open_or_create(std::string_view name);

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
