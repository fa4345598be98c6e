// Main-menu item 5: a copy of one team, put into the first empty place of a division.
#pragma once

namespace td {

// The sum of the team counts of the league's eight divisions.
int teams_in_league(int league);

void duplicate_team();

}  // namespace td
