// The team list of Create Teams & Leagues: teams of the current division, their names,
// standings and years.
#pragma once

namespace td {

// 0 when the user leaves with Enter (back to the main menu), 27 with Esc (back to the
// division list).
int team_list();

}  // namespace td
