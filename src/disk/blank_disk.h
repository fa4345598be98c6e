// The files of a team disk, and the making of a blank one.
#pragma once

#include <string>
#include <vector>

namespace td {

struct DiskFileSpec {
    const char* base;
    int blank_size;  // bytes of zeros in a blank disk's file
};

// Every data file the program opens, with the size it has on a blank disk.
const std::vector<DiskFileSpec>& team_disk_files();

// True when the directory holds a TEAMDISK file (in any case).
bool holds_team_disk(const std::string& directory);

// Writes TEAMDISK and a blank data file of each kind into the directory, which must
// exist. Returns false with a reason when a file cannot be written.
bool create_blank_disk(const std::string& directory, int disk_number, std::string& error);

}  // namespace td
