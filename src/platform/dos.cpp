#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/program_end.h"

namespace td {

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

File::~File() {
    close();
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t File::size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool File::seek(int64_t offset) {
    return fd_ >= 0 && offset >= 0 && lseek(fd_, offset, SEEK_SET) == offset;
}

bool File::truncate(int64_t length) {
    return fd_ >= 0 && length >= 0 && ftruncate(fd_, length) == 0;
}

int64_t File::read(void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<int64_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

WriteFault write_fault;

int64_t File::write(const void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    if (write_fault.kind != WriteFault::none && ++write_fault.count == write_fault.at) {
        switch (write_fault.kind) {
            case WriteFault::fail:
                return -1;
            case WriteFault::short_write:
                count /= 2;
                break;
            case WriteFault::crash:
                _exit(99);
            case WriteFault::none:
                break;
        }
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done ? static_cast<int64_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

namespace dos {

namespace {
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Team-disk names are plain base names; anything that could lead elsewhere is not one.
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
}  // namespace

std::optional<std::string> find_file(std::string_view name) {
    if (!plain_name(name)) return std::nullopt;
    std::string exact(name);
    struct stat st {};
    if (stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return exact;
    DIR* dir = opendir(".");
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(dir)) {
        if (same_name(e->d_name, name) && stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

File open_existing(std::string_view name, bool writable) {
    auto found = find_file(name);
    if (!found) return File{};
    int fd = ::open(found->c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return File{};
    return File(fd, *found);
}

File open_or_create(std::string_view name) {
    if (File f = open_existing(name, true); f.is_open()) return f;
    if (!plain_name(name)) return File{};
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int fd = ::open(upper.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return File{};
    return File(fd, upper);
}

bool change_directory(const std::string& path) {
    return !path.empty() && chdir(path.c_str()) == 0;
}

std::string current_directory() {
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

bool select_drive(char) {
    return false;
}

void console_error(std::string_view text) {
    tty_output(text);
    report_to_stderr(text);
}

}  // namespace dos
}  // namespace td
