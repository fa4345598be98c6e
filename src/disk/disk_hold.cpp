/*
 * Keeps one DiskLock for the disk in the program's current directory, and drops the remembered
 * disk number whenever that lock is about to be taken or moved.
 */
#include "disk/disk_hold.h"

#include "disk/disk_files.h"

namespace td {

DiskHoldState disk_hold_state;

void reset_disk_hold_state() {
    disk_hold_state = DiskHoldState{};
}

bool hold_current_disk() {
    forget_disk_number();
    return disk_hold_state.held.take(".") != DiskLock::Outcome::in_use;
}

std::string disk_in_use_message(const std::string& directory) {
    return "the team disk in " + directory + " is in use by another program";
}

bool hold_disk_moved_to(DiskLock& taken) {
    forget_disk_number();
    DiskLock& held = disk_hold_state.held;
    // Still the same disk, so the first lock stays and the second is given up.
    if (held.held() && held.is_on(".")) {
        taken.release();
        return true;
    }
    if (!taken.is_on(".") && taken.take(".") == DiskLock::Outcome::in_use) {
        held.enter();
        return false;
    }
    held = std::move(taken);
    return true;
}

}  // namespace td
