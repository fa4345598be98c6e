// Repairing a team disk: what can be mended without guessing, on the disk in the current
// directory.
#pragma once

#include <string>
#include <vector>

#include "upkeep/disk_check.h"

namespace td {

struct RepairReport {
    std::vector<std::string> done;  // what was changed, one line each
    std::vector<Finding> left;      // what a person must look at, left as it was
};

// Gives back tslots in use that no team place names, cuts partial records off the ends
// of files, recomputes the teams' locator summaries and rebuilds the sort indexes.
RepairReport repair_disk();

}  // namespace td
