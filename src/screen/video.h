// Video access and screen text: the current colour, the cursor, cells, scrolls, block
// copies, formatted output at the cursor, and the key reads. Rows and columns are 1-based.
#pragma once

#include <cstdint>

namespace td {

// Current colour: foreground + 16 x background; returns the new attribute.
int set_colour(int foreground, int background);
void set_cursor(int row, int column);
int cursor_row();
int cursor_column();

void put_char(int ch);
void put_row(int count, int ch);
void put_column(int count, int ch);
// Scrolls the rectangle up (direction 0) or down (other) by lines; 0 lines clears it.
void scroll_rect(int top, int left, int bottom, int right, int lines, int direction);

// Direction 0: screen rectangle into buffer; other: buffer onto the screen. The buffer
// holds 2 bytes a cell, row after row.
void copy_block(int top, int left, int bottom, int right, uint8_t* buffer, int direction);
void copy_bytes(const uint8_t* source, uint8_t* destination, int count);
int screen_segment();
int synced_screen_segment();
void display_off();
void display_on();

constexpr int print_buffer_size = 504;  // a formatted text has at most 503 characters

// Formatted output at the hardware cursor in the current colour, with its own handling
// of line feed, carriage return, backspace, form feed and tab.
int screen_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a text that is already formatted, with the same rules.
void screen_write(const char* text, int length);

// The arrow glyphs of the key prompts.
constexpr char arrow_up = 24;
constexpr char arrow_down = 25;

void clear_rows(int first, int last);
void clear_screen();

// Key values of read_key: the character code, or the scan code x 256.
constexpr int key_home = 0x4700;
constexpr int key_up = 0x4800;
constexpr int key_page_up = 0x4900;
constexpr int key_end = 0x4F00;
constexpr int key_down = 0x5000;
constexpr int key_page_down = 0x5100;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_backspace = 8;

int read_key();
// Lists take lower-case letters as upper case.
inline int upper_key(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}
// DOS console character input without and with echo; an extended key gives 0, then its
// scan code on the next read.
int read_char();
int read_char_echo();

}  // namespace td
