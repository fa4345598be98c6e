// The two places of a merge: the FROM and TO paths the user types, and moving the program
// to the team disk in each.
#pragma once

#include <string>

#include "platform/disk_lock.h"

namespace td {

enum class MergeDisk { from, to };

constexpr int merge_path_limit = 40;

struct MergePathState {
    std::string from_path;
    std::string to_path;
    // The directory of the disk the program was on when the merge started: the paths are
    // read from there, an empty one names it, and a merge that ends early goes back to it.
    std::string start_directory;
};
extern MergePathState merge_path_state;
void reset_merge_path_state();

// True for the characters a path may hold: those of path_char_ok, and / and . which every
// path here needs. A backslash is kept as /.
bool merge_path_char_ok(int ch);

// 0 when both paths were entered, -1 on Esc in either prompt.
int choose_merge_paths();
// The path prompt: 0 on Enter with the text in destination, -1 on Esc. The window it
// opened is left in window for the caller to close.
int read_merge_path(MergeDisk which, std::string& destination, int& window);
// Asks for the disk and makes its directory current, an empty path meaning the disk the
// merge started on and a relative one read from there: 0 when the team disk there is
// current, -1 (with a message, the directory as it was) when the user pressed Esc, the
// path names a drive, the directory cannot be entered or holds no usable team disk.
int switch_to_disk(MergeDisk which);
// On the TO disk, before anything is written there: its lock, taken into `target` unless
// the program holds this disk already. 0, or -1 with a message, the program back on the
// disk it holds, when another program holds it.
int lock_target_disk(DiskLock& target);
// After a completed merge: the program holds the TO disk it is on, in place of the disk
// it held before.
void hold_disk_after_merge(DiskLock& target);
// After a merge that ended early, however: the program is back on the disk it started on,
// whose lock it kept all along.
void return_to_start_disk();

}  // namespace td
