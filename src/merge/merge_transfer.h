// Merging a team from another team disk: the team, its players, their locator entries,
// rating columns and statistics are read from the FROM disk into a working copy,
// renumbered, and appended to the TO disk, whose sort indexes are then rebuilt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disk/player_record.h"
#include "disk/stat_records.h"
#include "disk/team_slots.h"

namespace td {

struct RatingColumnItem {
    std::array<uint8_t, rpkcol_record_size> bytes{};
    bool found = false;
    int target = 0;  // its record number in the target's RPKCOL
};

// The working copy of the incoming team; every merge starts it empty.
struct MergeSource {
    std::array<uint8_t, 12> team_place{};  // tslot, won, lost, tied, four more bytes
    TeamRecord team;
    int n = 0;  // players, on roster places 1..n
    std::vector<PlayerRecord> players;
    std::vector<std::array<uint8_t, 4>> locators;
    std::vector<RatingColumnItem> items;  // player i, row j at 3 (i - 1) + j
    std::array<std::vector<StatRecord>, stat_kinds> stat_lists;
    int tslot = 0;            // S, the team's tslot on the target
    int64_t pool_before = 0;  // the target's players before the team's were added
};

struct MergeState {
    MergeSource source;
};
extern MergeState merge_state;
void reset_merge_state();

// Main-menu item 6.
void merge_team();

// On the FROM disk: the team pick_team left in the selection indexes. 0, or -1 with a
// message when the league structure or the team's records are damaged.
int read_merge_source();
// On the TO disk: the league, conference and division the team goes to. 0, or -1 when
// the user left the league list with Esc.
int choose_merge_target();
// The division index 0..3 of the chosen conference, or -1 on Esc or (with a message) when
// the conference has no division.
int choose_target_division();
// The checks the target must pass before anything is written to it: 0, or -1 with a
// message.
int check_merge_target();
void renumber_merge_team();
// 0, or -1 when the target's RPKCOL is not whole records.
int match_rating_columns();
void write_merge_target();

}  // namespace td
