// A league's schedule: made from its places by rule, or read from a file made elsewhere
// and checked against the league.
//
//     ScheduleRules rules{.weeks = 17, .division_games = 2, .seed = 7};
//     ScheduleResult made = make_schedule(league_teams(l), rules);
//     if (!made.error.empty()) refuse(made.error);   // say why it cannot be made
//
// The rules a made schedule keeps: each team meets each of its division's other teams
// `division_games` times (home and away in turn), its other weeks against teams of its
// conference and then of the rest of the league; no team twice in a week; a bye for one
// team when a week has an odd number of teams; each team's home and away games within one
// of each other; the same league, rules and seed give the same schedule. Nothing here
// reads or writes a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "season/season_file.h"

namespace td {

// A team of the league with where it is placed.
struct LeagueTeam {
    int tslot = 0;
    int conference = 0;  // 0-based
    int division = 0;    // 0-based within the conference
};

// The teams placed in the league, in the picker's order (every division that exists, each
// place up to its team count, each tslot once), from the in-memory league table.
std::vector<LeagueTeam> league_teams(int league);

struct ScheduleRules {
    int weeks = 0;  // 0: as many as the division games need, at least one round of the league
    int division_games = 2;
    uint64_t seed = 1;
};

struct ScheduleResult {
    std::vector<Week> weeks;  // numbered from 1
    std::string error;        // why none could be made; empty when made
};

ScheduleResult make_schedule(const std::vector<LeagueTeam>& teams, const ScheduleRules& rules);

// A problem of a file read by a season command: "FILE:LINE: column: message" when shown.
struct FileProblem {
    int line = 0;
    std::string column;  // empty when the problem is the line's, not one field's
    std::string message;
};
std::string problem_line(const std::string& file, const FileProblem& problem);

// A schedule made elsewhere, as CSV (columns week, home, away) or JSON (an array of
// {"week", "home", "away"}): every team one of the league's (by tslot or "City Nickname"),
// no team twice a week, no team against itself. Problems are all reported; the weeks are
// only filled when there are none.
std::vector<FileProblem> read_schedule(std::string_view text, int league,
                                       const std::vector<LeagueTeam>& teams,
                                       std::vector<Week>& weeks);

}  // namespace td
