// The league's data as rows for a spreadsheet or a web page: players, teams and
// standings of the team disk in the current directory, written as CSV or JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_slots.h"

namespace td {

// A table of named columns; each cell a JSON string, number or array (a roster), or null
// for a field the record leaves empty.
struct ExportTable {
    std::vector<std::string> columns;
    std::vector<std::vector<nlohmann::json>> rows;
};

// A team of a place in the league, with where it stands.
struct PlacedTeam {
    int league, conference, division, place;
    TeamPlace standing;  // a view into the league table, loaded afresh by placed_teams
    TeamRecord record;
};
// The teams of the league's places in the order the picker shows them: leagues,
// conferences and divisions that exist, places up to the division's team count. Loads
// the league table; with_records reads each team's record from TEAMS (a tslot outside
// TEAMS leaves it blank).
std::vector<PlacedTeam> placed_teams(bool with_records);

// Each reads only. A file that cannot be opened ends the program as reading it would.
ExportTable export_players();
// Every field of every player: the columns of full_player_columns (player_columns.h).
ExportTable export_players_full();
ExportTable export_teams();
ExportTable export_standings();

// Header row and one line a row; a field with a comma, quote or line break is quoted,
// its quotes doubled; an array's items are joined by blanks, or by "; " when they are
// texts (names hold blanks).
std::string to_csv(const ExportTable& table);
// One array of objects, keys in column order.
std::string to_json(const ExportTable& table);

}  // namespace td
