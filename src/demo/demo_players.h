// The demo disk's player pool: synthetic players with their records, rating columns,
// statistics and locator values, made from a seed, and appended to a disk's files.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "disk/locators.h"
#include "disk/player_record.h"
#include "disk/stat_records.h"
#include "platform/seeded_random.h"

namespace td {

// What a demo player is drafted as: roles 0..14 are the positions (role = position
// code - 1), then kickers and punters, who play no position.
constexpr int demo_roles = 17;
constexpr int demo_kicker = 15;
constexpr int demo_punter = 16;
// The role a pool player shows: his first position, else his kicking or punting
// specialty; -1 for neither.
int demo_role_of(int first_position_code, int first_specialty_code);

// The players of each role that every demo roster holds at least, and at most, by role:
// WR TE HB FB QB T G C DE DT LB ML CB FS SS K P. The core fills every unit: six defensive
// backs for "6 Defensive Backs", three receivers, two tight ends, two halfbacks.
inline constexpr std::array<int, demo_roles> demo_roster_core = {3, 2, 2, 1, 2, 2, 2, 1, 2,
                                                                 2, 2, 1, 4, 1, 1, 1, 1};
inline constexpr std::array<int, demo_roles> demo_roster_depth = {5, 3, 4, 2, 3, 4, 4, 2, 4,
                                                                  3, 4, 2, 5, 2, 2, 1, 1};
constexpr int demo_roster_fewest = 30;
constexpr int demo_roster_most = 36;
static_assert(std::accumulate(demo_roster_core.begin(), demo_roster_core.end(), 0) ==
              demo_roster_fewest);

// The number of players of each role in a pool of `count`: the cores of `teams`
// rosters first, the rest spread the way a roster's depth is. A pool too small for the
// cores is spread like a core.
std::array<int, demo_roles> demo_pool_roles(int count, int teams);

struct DemoPlayer {
    // The rating-column and statistics refs are numbered when the player is appended.
    PlayerRecord record;
    std::array<std::array<int8_t, rpkcol_record_size>, rpkcol_rows> rpkcol{};  // RUN, PASS, KICK
    std::vector<StatRecord> stats;                     // at most one per kind
    std::array<int8_t, locator_entry_size> locator{};  // byte 3 stays 0
};

// The same seed, count and teams always give the same players.
std::vector<DemoPlayer> make_demo_players(uint64_t seed, int count, int teams);

// Draws a player's rating columns and statistics from his role and quality (0..99),
// once his record holds his positions and specialties; sets his sacks value. A column
// gives the yards of each of 36 outcomes: RUN of a run (ball carriers), PASS of a pass
// thrown or caught (0: incomplete), KICK a kicker's field-goal range, a punter's
// distance or a returner's return; a role without them has zeros.
void draw_demo_columns(DemoPlayer& player, int role, int quality, SeededRandom& rng);
void draw_demo_statistics(DemoPlayer& player, int role, int quality, SeededRandom& rng);

// Appends the players to RPKCOL, the ST_ files, PLAYERS and LOCATORS of the disk in the
// current directory, each ref numbered after the records its file already holds.
void append_demo_players(const std::vector<DemoPlayer>& players);

}  // namespace td
