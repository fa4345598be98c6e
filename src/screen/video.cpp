/*
 * Draws text and moves the cursor on the shared platform text screen, turning 1-based rows and
 * columns into its 0-based ones. Writers take their colour from screen_state.text_attribute, so
 * set_colour must come first. screen_printf formats into a fixed buffer and hands it to
 * screen_write, which interprets control characters and scrolls; put_char, put_row and put_column
 * write glyphs directly and do not scroll. copy_block moves cells with their colours to and from
 * memory.
 */
#include "screen/video.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "screen/screen_state.h"

namespace td {

ScreenState screen_state;

void reset_screen_state() {
    screen_state = ScreenState{};
}

namespace {
TextScreen& scr() {
    return platform_state.screen;
}
}  // namespace

int set_colour(int foreground, int background) {
    // The background fills the high four bits: 15 on 6 gives 15 + 96 = 111. The mask keeps the
    // result within one byte.
    screen_state.text_attribute = static_cast<uint8_t>((foreground + 16 * background) & 0xFF);
    return screen_state.text_attribute;
}

void set_cursor(int row, int column) {
    scr().set_cursor(row - 1, column - 1);
}
int cursor_row() {
    return scr().cursor_row() + 1;
}
int cursor_column() {
    return scr().cursor_col() + 1;
}

void put_char(int ch) {
    TextScreen& s = scr();
    s.write_repeated(static_cast<uint8_t>(ch), screen_state.text_attribute, 1);
    int row = s.cursor_row(), col = s.cursor_col();
    // At the last column the cursor goes to the start of the next row, but in the bottom right
    // cell it stays put, so a frame corner there does not scroll the screen.
    if (col < TextScreen::cols - 1) {
        s.set_cursor(row, col + 1);
    } else if (row < TextScreen::rows - 1) {
        s.set_cursor(row + 1, 0);
    }
}

void put_row(int count, int ch) {
    TextScreen& s = scr();
    s.write_repeated(static_cast<uint8_t>(ch), screen_state.text_attribute, count);
    s.set_cursor(s.cursor_row(), s.cursor_col() + count);
}

void put_column(int count, int ch) {
    TextScreen& s = scr();
    const int row = s.cursor_row(), col = s.cursor_col();
    for (int i = 0; i < count; ++i) {
        s.set_cursor(row + i, col);
        s.write_repeated(static_cast<uint8_t>(ch), screen_state.text_attribute, 1);
    }
}

void scroll_rect(int top, int left, int bottom, int right, int lines, int direction) {
    if (direction == 0)
        scr().scroll_up(top - 1, left - 1, bottom - 1, right - 1, lines,
                        screen_state.text_attribute);
    else
        scr().scroll_down(top - 1, left - 1, bottom - 1, right - 1, lines,
                          screen_state.text_attribute);
}

void copy_block(int top, int left, int bottom, int right, uint8_t* buffer, int direction) {
    // Called for its side effect: it clears mono_adapter, and until then display_off and
    // display_on do nothing.
    screen_segment();
    TextScreen& s = scr();
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col, buffer += 2) {
            // A cell off the screen is skipped, yet buffer still advances by 2, so later cells
            // keep their places.
            if (!TextScreen::on_screen(row - 1, col - 1)) continue;
            Cell& cell = s.at(row - 1, col - 1);
            if (direction == 0) {
                buffer[0] = cell.ch;
                buffer[1] = cell.attr;
            } else {
                cell = Cell{buffer[0], buffer[1]};
            }
        }
    }
}

void copy_bytes(const uint8_t* source, uint8_t* destination, int count) {
    if (count > 0) std::memmove(destination, source, static_cast<size_t>(count));
}

// This text screen behaves as a colour adapter.
int screen_segment() {
    screen_state.mono_adapter = 0;
    return 0xB800;
}

int synced_screen_segment() {
    return 0xB800;
}

void display_off() {
    if (screen_state.mono_adapter == 0) ++platform_state.display_hold;
}

void display_on() {
    // The count may be 0 here, since mono_adapter can be cleared between a display_off and its
    // display_on, as on the first open_window; the test keeps it from going negative.
    if (screen_state.mono_adapter == 0 && platform_state.display_hold > 0)
        --platform_state.display_hold;
}

void screen_write(const char* text, int length) {
    TextScreen& s = scr();
    int r = s.cursor_row(), c = s.cursor_col();
    const uint8_t attr = screen_state.text_attribute;
    auto new_line = [&] {
        c = 0;
        if (r < TextScreen::rows - 1)
            ++r;
        else
            s.scroll_up(0, 0, TextScreen::rows - 1, TextScreen::cols - 1, 1, attr);
    };
    for (int i = 0; i < length; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        switch (ch) {
            case 10:
                new_line();
                continue;
            case 13:
                c = 0;
                continue;
            case 8:
                if (c > 0) {
                    --c;
                    continue;
                }
                break;  // at column 1 a backspace is shown as its glyph
            case 12:
                s.scroll_up(0, 0, TextScreen::rows - 1, TextScreen::cols - 1, 0, attr);
                r = 0;
                c = 0;
                continue;
            case 9:
                // A tab moves 8 columns from where it is, not to a tab stop: with 80 columns,
                // index 70 goes to 78, while 71 reaches 79 and starts a new line.
                c += 8;
                if (c >= TextScreen::cols - 1) new_line();
                continue;
            default:
                break;
        }
        s.at(r, c) = Cell{ch, attr};
        if (c < TextScreen::cols - 1)
            ++c;
        else
            new_line();
    }
    s.set_cursor(r, c);
    present_soon();
}

int screen_printf(const char* format, ...) {
    char print_buffer[print_buffer_size];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(print_buffer, sizeof print_buffer, format, args);
    va_end(args);
    if (n < 0) return 0;
    if (n >= print_buffer_size) n = print_buffer_size - 1;  // a longer text is cut
    screen_write(print_buffer, n);
    return n;
}

void clear_rows(int first, int last) {
    set_colour(15, 0);
    for (int row = first; row <= last; ++row) {
        set_cursor(row, 1);
        // The 79 blanks end one short of the last column; an 80th on the bottom row would make
        // screen_write scroll.
        screen_printf("%40s%39s", "", "");
    }
}

void clear_screen() {
    set_colour(15, 0);
    screen_printf("\f");
}

int read_key() {
    Keystroke k = bios_read_keystroke();
    if (k.ch != 0) return k.ch;
    // An extended key has no character; its scan code moves up a byte, so 0x48 becomes key_up,
    // 0x4800, and cannot be mistaken for the letter H.
    return k.scan << 8;
}

int read_char() {
    return dos_read_char();
}
int read_char_echo() {
    return dos_read_char_echo();
}

}  // namespace td
