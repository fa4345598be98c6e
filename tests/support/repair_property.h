// What repair must never do to a disk, as a test sees it from the files alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "upkeep/disk_check.h"

namespace td::test {

// Every file of a disk by base name.
using DiskImage = std::map<std::string, std::vector<uint8_t>>;

// The harm repair did, one line each, comparing the disk before it (with what the check
// found there) and after it: a team record with no error before that differs after, and a
// tslot in use before that some place of LEAGUE names (read as far as the file goes) and
// that is free after. Empty when there is none.
std::string repair_harm(const DiskImage& before, const std::vector<Finding>& found_before,
                        const DiskImage& after);

}  // namespace td::test
