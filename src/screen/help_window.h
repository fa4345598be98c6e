// Help windows: the keys of the screen in front, one line each, over the screen until any
// key is pressed.
#pragma once

#include <initializer_list>

namespace td {

// F1 as read_key gives it (its scan code x 256), and as read_typed_key gives it.
constexpr int key_f1 = 0x3B00;

// F1, or '?' on a screen where nothing is typed.
inline bool is_help_key(int key) {
    return key == key_f1 || key == '?';
}

struct HelpLine {
    const char* keys;  // as the user presses them: "A", "Up Down", "F1 ?"
    const char* what;
};

// Shows the screen's keys in a window and waits for any key; then the cells, the colour
// and the cursor are as they were.
void show_help(const char* title, std::initializer_list<HelpLine> lines);

// A character from the DOS console without echo, as read_typed_char reads it, except that
// F1 comes back as key_f1 rather than being dropped with the other extended keys.
int read_typed_key();

}  // namespace td
