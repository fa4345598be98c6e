#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/program_end.h"

namespace td {

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      on_disk_(other.on_disk_),
      position_(other.position_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        on_disk_ = other.on_disk_;
        position_ = other.position_;
    }
    return *this;
}

void (*before_file_change)(const std::string&, int, int64_t, int64_t, FileChange) = nullptr;
void (*file_event_observer)(const FileEvent&) = nullptr;

void note_file_event(FileEvent::Kind kind, const std::string& name, int64_t offset,
                     const void* bytes, size_t count, const std::string& to) {
    if (!file_event_observer) return;
    FileEvent event;
    event.kind = kind;
    event.name = name;
    event.to = to;
    event.offset = offset;
    event.bytes = static_cast<const uint8_t*>(bytes);
    event.count = count;
    file_event_observer(event);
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
    const bool moved = fd_ >= 0 && offset >= 0 && lseek(fd_, offset, SEEK_SET) == offset;
    position_ = moved ? offset : -1;
    return moved;
}

bool File::truncate(int64_t length) {
    if (fd_ < 0 || length < 0) return false;
    if (on_disk_ && before_file_change)
        before_file_change(name_, fd_, length, 0, FileChange::truncate);
    if (ftruncate(fd_, length) != 0) return false;
    if (on_disk_) note_file_event(FileEvent::truncate, name_, length);
    return true;
}

bool File::sync() {
    if (fd_ < 0 || next_write_fault() != WriteFault::none) return false;
    ++write_fault.syncs;
    // The bytes and the length; what else the inode holds (its times) is not the disk's.
    if (write_fault.flush && fdatasync(fd_) != 0) return false;
    if (on_disk_) note_file_event(FileEvent::sync, name_);
    return true;
}

