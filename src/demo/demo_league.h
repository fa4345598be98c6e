// The demo disk's league: two conferences of four divisions of four teams, with names
// of our own, made the way the league and team editors make them, and a season played
// out for their standings.
#pragma once

#include <cstdint>
#include <vector>

namespace td {

constexpr int demo_teams_per_division = 4;
constexpr int demo_team_count = 32;
constexpr int demo_season_games = 16;

struct DemoLeague {
    int league = 0;           // its place in the league table, 0..5
    int year = 0;             // the season of all its teams
    std::vector<int> tslots;  // in league order: conference, division, place
};

// Creates the league in the first free league place of the disk in the current
// directory, with a team record for each team (its year the season's, drawn from the
// seed), and writes LEAGUE, TEAMS and TSLOTS. Ends the program when the disk has no free
// league place or too few free tslots.
DemoLeague create_demo_league(uint64_t seed);

// Plays a season of 16 games for every team, week by week against opponents drawn from
// the seed; a stronger team (by strength, indexed by tslot) wins more often. Sets each
// team's won, lost and tied games and sorts each division by standing.
void play_demo_season(uint64_t seed, const DemoLeague& league, const std::vector<int>& strength);

}  // namespace td
