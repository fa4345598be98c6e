/*
 * Keeps a stack of overlapping windows as links through a fixed table, where below and above name
 * neighbours and top_window the front one. Each open window's saved_cells hold what it covers, so
 * they are right only for the present stacking order. To raise or close a covered window, the ones
 * above it are therefore lifted from the top down, the links changed, and the same windows put
 * back from the bottom up. Printing goes through window_goto, which raises the window first and
 * keeps the cursor within the frame.
 */
#include "screen/windows.h"

#include <algorithm>
#include <vector>

#include "screen/screen_state.h"
#include "screen/video.h"

namespace td {

namespace {

auto& table() {
    return screen_state.window_table;
}

bool is_open(int h) {
    return h >= 0 && h < max_windows && table()[h].in_use == 1;
}

// Restores the caller's colour on every way out of a window operation.
struct ColourKeeper {
    uint8_t saved = screen_state.text_attribute;
    ~ColourKeeper() { screen_state.text_attribute = saved; }
};

void window_goto(int h, int row, int col) {
    // raise_window ends by calling this function, but by then h is on top, so the inner call
    // returns at once and the two do not loop.
    raise_window(h);
    WindowEntry& w = table()[h];
    // Positions count from 1 inside the border and are capped at its last inner cell: with top 5
    // and bottom 23, row 30 becomes screen row 22, and 17 is stored.
    int screen_row = std::min(w.top + row, w.bottom - 1);
    int screen_col = std::min(w.left + col, w.right - 1);
    set_cursor(screen_row, screen_col);
    w.cursor_row = screen_row - w.top;
    w.cursor_col = screen_col - w.left;
}

void scroll_window(int h, int lines) {
    ColourKeeper keep;
    WindowEntry& w = table()[h];
    screen_state.text_attribute = static_cast<uint8_t>(w.colour);
    if (w.top + 1 <= w.bottom - 1 && w.left + 1 <= w.right - 1)
        scroll_rect(w.top + 1, w.left + 1, w.bottom - 1, w.right - 1, lines, 0);
}

void clear_window(int h) {
    scroll_window(h, 0);
    window_goto(h, 1, 1);
}

// Swaps what the screen shows under the window with its saved cells.
void exchange_cells(int h, std::vector<uint8_t>& temp) {
    WindowEntry& w = table()[h];
    copy_block(w.top, w.left, w.bottom, w.right, temp.data(), 0);
    copy_block(w.top, w.left, w.bottom, w.right, w.saved_cells.data(), 1);
    // temp has room for a full screen, so only as many bytes as the window holds are taken. A
    // second exchange undoes the first.
    std::copy(temp.begin(), temp.begin() + static_cast<long>(w.saved_cells.size()),
              w.saved_cells.begin());
}

// Lifts the windows from the top down to (not including) stop; returns the one directly
// above stop, or -1 when stop is on top.
int lift_above(int stop, std::vector<uint8_t>& temp) {
    // The order matters: taking the top window off first uncovers the next one whole, so its
    // exchange stores its true contents.
    int h = screen_state.top_window;
    int directly_above = -1;
    while (h != -1 && h != stop) {
        exchange_cells(h, temp);
        directly_above = h;
        h = table()[h].below;
    }
    return directly_above;
}

void put_back_from(int h, int old_top, std::vector<uint8_t>& temp) {
    // Going up through above, each window saves what now lies beneath it, including any change
    // made while it was lifted.
    while (h != -1) {
        exchange_cells(h, temp);
        if (h == old_top) break;
        h = table()[h].above;
    }
}

bool valid_rectangle(int top, int left, int bottom, int right) {
    return top >= 1 && left >= 1 && bottom <= 25 && right <= 80 && top <= bottom && left <= right;
}

}  // namespace

int open_window(int top, int left, int bottom, int right) {
    if (!valid_rectangle(top, left, bottom, right)) return -1;
    // With no window open, any flag left set is stale and would use up handles.
    if (screen_state.window_count == 0)
        for (auto& w : table()) w.in_use = 0;
    int h = 0;
    while (h < max_windows && table()[h].in_use) ++h;
    if (h == max_windows) return -1;

    WindowEntry& w = table()[h];
    w = WindowEntry{};
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    w.colour = screen_state.text_attribute;
    w.below = screen_state.top_window;
    w.above = -1;
    // Two bytes for each cell, borders included: rows 5 to 23 and columns 20 to 50 need 2 x 19 x
    // 31 = 1178.
    w.saved_cells.assign(static_cast<size_t>(2 * (bottom - top + 1) * (right - left + 1)), 0);
    w.in_use = 1;
    if (screen_state.top_window != -1) table()[screen_state.top_window].above = h;
    screen_state.top_window = h;

    display_off();
    // The covered cells must be saved before scroll_rect blanks the rectangle.
    copy_block(top, left, bottom, right, w.saved_cells.data(), 0);
    display_on();
    ++screen_state.window_count;
    scroll_rect(top, left, bottom, right, 0, 0);
    return h;
}

int raise_window(int h) {
    if (screen_state.window_count == 0 || !is_open(h)) return -1;
    if (screen_state.window_count == 1 || h == screen_state.top_window) return 0;
    ColourKeeper keep;
    // 4000 bytes hold the largest window, 25 x 80 cells of 2 bytes.
    std::vector<uint8_t> temp(4000);
    display_off();
    const int old_top = screen_state.top_window;
    lift_above(h, temp);
    exchange_cells(h, temp);

    WindowEntry& w = table()[h];
    // h is not on top here, so above is a real handle.
    const int was_above = w.above;
    if (w.below == -1) {
        table()[w.above].below = -1;
    } else {
        table()[w.below].above = w.above;
        table()[w.above].below = w.below;
    }
    put_back_from(was_above, old_top, temp);
    // Drawn last, h takes the cells of the other windows into its saved cells wherever they
    // overlap.
    exchange_cells(h, temp);
    display_on();

    table()[old_top].above = h;
    w.below = old_top;
    w.above = -1;
    screen_state.top_window = h;
    window_goto(h, w.cursor_row, w.cursor_col);
    return 0;
}

int close_window(int h) {
    if (screen_state.window_count == 0 || !is_open(h)) return -1;
    ColourKeeper keep;
    std::vector<uint8_t> temp(4000);
    display_off();
    const int old_top = screen_state.top_window;
    lift_above(h, temp);
    WindowEntry& w = table()[h];
    // A plain copy, not an exchange: the closing window's own contents are dropped.
    copy_block(w.top, w.left, w.bottom, w.right, w.saved_cells.data(), 1);

    const int was_above = w.above;
    if (h == screen_state.top_window) {
        if (w.below == -1) {
            screen_state.top_window = -1;
        } else {
            table()[w.below].above = -1;
            screen_state.top_window = w.below;
        }
    } else if (w.below == -1) {
        table()[w.above].below = -1;
    } else {
        table()[w.below].above = w.above;
        table()[w.above].below = w.below;
    }
    --screen_state.window_count;
    w.in_use = 0;
    w.saved_cells.clear();
    w.saved_cells.shrink_to_fit();
    if (h != old_top) put_back_from(was_above, old_top, temp);
    display_on();

    if (screen_state.window_count == 0) {
        set_cursor(1, 1);
    } else {
        const WindowEntry& t = table()[screen_state.top_window];
        window_goto(screen_state.top_window, t.cursor_row, t.cursor_col);
    }
    return 0;
}

void set_window_colour(int h, int foreground, int background) {
    if (!is_open(h)) return;
    // Cells already drawn keep their colour; later prints and clears use the new one.
    table()[h].colour = background * 16 + foreground;
}

void window_print(int h, const char* text) {
    if (!is_open(h) || text == nullptr) return;
    ColourKeeper keep;
    WindowEntry& w = table()[h];
    screen_state.text_attribute = static_cast<uint8_t>(w.colour);
    const int height = w.bottom - w.top - 1;
    const int width = w.right - w.left - 1;
    for (const char* p = text; *p; ++p) {
        // Each character is placed afresh, because the cases below advance only w.cursor_row and
        // w.cursor_col; this also brings the window to the front.
        window_goto(h, w.cursor_row, w.cursor_col);
        switch (*p) {
            case '\t':
                // A tab adds 10 columns if that stays left of the last inner one, otherwise it
                // returns to column 1 of the same row.
                if (w.cursor_col + 10 < width)
                    w.cursor_col += 10;
                else
                    w.cursor_col = 1;
                break;
            case '\n':
                w.cursor_col = 1;
                if (w.cursor_row >= height)
                    scroll_window(h, 1);
                else
                    ++w.cursor_row;
                break;
            case '\f':
                clear_window(h);
                break;
            case '\r':
                w.cursor_col = 1;
                break;
            default:
                put_char(static_cast<unsigned char>(*p));
                if (w.cursor_col < width) {
                    ++w.cursor_col;
                } else {
                    w.cursor_col = 1;
                    if (w.cursor_row < height)
                        ++w.cursor_row;
                    else
                        scroll_window(h, 1);
                }
        }
    }
    window_goto(h, w.cursor_row, w.cursor_col);
}

void double_frame(int top, int left, int bottom, int right) {
    // The bytes are the double-line characters of code page 437. The length tests leave out the
    // sides of a frame with no room between its corners.
    set_cursor(top, left);
    put_char(201);
    if (right - left - 1 > 0) put_row(right - left - 1, 205);
    set_cursor(top, right);
    put_char(187);
    if (bottom - top - 1 > 0) {
        set_cursor(top + 1, right);
        put_column(bottom - top - 1, 186);
    }
    set_cursor(bottom, right);
    put_char(188);
    if (bottom - top - 1 > 0) {
        set_cursor(top + 1, left);
        put_column(bottom - top - 1, 186);
    }
    set_cursor(bottom, left);
    put_char(200);
    if (right - left - 1 > 0) put_row(right - left - 1, 205);
    set_cursor(bottom, right);
}

}  // namespace td