void File::start_sync() {
    // An offset and length of 0 cover the whole file. The result is ignored because sync() is what
    // confirms the data.
    if (fd_ >= 0 && write_fault.flush) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int64_t File::read(void* buffer, size_t count) {
    if (fd_ < 0) return -1;
    ++write_fault.reads;
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            position_ = -1;
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (position_ >= 0) position_ += static_cast<int64_t>(done);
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
    if (on_disk_ && (before_file_change || file_event_observer) && position_ < 0)
        position_ = lseek(fd_, 0, SEEK_CUR);
    const int64_t at = position_;
    if (on_disk_ && before_file_change && count > 0)
        before_file_change(name_, fd_, at, static_cast<int64_t>(count), FileChange::write);
    switch (next_write_fault()) {
        case WriteFault::fail:
            errno = EIO;
            return -1;
        case WriteFault::short_write:
            count /= 2;
            break;
        default:
            break;
    }
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (on_disk_ && done > 0) note_file_event(FileEvent::write, name_, at, buffer, done);
    if (position_ >= 0) position_ += static_cast<int64_t>(done);
    if (done == 0 && count > 0) return -1;
    return static_cast<int64_t>(done);
}

namespace dos {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

namespace {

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
        const int why = errno;
        struct stat st {};
        if (lstat(found->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return refuse(error, FileError::not_regular);
        if (why == ELOOP || why == EISDIR || why == ENXIO)
            return refuse(error, FileError::not_regular);
        if (writable && protection_error(why) && access(found->c_str(), R_OK) == 0)
            return refuse(error, FileError::write_protected);
        return refuse(error, why == ENOENT ? FileError::missing : FileError::failed);
    }
    File file(fd, *found, true);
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
    if (error != FileError::missing || !plain_name(name)) return File{};
    const std::string upper = upper_case(name);
    if (before_file_change) before_file_change(upper, -1, 0, 0, FileChange::create);
    const int fd = ::open(upper.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return File{};
    note_file_event(FileEvent::create, upper);
    return File(fd, upper, true);
}

namespace {

// The temporary file of a rewrite, removed unless it has been renamed into place.
struct TemporaryFile {
    std::string name;
    bool placed = false;
    ~TemporaryFile() {
        if (!placed && !name.empty() && unlink(name.c_str()) == 0)
            note_file_event(FileEvent::remove, name);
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

namespace {

// A replacement made up to its flush: the bytes in the temporary file beside the target.
struct Staged {
    std::string target;
    TemporaryFile temporary;
    File file;
};

FileError stage(std::string_view name, const void* bytes, size_t count, Staged& out) {
    if (!plain_name(name)) return FileError::failed;
    const auto found = find_file(name);
    out.target = found ? *found : upper_case(name);

    struct stat old {};
    mode_t mode = 0;
    if (found) {
        if (lstat(out.target.c_str(), &old) != 0) return FileError::failed;
        if (!S_ISREG(old.st_mode)) return FileError::not_regular;
        if (no_write_bits(old.st_mode) ||
            (access(out.target.c_str(), W_OK) != 0 && protection_error(errno)))
            return FileError::write_protected;
        mode = old.st_mode & 07777;
    } else {
        mode = new_file_mode();
    }
    if (directory_write_protected()) return FileError::write_protected;

    out.temporary.name = out.target + ".new";
    const FileError made =
        create_temporary(out.temporary.name, mode, found ? &old : nullptr, out.file);
    if (made != FileError::none) {
        if (!out.file.is_open()) out.temporary.name.clear();  // not made here: not ours
        return made;
    }
    note_file_event(FileEvent::create, out.temporary.name);
    if (out.file.write(bytes, count) != static_cast<int64_t>(count)) return FileError::failed;
    note_file_event(FileEvent::write, out.temporary.name, 0, bytes, count);
    return FileError::none;
}

bool flush_staged(Staged& staged) {
    if (!staged.file.sync()) return false;
    note_file_event(FileEvent::sync, staged.temporary.name);
    staged.file.close();
    return true;
}

FileError place(Staged& staged) {
    switch (next_write_fault()) {
        case WriteFault::fail:
        case WriteFault::short_write:
            return FileError::failed;
        default:
            break;
    }
    // A link put in the file's place meanwhile is not replaced either.
    struct stat now {};
    if (lstat(staged.target.c_str(), &now) == 0 && !S_ISREG(now.st_mode))
        return FileError::not_regular;
    if (rename(staged.temporary.name.c_str(), staged.target.c_str()) != 0)
        return protection_error(errno) ? FileError::write_protected : FileError::failed;
    staged.temporary.placed = true;
    note_file_event(FileEvent::rename, staged.temporary.name, 0, nullptr, 0, staged.target);
    return FileError::none;
}

}  // namespace

FileError replace_file(std::string_view name, const void* bytes, size_t count,
                       std::string* written_name) {
    Staged staged;
    FileError error = stage(name, bytes, count, staged);
    if (written_name) *written_name = staged.target;
    if (error != FileError::none) return error;
    if (!rewrites_unsynced && !flush_staged(staged)) return FileError::failed;
    staged.file.close();
    error = place(staged);
    if (error != FileError::none) return error;
    // The rename itself is on the device only when the directory is flushed too.
    if (rewrites_unsynced) return FileError::none;
    return sync_directory() ? FileError::none : FileError::failed;
}

FileError replace_files(const std::vector<Replacement>& files, std::string* failed_name) {
    std::vector<std::unique_ptr<Staged>> staged;
    auto failed = [&](const std::string& name, FileError error) {
        if (failed_name) *failed_name = name;
        return error;
    };
    for (const Replacement& r : files) {
        staged.push_back(std::make_unique<Staged>());
        const FileError error = stage(r.name, r.bytes->data(), r.bytes->size(), *staged.back());
        if (error != FileError::none)
            return failed(staged.back()->target.empty() ? r.name : staged.back()->target, error);
    }
    // One flush round: the writing of every temporary file starts together, then each
    // flush waits for what is left of its own.
    for (auto& s : staged) s->file.start_sync();
    for (auto& s : staged)
        if (!flush_staged(*s)) return failed(s->target, FileError::failed);
    for (auto& s : staged)
        if (const FileError error = place(*s); error != FileError::none)
            return failed(s->target, error);
    if (!staged.empty() && !sync_directory())
        return failed(staged.front()->target, FileError::failed);
    return FileError::none;
}

bool rewrites_unsynced = false;

bool sync_directory() {
    if (next_write_fault() != WriteFault::none) return false;
    ++write_fault.syncs;
    if (!write_fault.flush) {
        note_file_event(FileEvent::sync_directory, ".");
        return true;
    }
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = fsync(dir) == 0 || errno == EINVAL;
    ::close(dir);
    if (synced) note_file_event(FileEvent::sync_directory, ".");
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
