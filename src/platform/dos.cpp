/*
 * Gives the program its file operations on the current directory: finding names in any case,
 * opening with refusal of links and special files, and replacing whole files through a temporary
 * one. File owns a descriptor and closes it when it goes. Opening and replacing both resolve the
 * name through find_file first, so a change of directory changes what a name means. Writes,
 * flushes and renames pass through next_write_fault, whose shared counter lets a test interrupt a
 * chosen step.
 */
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
        // The descriptor held so far must be closed before it is overwritten, or it would leak.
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
    // A position beyond the end is accepted, so success does not mean that there is data to read
    // there.
    return fd_ >= 0 && offset >= 0 && lseek(fd_, offset, SEEK_SET) == offset;
}

bool File::truncate(int64_t length) {
    return fd_ >= 0 && length >= 0 && ftruncate(fd_, length) == 0;
}

bool File::sync() {
    // Whatever the fault kind, a flush can only fail as a whole, so short_write counts as a
    // failure here too.
    if (fd_ < 0 || next_write_fault() != WriteFault::none) return false;
    ++write_fault.syncs;
    return !write_fault.flush || fsync(fd_) == 0;
}

void File::start_sync() {
    // An offset and length of 0 cover the whole file. The result is ignored because sync() is what
    // confirms the data.
    if (fd_ >= 0 && write_fault.flush) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Loops until count bytes have arrived or the file ends, so a result below count means the end of
// the file or an error after some data. Only an error before the first byte gives -1.
int64_t File::read(void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    ++write_fault.reads;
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

WriteFault::Kind next_write_fault() {
    // The counter moves only while a fault kind is set. With at = 3 the first two calls return
    // none, the third acts, and later ones return none again because the count has passed it.
    if (write_fault.kind == WriteFault::none || ++write_fault.count != write_fault.at)
        return WriteFault::none;
    // _exit runs no destructors, so a temporary file stays behind as it would after a kill.
    if (write_fault.kind == WriteFault::crash) _exit(99);
    return write_fault.kind;
}

int64_t File::write(const void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    switch (next_write_fault()) {
        case WriteFault::fail:
            errno = EIO;
            return -1;
        case WriteFault::short_write:
            // A write of 9 bytes becomes one of 4 and returns 4, so callers must compare the
            // result with what they asked for.
            count /= 2;
            break;
        default:
            break;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a stop as well, since repeating a write that makes no progress could loop
        // for ever.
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
    // The exact spelling wins when names differ only in case. Otherwise the first match in
    // directory order is taken. lstat looks at the entry itself, so even a link that leads nowhere
    // is found.
    if (lstat(exact.c_str(), &st) == 0) return exact;
    DIR* dir = opendir(".");
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(dir)) {
        if (same_name(e->d_name, name) && lstat(e->d_name, &st) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

namespace {

bool no_write_bits(mode_t mode) {
    // One write bit for owner, group or others is enough to count as writable: 0444 gives true,
    // 0644 gives false.
    return (mode & 0222) == 0;
}

// Errors by which the system says that the disk or the file may not be written.
bool protection_error(int error) {
    return error == EACCES || error == EROFS || error == EPERM;
}

File refuse(FileError* error, FileError why) {
    if (error) *error = why;
    return File{};
}

std::string upper_case(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

File open_existing(std::string_view name, bool writable, FileError* error) {
    if (error) *error = FileError::none;
    const auto found = find_file(name);
    if (!found) return refuse(error, FileError::missing);
    // No following a link, and no waiting on a FIFO that nothing writes to.
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(found->c_str(), flags);
    if (fd < 0) {
        // Saved because the lstat below may overwrite errno.
        const int why = errno;
        struct stat st {};
        if (lstat(found->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return refuse(error, FileError::not_regular);
        // Covers an entry that changed or vanished before lstat could look at it: ELOOP is what
        // O_NOFOLLOW gives for a link.
        if (why == ELOOP || why == EISDIR || why == ENXIO)
            return refuse(error, FileError::not_regular);
        // Reported as write-protected only if the file can at least be read; one that cannot be
        // read either is a plain failure.
        if (writable && protection_error(why) && access(found->c_str(), R_OK) == 0)
            return refuse(error, FileError::write_protected);
        return refuse(error, why == ENOENT ? FileError::missing : FileError::failed);
    }
    // From here the object owns the descriptor, so the refusals below close it.
    File file(fd, *found);
    struct stat st {};
    if (fstat(fd, &st) != 0) return refuse(error, FileError::failed);
    if (!S_ISREG(st.st_mode)) return refuse(error, FileError::not_regular);
    if (writable && no_write_bits(st.st_mode)) return refuse(error, FileError::write_protected);
    // Of the flags F_SETFL changes only O_NONBLOCK was set: one call clears it.
    fcntl(fd, F_SETFL, 0);
    return file;
}

File open_or_create(std::string_view name) {
    FileError error = FileError::none;
    if (File f = open_existing(name, true, &error); f.is_open()) return f;
    // A protected or irregular file must not lead to creation. The name is checked again because
    // find_file reports an unusable name as missing too.
    if (error != FileError::missing || !plain_name(name)) return File{};
    const std::string upper = upper_case(name);
    // With O_EXCL, a file that appeared since the search makes this fail rather than being opened
    // unchecked.
    const int fd = ::open(upper.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return File{};
    return File(fd, upper);
}

namespace {

// The temporary file of a rewrite, removed unless it has been renamed into place.
struct TemporaryFile {
    std::string name;
    // Set once the rename has succeeded. Until then any return from replace_file removes the
    // temporary file.
    bool placed = false;
    ~TemporaryFile() {
        if (!placed && !name.empty()) unlink(name.c_str());
    }
};

// Makes the temporary file with the bits (and, where the system allows it, the owner) of
// the file it will replace.
FileError create_temporary(const std::string& name, mode_t mode, const struct stat* owner,
                           File& file) {
    // At most two tries: the first may meet a leftover and remove it, the second creates the file.
    // A name that is still taken then is a failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL with O_NOFOLLOW: a name that is already there, a link included, is
        // never written through.
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file = File(fd, name);
            if (owner && fchown(fd, owner->st_uid, owner->st_gid) != 0) {
                // Only root may give a file away; the bits are what must be kept.
            }
            // Follows fchown, which can clear the set-ID bits, and unlike the mode passed to open
            // it is not reduced by the umask.
            return fchmod(fd, mode) == 0 ? FileError::none : FileError::failed;
        }
        if (protection_error(errno)) return FileError::write_protected;
        // What is left of a rewrite that a crash cut short is removed (a link only
        // loses its name) and made anew.
        if (errno != EEXIST || attempt > 0 || unlink(name.c_str()) != 0) break;
    }
    return FileError::failed;
}

mode_t new_file_mode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives new
    // files 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool directory_write_protected() {
    struct stat st {};
    if (stat(".", &st) != 0) return false;
    // The access test catches what the bits do not show, such as a file system mounted read-only.
    return no_write_bits(st.st_mode) || (access(".", W_OK) != 0 && protection_error(errno));
}

}  // namespace

FileError replace_file(std::string_view name, const void* bytes, size_t count,
                       std::string* written_name) {
    if (!plain_name(name)) return FileError::failed;
    const auto found = find_file(name);
    const std::string target = found ? *found : upper_case(name);
    if (written_name) *written_name = target;

    struct stat old {};
    mode_t mode = 0;
    if (found) {
        if (lstat(target.c_str(), &old) != 0) return FileError::failed;
        if (!S_ISREG(old.st_mode)) return FileError::not_regular;
        if (no_write_bits(old.st_mode) ||
            (access(target.c_str(), W_OK) != 0 && protection_error(errno)))
            return FileError::write_protected;
        mode = old.st_mode & 07777;
    } else {
        mode = new_file_mode();
    }
    if (directory_write_protected()) return FileError::write_protected;

    // Declared before file, so on an early return the descriptor is closed first and the name is
    // removed after it.
    TemporaryFile temporary{target + ".new"};
    File file;
    const FileError made = create_temporary(temporary.name, mode, found ? &old : nullptr, file);
    if (made != FileError::none) {
        // An open file means that creation succeeded and only setting the mode failed, so that
        // file is still removed.
        if (!file.is_open()) temporary.name.clear();  // not made here: not ours to remove
        return made;
    }
    // A short write is a failure as well. When rewrites are unsynced, sync() is not called and so
    // does not count as a write point.
    if (file.write(bytes, count) != static_cast<int64_t>(count) ||
        (!rewrites_unsynced && !file.sync()))
        return FileError::failed;
    file.close();

    // The rename is a write point of its own. In a flushed rewrite the order is write 1, flush 2,
    // rename 3 and directory 4, so at = 3 stops just before the old file is replaced; unsynced,
    // the rename is number 2.
    switch (next_write_fault()) {
        case WriteFault::fail:
        case WriteFault::short_write:
            return FileError::failed;
        default:
            break;
    }
    // A link put in the file's place meanwhile is not replaced either.
    struct stat now {};
    if (lstat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) return FileError::not_regular;
    if (rename(temporary.name.c_str(), target.c_str()) != 0)
        return protection_error(errno) ? FileError::write_protected : FileError::failed;
    // The temporary name no longer exists after the rename, so the destructor must not try to
    // remove it.
    temporary.placed = true;

    // The rename itself is on the device only when the directory is flushed too.
    if (rewrites_unsynced) return FileError::none;
    return sync_directory() ? FileError::none : FileError::failed;
}

bool rewrites_unsynced = false;

bool sync_directory() {
    if (next_write_fault() != WriteFault::none) return false;
    ++write_fault.syncs;
    if (!write_fault.flush) return true;
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    // EINVAL means that the file system cannot flush a directory, which is accepted as done.
    const bool synced = fsync(dir) == 0 || errno == EINVAL;
    ::close(dir);
    return synced;
}

bool change_directory(const std::string& path) {
    return !path.empty() && chdir(path.c_str()) == 0;
}

std::string current_directory() {
    std::vector<char> buffer(4096);
    // A path that does not fit in the buffer with its NUL makes getcwd fail and gives the empty
    // string.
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
