/*
 * Keyboard input and framed messages for text screens. The two line editors share one loop, which
 * edits a buffer already holding the starting text and echoes keys as they come; names end up in
 * the shared prompt state, numbers are parsed from a local buffer and returned. The message boxes
 * set a colour, open a window, frame it, print, wait for a key and close it again. Messages that
 * may be too wide go through the word wrapper first.
 */
#include "screen/prompts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/help_window.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

PromptState prompt_state;
void reset_prompt_state() {
    prompt_state = PromptState{};
}

namespace {

constexpr int backspace = 8;
constexpr int enter = 13;

// The common loop of the two line editors over a buffer that already holds the
// starting text. Returns the final length.
int edit_line(char* buffer, int length, int limit, bool (*accept)(int)) {
    for (;;) {
        const int ch = read_typed_key();
        if (ch == key_f1) {
            // The help window puts back cells, colour and cursor, so typing goes on where it
            // stopped.
            show_help("Line editor keys", {{"Typing", "Adds a character the field takes"},
                                           {"Backspace", "Erases the last character"},
                                           {"Enter", "Takes the line as it stands"},
                                           {"F1", "This help"}});
            continue;
        }
        if (ch == enter) break;
        if (ch == backspace) {
            if (length > 0) {
                // Steps back, overwrites the character with a blank and steps back again. The
                // starting text is not printed here, so it must already stand on the screen with
                // the cursor right after it.
                screen_printf("%c %c", backspace, backspace);
                --length;
            }
        } else if (accept(ch) && length < limit) {
            screen_printf("%c", ch);
            buffer[length++] = static_cast<char>(ch);
        }
    }
    // The terminator needs one byte beyond the longest text, so the buffer must be larger than
    // both the limit and the starting length.
    buffer[length] = '\0';
    return length;
}

bool digit_ok(int ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

int read_typed_char() {
    for (;;) {
        const int ch = read_char();
        if (ch != 0) return ch;
        // Up, for instance, gives 0 and then 72, which would otherwise pass for 'H'.
        read_char();
    }
}

void mode_banner() {
    static const char* const banners[] = {
        nullptr,         " Create Leagues ", " Draft Players ", " Set up Units ",
        " Dupe League ", " Dupe Team ",      " Merge Team ",    " Season ",
    };
    set_colour(4, 7);
    const int mode = shell_state.screen_mode;
    // Mode 0 has a null entry in the table, so the range check must stay ahead of the lookup.
    if (mode >= 1 && mode <= 7) centre_text(1, banners[mode]);
}

void centre_text(int row, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    // Eight characters start at column 36 and end at 43. Columns count from 1, so a text must stay
    // under 80 characters.
    set_cursor(row, 40 - length / 2);
    screen_printf("%s", text);
}

void prompt_line(int foreground, int background, int row, int column) {
    clear_rows(25, 25);
    set_colour(foreground, background);
    set_cursor(row, column);
}

bool name_char_ok(int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_' || ch == '\'' || ch == ' ' || ch == '#';
}

bool path_char_ok(int ch) {
    return name_char_ok(ch) || ch == '\\' || ch == ':';
}

void edit_name(const char* start, int limit) {
    // The buffer holds the longest limit; a larger one could not be stored anywhere.
    limit = std::clamp(limit, 0, edit_buffer_size - 1);
    // This buffer is shared: the next name edited overwrites the result, so keep a copy if it is
    // needed longer.
    char* buffer = prompt_state.edit_buffer.data();
    const int length = static_cast<int>(strnlen(start ? start : "", static_cast<size_t>(limit)));
    std::memcpy(buffer, start ? start : "", static_cast<size_t>(length));
    edit_line(buffer, length, limit, name_char_ok);
}

int edit_number(int start, int limit) {
    // Room for any "%d" of an int; typed digits stay within the limit.
    char buffer[16];
    // Nine digits give at most 999999999, which fits an int.
    limit = std::clamp(limit, 0, 9);
    int length = std::snprintf(buffer, sizeof buffer, "%d", start);
    length = std::clamp(length, 0, static_cast<int>(sizeof buffer) - 1);
    edit_line(buffer, length, std::max(limit, 0), digit_ok);
    // A field erased to nothing gives 0.
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

void hit_space_box(const char* message) {
    // The colour comes first because a window takes the current one when it opens; the frame
    // follows, since opening clears the area.
    set_colour(15, 4);
    const int text_window = open_window(5, 20, 12, 65);
    double_frame(5, 20, 12, 65);
    window_print(text_window, message);
    set_colour(15, 9);
    const int key_window = open_window(22, 45, 24, 80);
    double_frame(22, 45, 24, 80);
    window_print(key_window, " - hit space bar to continue -");
    // An extended key whose scan code happens to be 32 is not the space bar.
    while (read_typed_char() != ' ') {
    }
    close_window(key_window);
    close_window(text_window);
}

void message_box(const char* message) {
    set_colour(15, 1);
    const int window = open_window(10, 10, 16, 70);
    double_frame(10, 10, 16, 70);
    window_print(window, message);
    read_char();
    set_colour(15, 0);
    close_window(window);
}

std::string fit_words(std::string_view text, int width) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view rest = text.substr(start, end - start);
        size_t lead = 0;  // a continuation line starts with a blank
        // At width 1 a continuation line would have no room after its leading blank and the loop
        // would never advance, so such widths leave lines whole.
        while (width > 1 && lead + rest.size() > static_cast<size_t>(width)) {
            const size_t room = static_cast<size_t>(width) - lead;
            // The line ends before the last blank that leaves it no wider than the room.
            size_t cut = rest.rfind(' ', room);
            // With no usable blank the word is cut: "abcdefghij" at width 4 gives "abcd", " efg",
            // " hij".
            if (cut == std::string_view::npos || cut == 0) cut = room;
            std::string_view after = rest.substr(cut);
            // The line break replaces this one blank; further blanks stay in the text.
            if (!after.empty() && after.front() == ' ') after.remove_prefix(1);
            if (after.find_first_not_of(' ') == std::string_view::npos) {
                rest = rest.substr(0, cut);  // only blanks were left over
                break;
            }
            out.append(lead, ' ');
            out.append(rest.substr(0, cut));
            out += '\n';
            rest = after;
            lead = 1;
        }
        out.append(lead, ' ');
        out.append(rest);
        // The last line gets no line feed, while one that ends the text is kept, followed by an
        // empty line.
        if (end == text.size()) return out;
        out += '\n';
        start = end + 1;
    }
}

void fitted_message_box(const char* message) {
    // The temporary string lives until message_box returns, so its pointer stays valid throughout.
    message_box(fit_words(message, message_box_width).c_str());
}

}  // namespace td
