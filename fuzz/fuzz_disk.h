// What every fuzz target shares: a team disk in a temporary directory made current, a
// headless console without keys, and the fuzz bytes cut into the files of the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace td::fuzz {

using Bytes = std::vector<uint8_t>;

// The files a target reads, in the order its input holds them.
struct Target {
    const char* name;
    std::vector<std::string> files;
};
const std::vector<Target>& targets();
const Target& target(const std::string& name);

// An input holds its files one after another, each but the last after a 4-byte
// little-endian length; a length past the end takes the rest, missing files are empty.
std::vector<Bytes> split(const uint8_t* data, size_t size, size_t files);
Bytes join(const std::vector<Bytes>& files);

// Once per process: a blank team disk made current, the headless console set.
void prepare_disk();
// Writes the files of the target from the input into the disk and resets the program
// state.
void load_input(const Target& t, const uint8_t* data, size_t size);
// Runs the code as the program would, through to its own end or the first key read.
void run(const std::function<void()>& code);

// Keeps what a view returned, so that the read is made.
inline void keep(size_t value) {
    static volatile size_t sink = 0;
    sink = sink + value;
}

}  // namespace td::fuzz
