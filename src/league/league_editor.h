// Main-menu function 1, Create Teams & Leagues: the league, conference and division
// lists with their create, rename and drop commands, leading down to the team list.
#pragma once

#include <vector>

namespace td {

constexpr int list_entered = 0;  // Enter: down a level
constexpr int list_left = 27;    // Esc: back up a level

void create_teams_and_leagues();

// The key loops of the three levels; each starts on its first place.
int league_list();
int conference_list();
int division_list();

// Clear in memory a division, every created division of a conference, or every one of the
// whole current league, and give the tslots of their teams. The caller frees them
// (free_tslots) only after LEAGUE is saved without them, so that no crash between the
// two writes leaves a place naming a free tslot.
std::vector<int> release_division(int conference, int division);
std::vector<int> release_conference(int conference);
std::vector<int> release_league();
// Whether some place of the league table names the tslot. On a damaged disk a dropped
// team's tslot may be named by a second place too, which keeps it.
bool tslot_named(int tslot);
// Frees, with one write of TSLOTS, those of the tslots that no place names.
void free_released_tslots(const std::vector<int>& tslots);

// Asks "Are you sure? (y/n)" under the text in a window; true on y or Y.
bool confirm_drop(const char* text);

}  // namespace td
