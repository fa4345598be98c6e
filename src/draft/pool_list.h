// The pool list: the left side of the draft screen, the player pool in the order of the
// loaded sort index, 19 lines at a time with the pool cursor on one of them.
#pragma once

#include <array>
#include <string>

namespace td {

constexpr int pool_lines = 19;

struct PoolListState {
    int pool_top = 1;     // the index position shown on the first line
    int pool_cursor = 1;  // the highlighted index position
    bool pool_expanded = false;
    int pool_window = -1;
};
extern PoolListState pool_list_state;
void reset_pool_list_state();

// The order in which a line shows the player's four position entries.
std::array<int, 4> column_order(int pindex, int sort_type);
// The text of one line (37 characters for ordinary data).
std::string pool_line_text(int pindex, int sort_type);

// The list from its start: pool_top on the first entry, the cursor on the tenth line.
void start_pool_list();
void draw_pool_list();
void toggle_expand();
// Up, Down, PgUp, PgDn, Home or End as read_key gives them; then the list is drawn.
void move_pool(int key);
void find_player();

// The sort menu: sets sort_type, loads its index and draws the list from its start.
void choose_sort_type();

}  // namespace td
