// The team disk this program holds: locked for the whole run, so that no second program
// works on it, and moved along when a merge moves the program to another disk.
#pragma once

#include <string>

#include "platform/disk_lock.h"

namespace td {

struct DiskHoldState {
    DiskLock held;  // the lock of the disk the program is on; none in a headless test
};
extern DiskHoldState disk_hold_state;
void reset_disk_hold_state();

// Takes the lock on the disk in the current directory for the run. False when another
// program holds it. A disk that cannot be locked at all is worked on unlocked.
bool hold_current_disk();
// The message the program and teamdisk-util end with when the disk is in use.
std::string disk_in_use_message(const std::string& directory);

// After the program moved to another directory: it holds the disk it is on now. `taken`
// is a lock already taken there (a merge's TO disk), or none. False when that disk is in
// use by another program: the program is then back on the disk it held.
bool hold_disk_moved_to(DiskLock& taken);

}  // namespace td
