/*
 * Shows a help window sized to its text, and reads typed keys so that F1 can ask for one.
 * show_help measures the lines, centres and draws the frame, waits for a key, then closes the
 * window and puts back the colour and cursor saved on entry.
 */
#include "screen/help_window.h"

#include <algorithm>
#include <cstring>

#include "screen/screen_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

namespace {
constexpr int key_column_width = 11;
constexpr int widest_line = 76;  // inside a frame on the 80 columns
}  // namespace

void show_help(const char* title, std::initializer_list<HelpLine> lines) {
    const int row = cursor_row(), column = cursor_column();
    const uint8_t colour = screen_state.text_attribute;

    const char* const closing = "Any key closes this window";
    int width = static_cast<int>(std::strlen(title)) + 4;
    width = std::max(width, static_cast<int>(std::strlen(closing)));
    for (const HelpLine& line : lines)
        width = std::max(width, key_column_width + static_cast<int>(std::strlen(line.what)));
    width = std::min(width, widest_line);
    // With 19 lines the height is 23, top 2 and bottom 24, which fits the 25 rows; further lines
    // are not shown.
    const int count = std::min(static_cast<int>(lines.size()), 19);
    const int height = count + 4;  // the frame, the lines, a blank and the closing line
    const int top = (25 - height) / 2 + 1;
    // The 4 extra columns are the frame and a blank on each side; at width 76 this gives left 1
    // and right 80.
    const int left = (80 - (width + 4)) / 2 + 1;
    const int bottom = top + height - 1, right = left + width + 3;

    set_colour(0, 7);
    const int window = open_window(top, left, bottom, right);
    double_frame(top, left, bottom, right);
    set_cursor(top, left + (width + 4 - static_cast<int>(std::strlen(title)) - 2) / 2);
    screen_printf(" %s ", title);
    int r = top + 1;
    for (const HelpLine& line : lines) {
        if (r > top + count) break;
        set_colour(1, 7);
        set_cursor(r, left + 2);
        // Cuts the keys to 10 characters and pads to 11, so a blank always parts the two columns.
        screen_printf("%-*.*s", key_column_width, key_column_width - 1, line.keys);
        set_colour(0, 7);
        screen_printf("%.*s", width - key_column_width, line.what);
        ++r;
    }
    set_colour(8, 7);
    set_cursor(bottom - 1, left + 2);
    screen_printf("%s", closing);
    read_key();
    close_window(window);

    screen_state.text_attribute = colour;
    set_cursor(row, column);
}

int read_typed_key() {
    for (;;) {
        const int ch = read_char();
        if (ch != 0) return ch;
        // This second read takes the scan code (59 for F1) whatever it is, so another extended key
        // is dropped whole.
        if (read_char() == key_f1 / 256) return key_f1;
    }
}

}  // namespace td
