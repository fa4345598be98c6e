// Every file under a directory with its bytes, and what differs between two such images:
// for tests that require a disk to be byte for byte as it was or as it is to be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "disk/journal.h"

namespace td::test {

// Each regular file by its path below the directory.
using Disk = std::map<std::string, std::vector<uint8_t>>;

inline Disk directory_bytes(const std::string& dir) {
    Disk disk;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        disk[entry.path().string().substr(dir.size() + 1)] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return disk;
}

// The names of the files that differ, for failure messages; empty when none does.
inline std::string differences(const Disk& a, const Disk& b) {
    std::string out;
    for (const auto& [name, bytes] : a) {
        const auto it = b.find(name);
        if (it == b.end())
            out += name + " extra; ";
        else if (it->second != bytes)
            out += name + " differs; ";
    }
    for (const auto& entry : b)
        if (!a.count(entry.first)) out += entry.first + " missing; ";
    return out;
}

// The disk without the journal file that stays on it between changes (and that recovery
// removes), for comparing a disk before a change with the one after it or after recovery.
inline Disk without_journal(Disk disk) {
    const std::string name = journal_file_name;
    disk.erase(name);
    disk.erase("target/" + name);  // the merge tests' second disk
    return disk;
}

}  // namespace td::test
