// The program-wide state of the screen subsystem: the current colour and the window stack.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace td {

constexpr int max_windows = 30;

struct WindowEntry {
    int in_use = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    int below = -1;
    int above = -1;
    int colour = 0;
    int cursor_row = 1;
    int cursor_col = 1;
    std::vector<uint8_t> saved_cells;  // 2 bytes a cell, row by row from the top-left
};

struct ScreenState {
    uint8_t text_attribute = 7;
    int mono_adapter = 1;
    std::array<WindowEntry, max_windows> window_table{};
    int window_count = 0;
    int top_window = -1;
};

extern ScreenState screen_state;
void reset_screen_state();

}  // namespace td
