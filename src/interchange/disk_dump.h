// A whole team disk as one JSON document and back: the league, the team slots, every team
// record, every player in the --full columns, and whatever the files keep that has no field
// as hex, so that loading the document gives every file byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

class TextSource;

// The document of the disk in the current directory, the same text for the same disk:
// one field a line, one player a line. Reads only; a missing file ends the program as
// reading it would.
std::string dump_disk();
// The same document handed to `write` a piece at a time as it is made, never held whole.
using DumpWriter = std::function<void(std::string_view)>;
void dump_disk(const DumpWriter& write);

// The files a document gives.
struct LoadedDisk {
    std::vector<uint8_t> teamdisk;  // the bytes of TEAMDISK
    int disk_number = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // base name, bytes
};
// Reads and checks the whole document; false with every problem found when it does not
// give a team disk. A problem of the text itself (not JSON, a NUL byte) starts with its
// line number and a colon.
bool parse_dump(const std::string& text, LoadedDisk& disk, std::vector<std::string>& problems);
// The same read a buffer at a time: the document is never held whole, a player only while
// his line is read.
bool parse_dump(TextSource& text, LoadedDisk& disk, std::vector<std::string>& problems);
// Writes the disk's files into the current directory, which holds none of them, TEAMDISK
// last, and flushes them all and the directory in one round. A failure ends the program
// naming the file.
void write_loaded_disk(const LoadedDisk& disk);
// Makes `directory` (missing, or an empty directory) the team disk: its files are written
// into a directory beside it, named as it with ".loading" after it, and that is renamed
// to `directory` last, so that a load cut off at any point leaves `directory` as it was
// and at most the directory beside it, which the next load of `directory` removes. 0, or
// non-zero with what went wrong in `error` (empty when the program's end said it).
int load_disk_beside(const std::string& directory, const LoadedDisk& disk, std::string& error);

}  // namespace td
