// Another program on a team disk, played by a forked child that takes the disk's lock
// through the program's own module.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/disk_lock.h"

namespace td::test {

// What another process gets when it tries to lock the directory now.
DiskLock::Outcome lock_from_another_process(const std::string& directory);

// A child process that holds the directory's lock until the object goes.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& directory);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    // What the child got when it took the lock.
    DiskLock::Outcome outcome() const { return outcome_; }

private:
    pid_t pid_ = -1;
    int release_fd_ = -1;  // closing it lets the child go
    DiskLock::Outcome outcome_ = DiskLock::Outcome::not_lockable;
};

}  // namespace td::test
