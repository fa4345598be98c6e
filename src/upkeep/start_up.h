// What the program does to the team disk it starts on, under the disk's lock and before
// anything else reads it: an interrupted change undone, and what an earlier run that left no
// journal behind (an older program, or one made elsewhere) left over tidied away.
#pragma once

#include <string>
#include <vector>

namespace td {

// The line shown when the disk has a journal but may not be written: it is browsed as it is.
extern const char* const interrupted_change_left;
// The line shown when the disk's directory may not be written: it can be looked at only.
extern const char* const disk_write_protected_line;

// Recovers the disk in the current directory and gives back what was left over; returns the
// lines to show the user (none when there was nothing to do). Ends the program with status
// 1 and the reason when an interrupted change cannot be undone on a disk that may be
// written.
std::vector<std::string> settle_disk_at_start();

// The leftovers alone: tslots in use that no team place names given back, and the NAME.new
// files of rewrites cut short removed. The one line that says so, empty when there were none
// (or the disk may not be written, or its LEAGUE or TSLOTS is not whole).
std::string tidy_leftovers();

}  // namespace td
