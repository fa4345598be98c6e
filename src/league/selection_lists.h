// The titled selection lists with which duplication chooses its source and target: a
// league, a conference, a division and a team place.
#pragma once

namespace td {

constexpr int selection_confirmed = 0;
constexpr int selection_escaped = 27;

// Each starts its own selection index at the first place, shows the title centred on
// row 8 above the list, and returns 0 when the user confirms (the choice is in the
// index) or 27 on Esc. With must_exist 1, Enter is taken only on a league, conference or
// division that exists, or on a place that holds a team.
int select_league(int must_exist, const char* title);
int select_conference(int must_exist, const char* title);
int select_division(int must_exist, const char* title);
int select_team_place(int must_exist, const char* title);

}  // namespace td
