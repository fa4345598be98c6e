// Prompts, the mode banner and the line editors that the screens are built from.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace td {

constexpr int edit_buffer_size = 25;  // the longest name limit (24) and a terminator

struct PromptState {
    std::array<char, edit_buffer_size> edit_buffer{};
};
extern PromptState prompt_state;
void reset_prompt_state();

// Row 1: the banner of the current screen_mode in red on light grey.
void mode_banner();
// Prints the text at the row from column 40 - length / 2 in the current colour.
void centre_text(int row, const char* text);
// Blanks row 25, sets the colour and puts the cursor at the row and column.
void prompt_line(int foreground, int background, int row, int column);

// A character from the DOS console without echo; an extended key (0 and its scan code)
// is read and dropped whole, so that its scan code is never taken for a typed character.
int read_typed_char();

bool name_char_ok(int ch);
bool path_char_ok(int ch);
// Line editor for names; the result is left in edit_buffer.
void edit_name(const char* start, int limit);
inline const char* edit_buffer() {
    return prompt_state.edit_buffer.data();
}
// Line editor for non-negative numbers.
int edit_number(int start, int limit);

// Message in a box; waits for the space bar.
void hit_space_box(const char* message);
// Message in a box; waits for any key.
void message_box(const char* message);

// How wide a line of our own may be in the two message windows, message_box's (59
// columns inside) and the fatal-error window's (49): one less, since a line that fills
// the window moves its cursor to the next row by itself, and the line break after it
// would leave a blank row.
constexpr int message_box_width = 58;
constexpr int error_window_width = 48;
// The text with every line longer than the width broken at its last blank that fits,
// the rest going on on a new line that starts with a blank, as the program's two-line
// messages do; a word longer than a line is cut at the width. Lines that fit stay as
// they are.
std::string fit_words(std::string_view text, int width);
// message_box for a message of our own, whose lines are fitted to the box first.
void fitted_message_box(const char* message);

}  // namespace td
