// A demo team disk: a league of 32 teams with drafted rosters and a pool of synthetic
// players, every file written by the program's own functions.
#pragma once

#include <cstdint>

namespace td {

// The pool must fill the 32 teams' core rosters (30 players each) and fit the 1,449
// players of the draft's pool table; the default leaves room for teams merged in from
// another disk.
constexpr int demo_fewest_players = 960;
constexpr int demo_most_players = 1449;
constexpr int demo_default_players = 1200;

struct DemoSettings {
    uint64_t seed = 1;
    int players = demo_default_players;
};

struct DemoSummary {
    int teams = 0;
    int players = 0;
    int drafted = 0;  // on rosters; the rest are free agents
    int year = 0;
};

// Fills the blank team disk in the current directory: the league and its teams, the
// player pool with its rating columns, statistics and locators, the drafted rosters with
// their locator summaries and filled units, the season's standings and the twenty sort indexes. The
// same settings always give the same bytes. Ends the program when the player count is out of range
// or the disk has no room for the league.
DemoSummary fill_demo_disk(const DemoSettings& settings);

}  // namespace td
