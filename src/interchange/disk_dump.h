// A whole team disk as one JSON document and back: the league, the team slots, every team
// record, every player in the --full columns, and whatever the files keep that has no field
// as hex, so that loading the document gives every file byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace td {

// The document of the disk in the current directory, the same text for the same disk:
// one field a line, one player a line. Reads only; a missing file ends the program as
// reading it would.
std::string dump_disk();

// The files a document gives.
struct LoadedDisk {
    std::vector<uint8_t> teamdisk;  // the bytes of TEAMDISK
    int disk_number = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // base name, bytes
};
// Reads and checks the whole document; false with every problem found when it does not
// give a team disk.
bool parse_dump(const std::string& text, LoadedDisk& disk, std::vector<std::string>& problems);
// Writes the disk's files into the current directory, TEAMDISK last, so that a directory
// left by a load that did not finish holds no team disk.
void write_loaded_disk(const LoadedDisk& disk);

}  // namespace td
