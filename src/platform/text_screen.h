// The 80 x 25 text screen: cells of (CP437 character, attribute) and the hardware cursor.
// It offers what the PC video BIOS offered; rows and columns here are 0-based.
#pragma once

#include <array>
#include <cstdint>

namespace td {

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    static constexpr int rows = 25;
    static constexpr int cols = 80;

    TextScreen() { reset(); }
    void reset();

    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    void set_cursor(int row, int col);

    // Writes count copies of ch in attr from the cursor on, running on into the next rows;
    // the cursor stays where it is.
    void write_repeated(uint8_t ch, uint8_t attr, int count);

    // Scrolls the rectangle up (or down) by lines; new rows are blank in attr. lines 0 or
    // lines beyond the height clear the rectangle.
    void scroll_up(int top, int left, int bottom, int right, int lines, uint8_t attr);
    void scroll_down(int top, int left, int bottom, int right, int lines, uint8_t attr);

    Cell& at(int row, int col) { return cells_[row * cols + col]; }
    const Cell& at(int row, int col) const { return cells_[row * cols + col]; }

    static bool on_screen(int row, int col) {
        return row >= 0 && row < rows && col >= 0 && col < cols;
    }

private:
    std::array<Cell, rows * cols> cells_{};
    int cursor_row_ = 0;
    int cursor_col_ = 0;
};

}  // namespace td
