/*
 * Keeps the screen as one row-major array of cells that these calls change in memory only; nothing
 * is drawn here. The cursor is clamped onto the screen, so writes start from a valid cell, and
 * scrolls clip their rectangle before copying within the same array.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace td {

void TextScreen::reset() {
    cells_.fill(Cell{});
    cursor_row_ = 0;
    cursor_col_ = 0;
}

void TextScreen::set_cursor(int row, int col) {
    cursor_row_ = std::clamp(row, 0, rows - 1);
    cursor_col_ = std::clamp(col, 0, cols - 1);
}

void TextScreen::write_repeated(uint8_t ch, uint8_t attr, int count) {
    int pos = cursor_row_ * cols + cursor_col_;
    // Stops at the last cell rather than wrapping to the top or scrolling.
    for (int i = 0; i < count && pos < rows * cols; ++i, ++pos) cells_[pos] = Cell{ch, attr};
}

namespace {
struct Rect {
    int top, left, bottom, right;
};

bool clip(Rect& r) {
    r.top = std::max(r.top, 0);
    r.left = std::max(r.left, 0);
    r.bottom = std::min(r.bottom, TextScreen::rows - 1);
    r.right = std::min(r.right, TextScreen::cols - 1);
    return r.top <= r.bottom && r.left <= r.right;
}
}  // namespace

void TextScreen::scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr) {
    Rect r{top, left, bottom, right};
    if (!clip(r)) return;
    const int height = r.bottom - r.top + 1;
    if (lines <= 0 || lines > height) lines = height;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) {
            const int from = row + lines;
            at(row, col) = from <= r.bottom ? at(from, col) : Cell{' ', attr};
        }
    }
}

void TextScreen::scroll_down(int top, int left, int bottom, int right, int lines, uint8_t attr) {
    Rect r{top, left, bottom, right};
    if (!clip(r)) return;
    const int height = r.bottom - r.top + 1;
    if (lines <= 0 || lines > height) lines = height;
    // Bottom row first, since here the sources lie above; the other order would copy rows already
    // replaced.
    for (int row = r.bottom; row >= r.top; --row) {
        for (int col = r.left; col <= r.right; ++col) {
            const int from = row - lines;
            at(row, col) = from >= r.top ? at(from, col) : Cell{' ', attr};
        }
    }
}

}  // namespace td
