// The draft screen: a team's roster on the right, the player pool on the left; players
// are added from the pool and removed by place number, and each batch is settled.
#pragma once

#include <array>

namespace td {

struct DraftScreenState {
    int column_mode = 1;  // 1, 3 or 5: which roster columns show
    // One pair of windows per column mode: mode m has windows m - 1 and m.
    std::array<int, 6> column_windows = {-1, -1, -1, -1, -1, -1};
    std::array<bool, 3> redraw = {false, false, false};  // per mode, after a roster change
    int roster_window = -1;
};
extern DraftScreenState draft_screen_state;
void reset_draft_screen_state();

// What W opens: the trade screen, which lives above the draft and is set by the program
// at its start; W does nothing while none is set. It is given the whole screen with the
// current team settled and saved, and leaves that team loaded from TEAMS.
extern void (*draft_trade_screen)();

// Lets the user choose a team, and loads it as the current team with its roster; the
// tslot, or below 1 when no team was chosen.
int pick_and_load_team();
// Main-menu item 2.
void draft_players();
// Rows 1 and 2 above the roster, and the unit's name on row 4 when one is given.
void draft_header(const char* unit_name = nullptr);
void roster_list();
void show_columns(int mode);
// Up to three digits, echoed; 0 when none were typed.
int read_place_number();
void draft_screen();

}  // namespace td
