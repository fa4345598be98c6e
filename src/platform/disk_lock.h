// An advisory lock on a team disk, so that one program at a time works on it.
//
// The lock is flock on the disk's directory itself, opened read-only: it needs no lock
// file (nothing to leave behind after a crash or to clean up), it can be taken on a
// write-protected disk, every path that names the directory meets the same lock, and the
// system drops it when the process ends, however it ends.
#pragma once

#include <string>

namespace td {

class DiskLock {
public:
    enum class Outcome {
        taken,
        in_use,       // another program holds it
        not_lockable  // the directory cannot be opened or its file system has no locks
    };

    DiskLock() = default;
    DiskLock(DiskLock&& other) noexcept;
    DiskLock& operator=(DiskLock&& other) noexcept;
    DiskLock(const DiskLock&) = delete;
    DiskLock& operator=(const DiskLock&) = delete;
    ~DiskLock();

    // Takes the lock on the directory at once, never waiting for another holder. A lock
    // held before is let go first.
    Outcome take(const std::string& directory);
    // The same for a program that only reads the disk: readers share it, and it keeps out
    // (and is kept out by) a program that writes.
    Outcome take_shared(const std::string& directory);
    bool held() const { return fd_ >= 0; }
    // True when the lock is held on this directory, by whatever path it is named.
    bool is_on(const std::string& directory) const;
    // Makes the locked directory the current one; false when none is held.
    bool enter() const;
    void release();

private:
    Outcome lock(const std::string& directory, int kind);
    int fd_ = -1;
};

}  // namespace td
