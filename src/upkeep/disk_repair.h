// Repairing a team disk: what can be mended without guessing, on the disk in the current
// directory.
#pragma once

#include <string>
#include <vector>

#include "upkeep/disk_check.h"

namespace td {

struct RepairReport {
    std::vector<std::string> done;    // what was changed, one line each
    std::vector<std::string> failed;  // mends that could not be made, for a person
    std::vector<Finding> left;        // the errors a person must look at, left as they were
};

// Gives back tslots in use that no team place names, cuts partial records off the ends
// of files, completes a short LOCATORS, recomputes the teams' locator summaries and
// rebuilds the sort indexes. It never makes a disk worse: a team record is only written
// at its own place, and only when its own tslot byte names that place; a mend that
// cannot be made is listed in `failed` and the others go on. Never ends the program.
RepairReport repair_disk();

}  // namespace td
