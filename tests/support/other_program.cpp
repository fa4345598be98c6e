/*
 * Forks a child that tries for the disk lock, sends its outcome as one byte through a pipe, then
 * blocks on a second pipe. The parent waits for that byte in the constructor, so the outcome is
 * settled before a test goes on, and the destructor releases the child and reaps it.
 */
#include "support/other_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace td::test {

namespace {

// The child reports its outcome as one byte; a child that could not say counts as none.
DiskLock::Outcome outcome_of(char byte) {
    switch (byte) {
        case 't':
            return DiskLock::Outcome::taken;
        case 'u':
            return DiskLock::Outcome::in_use;
        default:
            return DiskLock::Outcome::not_lockable;
    }
}

char byte_of(DiskLock::Outcome outcome) {
    return outcome == DiskLock::Outcome::taken    ? 't'
           : outcome == DiskLock::Outcome::in_use ? 'u'
                                                  : 'n';
}

}  // namespace

DiskLock::Outcome lock_from_another_process(const std::string& directory) {
    OtherProgram other(directory);
    return other.outcome();
}

OtherProgram::OtherProgram(const std::string& directory) {
    int report[2], release[2];
    if (pipe(report) != 0 || pipe(release) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(report[0]);
        // The child must drop its own copy of the write end, or its read below would never see end
        // of file.
        close(release[1]);
        DiskLock lock;
        const char byte = byte_of(lock.take(directory));
        if (write(report[1], &byte, 1) != 1) _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);  // the lock goes with the process
    }
    // With the parent's copy closed, a child that dies silently ends the read instead of hanging
    // it.
    close(report[1]);
    close(release[0]);
    release_fd_ = release[1];
    char byte = 0;
    if (pid_ < 0 || read(report[0], &byte, 1) != 1)
        ADD_FAILURE() << "the other process said nothing";
    close(report[0]);
    outcome_ = outcome_of(byte);
}

OtherProgram::~OtherProgram() {
    // Closing comes before waiting, since the child exits only once its read ends.
    if (release_fd_ >= 0) close(release_fd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace td::test
