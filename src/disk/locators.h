// Player locators: the per-player LOCATORS file and the summaries in each team record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_files.h"
#include "disk/team_slots.h"

namespace td {

constexpr int locator_entry_size = 4;
constexpr int locator_categories = 3;
constexpr int locator_pairs = 15;
constexpr int locator_block_size = 32;

// Opens LOCATORS.NNN, rebuilding it from the team records first when it is missing; one
// that is there but cannot be opened ends the program as open_disk_file does.
DiskFile open_locator_file(const char* base, Access access = Access::read_write);
// Writes a new locator file of the given name from the summaries of all teams, replacing
// any old one whole, and opens it. On a disk that may not be written, a locator file only
// to be read is rebuilt in memory instead and read from there.
DiskFile rebuild_locators(const std::string& full_name, Access access = Access::read_write);
// Recomputes the current team record's three locator blocks from LOCATORS.
void redo_locators();
// The same from the bytes of LOCATORS already read (a check of the whole disk reads each
// file once).
void redo_locators_from(const std::vector<uint8_t>& locators);
// Copies the values in the current team record's blocks into the locator table.
void fill_locator();
// Copies the values in the team's blocks into `table` (the bytes of LOCATORS) and returns
// how many pairs do not fit it (a place off the roster or empty, or a player the table does
// not hold); those are passed over.
int fill_locator_values(const TeamRecord& team, std::vector<uint8_t>& table);
int locator_band(int total);

struct LocatorState {
    std::vector<uint8_t> locator_table;  // the image of LOCATORS while it is rebuilt
    // A write-protected disk without LOCATORS: the table rebuilt once and kept in memory,
    // opened in its place for reading.
    File in_memory;
};
extern LocatorState locator_state;
void reset_locator_state();

}  // namespace td
