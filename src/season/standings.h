// The standings of a league from its places and its season's games: per division, in the
// order the division's places stand in the league table (which the standing key keeps),
// each team's won, lost and tied totals as the places hold them (hand edits count), its
// percentage, and from the current season's games the points for and against, the
// difference, the streak, the last five, and its records in the division, in the
// conference, at home and away.
//
// How a page or a screen uses it:
//
//     load_league_table(); load_team_name_cache();
//     SeasonFile season; load_season_file(season);
//     for (const DivisionStandings& d : league_standings(l, season.find(l)))
//         for (const StandingRow& row : d.rows) ... row.name, row.won, pct_text(row.pct) ...
//
// Nothing here reads or writes a file: the league table and the team names are taken as
// they are in memory. A game of a team that is no longer in the league's places is left
// out; a place whose tslot names no team shows a blank name.
#pragma once

#include <string>
#include <vector>

#include "season/season_file.h"

namespace td {

struct WonLost {
    int won = 0, lost = 0, tied = 0;
    // "W-L-T", as the tables show a record.
    std::string text() const;
};

struct StandingRow {
    int place = 0;  // 0-based place in the division
    int tslot = 0;
    std::string name;                 // "City Nickname"
    int won = 0, lost = 0, tied = 0;  // from the team's place
    int pct = 0;  // winning percentage in thousandths, a tie half a win; 0 with no games
    int points_for = 0, points_against = 0;
    int difference() const { return points_for - points_against; }
    std::string streak;  // "W3", "L1", "T1"; "-" before the first game
    WonLost last_five;
    WonLost division, conference, home, away;
};

struct DivisionStandings {
    int league = 0, conference = 0, division = 0;  // 0-based
    std::string conference_name, division_name;
    std::vector<StandingRow> rows;
};

// The divisions of the league that exist, in the picker's order, each with its teams in
// place order. The games are those of the league's current season (none when `season` is
// null or has no season yet).
std::vector<DivisionStandings> league_standings(int league, const LeagueSeason* season);

// ".750", "1.000", ".000": the percentage as the tables show it.
std::string pct_text(int pct);

// The winning percentage in thousandths, a tie half a win; 0 with no games.
int winning_pct(int won, int lost, int tied);

}  // namespace td
