/*
 * Holds a non-blocking flock on a directory through one owned descriptor, where -1 means that no
 * lock is held. Both ways of taking it go through lock(), which stores the descriptor only on
 * success. Moves hand it over, so that one object closes it.
 */
#include "platform/disk_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace td {

DiskLock::DiskLock(DiskLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DiskLock& DiskLock::operator=(DiskLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DiskLock::~DiskLock() {
    release();
}

DiskLock::Outcome DiskLock::take(const std::string& directory) {
    return lock(directory, LOCK_EX);
}

DiskLock::Outcome DiskLock::take_shared(const std::string& directory) {
    return lock(directory, LOCK_SH);
}

DiskLock::Outcome DiskLock::lock(const std::string& directory, int kind) {
    // Runs before the new attempt, so a failed take leaves the object with no lock at all.
    release();
    // Close-on-exec: a program started from here must not carry the disk's lock along.
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Outcome::not_lockable;
    int result;
    do {
        result = flock(fd, kind | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before close, which may overwrite errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Outcome::in_use : Outcome::not_lockable;
    }
    fd_ = fd;
    return Outcome::taken;
}

bool DiskLock::is_on(const std::string& directory) const {
    struct stat mine = {};
    struct stat theirs = {};
    if (fd_ < 0 || fstat(fd_, &mine) != 0 || stat(directory.c_str(), &theirs) != 0) return false;
    // Device and inode together identify a directory, so relative paths and links to it compare
    // equal.
    return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool DiskLock::enter() const {
    // Goes through the descriptor, so it still works after the directory has been renamed.
    return fd_ >= 0 && fchdir(fd_) == 0;
}

void DiskLock::release() {
    // Closing the only descriptor of the open directory lets the lock go.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace td
