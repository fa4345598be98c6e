// Main-menu function 1, Create Teams & Leagues: the league, conference and division
// lists with their create, rename and drop commands, leading down to the team list.
#pragma once

namespace td {

constexpr int list_entered = 0;  // Enter: down a level
constexpr int list_left = 27;    // Esc: back up a level

void create_teams_and_leagues();

// The key loops of the three levels; each starts on its first place.
int league_list();
int conference_list();
int division_list();

// Free the tslots of the teams of a division, of every created division of a conference,
// or of the whole current league, and clear the division entries concerned.
void release_division(int conference, int division);
void release_conference(int conference);
void release_league();

// Asks "Are you sure? (y/n)" under the text in a window; true on y or Y.
bool confirm_drop(const char* text);

}  // namespace td
