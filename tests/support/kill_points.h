// Kills at each write point: a change run in a child that the file layer's write hook ends
// at its k-th write, flush or rename, as a kill or a power cut would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/dos.h"

namespace td::test {

// Runs the code in a child that the hook ends at write point k; true when it ended there.
// Without flush, flushes are counted but not made: the kill leaves the system's cache.
inline bool killed_at(int k, const std::function<void()>& code, bool flush = false) {
    const pid_t child = fork();
    if (child == 0) {
        write_fault = {WriteFault::crash, k, 0};
        write_fault.flush = flush;
        code();
        _exit(0);  // the kill never came
    }
    if (child == -1) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 99;
}

// The write points a clean run of the code passes; the hook is left failing nothing.
inline int write_points(const std::function<void()>& code, bool flush = false) {
    write_fault = {WriteFault::crash, 0, 0};
    write_fault.flush = flush;
    code();
    const int points = write_fault.count;
    write_fault = {};
    write_fault.flush = flush;
    return points;
}

}  // namespace td::test
