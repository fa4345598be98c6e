/*
 * Shows a scrolling stretch of the loaded sort index as text lines with a cursor, and lets the
 * user move through it, search it by last name or load another order. The cursor and the top line
 * are positions in the index, not player numbers, so they have meaning just for the index now
 * loaded and must be set again after a new one is read. Moves and searches change those two
 * positions and then redraw the list, which first widens the pool if it is narrow. Widening and
 * narrowing share the screen with the roster's column windows and tell them through redraw marks
 * what was blanked.
 */
#include "draft/pool_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "draft/draft_screen.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

PoolListState pool_list_state;
void reset_pool_list_state() {
    pool_list_state = PoolListState{};
}

namespace {

// Must agree with the "%-13.13s" in pool_line_text, which both pads and cuts the name, so that the
// columns after it line up.
constexpr int name_width = 13;
constexpr int line_limit = 38;  // columns 2..39, inside the frame
constexpr int search_limit = 14;

PoolListState& st() {
    return pool_list_state;
}
int first() {
    return sort_index_state.index_first;
}
int last() {
    return sort_index_state.index_last;
}

char ascii_capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A cursor position the index holds; in an empty index there is none.
int within_index(int position) {
    return std::min(position, last());
}

// The pindex of an index position, 0 when it names no player of the pool.
int player_at(int position) {
    const int pindex = index_entry(position);
    return pindex <= pool_size() ? pindex : 0;
}

// "%s %c" of a zero-terminated name and an initial: a NUL initial ends the text.
std::string name_and_initial(std::string_view last_name, uint8_t initial) {
    // "JONES" with the initial 'A' gives "JONES A"; without an initial the blank after the name
    // stays.
    std::string text(last_name);
    text += ' ';
    if (initial != 0) text += static_cast<char>(initial);
    return text;
}

void draw_line(int line) {
    const int position = st().pool_top + line - 1;
    const bool in_index = position >= first() && position <= last();
    std::string text = in_index && player_at(position) != 0
                           ? pool_line_text(player_at(position), sort_index_state.sort_type)
                           : std::string(37, ' ');
    if (text.size() > line_limit) text.resize(line_limit);
    set_cursor(line + 4, 2);
    if (in_index && position == st().pool_cursor)
        set_colour(15, 6);
    else
        set_colour(shell_state.normal_colour, 0);
    screen_printf("%s", text.c_str());
}

// Puts the position on the eleventh line where it can, then pulls the top back so that the last
// page is full. With positions 1 to 100, 50 gives top 40, while 95 gives 85, which is cut to 82.
// An index shorter than a page keeps its first position on top.
void move_to(int position) {
    st().pool_cursor = position;
    st().pool_top = std::max(position - 10, first());
    if (st().pool_top + 18 > last()) st().pool_top = std::max(last() - 18, first());
    draw_pool_list();
}

}  // namespace

// Gives the order in which a player's four entries are printed. Under a position sort the entry
// with that position comes first and the others keep their order: a match in entry 3 gives 3, 1,
// 2, 4. The first column is the one still visible left of the narrow frame's edge, so the position
// sorted by stays in view.
std::array<int, 4> column_order(int pindex, int sort_type) {
    std::array<int, 4> order = {1, 2, 3, 4};
    if (!is_position_sort(sort_type)) return order;
    const PoolEntry& e = pool_entry(pindex);
    int sorted = 0;
    for (int i = 1; i <= position_entries && sorted == 0; ++i)
        if (e.position_code(i) == sort_type) sorted = i;
    // A player without the position sorted by keeps the stored order.
    if (sorted == 0) return order;
    order[0] = sorted;
    size_t next = 1;
    for (int i = 1; i <= position_entries; ++i)
        if (e.position_code(i) != sort_type) order[next++] = i;
    return order;
}

// Builds one line of fixed columns: 13 for the name, then four entries, the grade and the
// V-ratings, each three wide after a blank, 37 in all. An empty entry is printed as three blanks
// to hold its place. Under a specialty sort the entries are specialties and the grade is left
// blank.
std::string pool_line_text(int pindex, int sort_type) {
    const PoolEntry& e = pool_entry(pindex);
    char name[name_width + 1];
    std::snprintf(name, sizeof name, "%-13.13s",
                  name_and_initial(e.last_name(), e.initial()).c_str());

    const bool specialty = is_specialty_sort(sort_type);
    std::string columns[4];
    const std::array<int, 4> order = column_order(pindex, sort_type);
    for (size_t k = 0; k < 4; ++k) {
        const int c = order[k];
        char text[16];
        if (specialty) {
            const int code = e.specialty_code(c);
            if (code)
                std::snprintf(text, sizeof text, "%-2s ", specialty_label(code));
            else
                std::snprintf(text, sizeof text, "   ");
        } else {
            const int code = e.position_code(c);
            if (code)
                std::snprintf(text, sizeof text, "%s%d", position_label(code),
                              e.position_rating(c));
            else
                std::snprintf(text, sizeof text, "   ");
        }
        columns[k] = text;
    }
    // A rating of 0 shows as a blank, and the slash goes too when both are 0: 3 and 0 print "3/ ".
    // Adding to '0' gives a digit for ratings up to 9 and no further.
    const char p = e.v_rating_p() ? static_cast<char>('0' + e.v_rating_p()) : ' ';
    const char r = e.v_rating_r() ? static_cast<char>('0' + e.v_rating_r()) : ' ';
    const char separator = p == ' ' && r == ' ' ? ' ' : '/';
    const char* grade = specialty ? "   " : grade_label(e.receiving_grade());

    char line[96];
    std::snprintf(line, sizeof line, "%s %s %s %s %s %s %c%c%c", name, columns[0].c_str(),
                  columns[1].c_str(), columns[2].c_str(), columns[3].c_str(), grade, p, separator,
                  r);
    return line;
}

// Call this after the index is loaded, since it takes its positions from the new bounds. The
// cursor starts on the tenth line, or on the last entry of a shorter index.
void start_pool_list() {
    st().pool_top = first();
    st().pool_cursor = within_index(first() + 9);
}

void draw_pool_list() {
    // toggle_expand flips the state, so it may be called here only while the pool is narrow;
    // otherwise it would shrink the list about to be drawn.
    if (!st().pool_expanded) toggle_expand();
    for (int line = 1; line <= pool_lines; ++line) draw_line(line);
}

void toggle_expand() {
    if (st().pool_expanded) {
        set_colour(15, 0);
        double_frame(4, 1, 24, 19);
        st().pool_expanded = false;
        raise_window(draft_screen_state.roster_window);
        // The position column blanked beside the wide pool is printed again, and the
        // cursor is left where raising the column windows puts it, as with nothing blanked.
        const int mode = draft_screen_state.column_mode;
        // Column modes 1, 3 and 5 use redraw marks 0, 1 and 2 by integer division; the other modes
        // have no mark to handle.
        bool* mark = mode == 1 || mode == 3 || mode == 5
                         ? &draft_screen_state.redraw[static_cast<size_t>(mode / 2)]
                         : nullptr;
        const bool blanked = mark && *mark;
        // The mark is lifted for a first pass, whose final cursor position is the one to keep, and
        // set again for the second pass, which does the reprinting.
        if (blanked) *mark = false;
        show_columns(mode);
        if (blanked) {
            const int row = cursor_row(), column = cursor_column();
            *mark = true;
            show_columns(mode);
            set_cursor(row, column);
        }
    } else {
        st().pool_expanded = true;
        // Column 19 is the right edge of the narrow frame. Black on black removes it from the
        // middle of the wide lines, where it falls on the blank between the first and second
        // entries.
        set_colour(0, 0);
        set_cursor(5, 19);
        put_column(pool_lines, 186);
        raise_window(st().pool_window);
        // The blackened column also cuts through the cursor's bar, so its one cell on the cursor's
        // row is coloured again.
        set_colour(15, 6);
        set_cursor(5 + (st().pool_cursor - st().pool_top), 19);
        screen_printf(" ");
        // The roster's left position window reaches past the wide pool's frame (columns
        // 41-47): it is blanked beside the pool, and printed again when the pool narrows.
        set_colour(shell_state.normal_colour, 0);
        scroll_rect(4, 41, 24, 47, 0, 0);
        const int mode = draft_screen_state.column_mode;
        if (mode == 1 || mode == 3 || mode == 5)
            draft_screen_state.redraw[static_cast<size_t>(mode / 2)] = true;
        set_colour(15, 0);
        double_frame(4, 1, 24, 40);
    }
}

// Nineteen lines are shown, so the last visible position is the top plus 18. Keys not handled here
// return without a redraw.
void move_pool(int key) {
    PoolListState& s = st();
    switch (key) {
        case key_up:
            if (s.pool_cursor > s.pool_top) {
                --s.pool_cursor;
            } else if (s.pool_cursor > first()) {
                --s.pool_cursor;
                --s.pool_top;
            }
            break;
        case key_down:
            // A short index ends before the nineteenth line.
            if (s.pool_cursor < s.pool_top + 18 && s.pool_cursor < last()) {
                ++s.pool_cursor;
            } else if (s.pool_cursor < last()) {
                ++s.pool_cursor;
                ++s.pool_top;
            }
            break;
        case key_page_down:
            // A page is 18 positions, so the old bottom line becomes the new top one and the
            // cursor keeps its line. When less than a full step remains, the last page is shown
            // with the cursor on its eleventh line: with 100 as the last position, top 60 goes to
            // 78, but top 70 goes to 82 with the cursor on 92.
            if (last() - 18 > s.pool_top) {
                if (s.pool_top + 18 > last() - 18) {
                    s.pool_top = last() - 18;
                    s.pool_cursor = s.pool_top + 10;
                } else {
                    s.pool_top += 18;
                    s.pool_cursor += 18;
                }
            }
            break;
        case key_page_up:
            // With 1 as the first position, top 30 goes back to 12, while top 19 or less goes to
            // the beginning and puts the cursor on the eleventh line.
            if (first() + 18 < s.pool_top) {
                s.pool_top -= 18;
                s.pool_cursor -= 18;
            } else {
                s.pool_top = first();
                s.pool_cursor = within_index(first() + 10);
            }
            break;
        case key_home:
            s.pool_top = first();
            s.pool_cursor = within_index(first() + 10);
            break;
        case key_end:
            // The cursor goes to the eleventh line of the last page, not to the last player,
            // unless the index is too short for that.
            s.pool_top = std::max(last() - 18, first());
            s.pool_cursor = within_index(s.pool_top + 10);
            break;
        default:
            return;
    }
    draw_pool_list();
}

// Reads a name and moves the cursor to the first entry whose whole last name equals it. In the
// alphabetical order a name that is not found leads to a nearby entry instead; in other orders the
// cursor then stays where it was.
void find_player() {
    set_colour(15, 4);
    const int window = open_window(10, 20, 16, 60);
    double_frame(10, 20, 16, 60);
    set_cursor(13, 25);
    screen_printf("FIND - Player Last Name: ");
    std::string text;
    int ch = 0;
    for (;;) {
        // An extended key is dropped whole, so F1 is never text here; ? is typed.
        ch = read_typed_key();
        if (ch == key_f1) {
            show_help("Find keys", {{"Typing", "The last name, or its first letters"},
                                    {"Backspace", "Erase the last character"},
                                    {"Enter", "Find it"},
                                    {"Esc", "Back to the draft screen"},
                                    {"F1", "This help"}});
            continue;
        }
        if (ch == key_enter || ch == key_escape) break;
        if (ch == key_backspace) {
            if (!text.empty()) {
                text.pop_back();
                screen_printf("\b \b");
            }
        } else if (ch >= 32 && ch != 127 && static_cast<int>(text.size()) < search_limit) {
            text += static_cast<char>(ch);
            screen_printf("%c", ch);
        }
    }
    close_window(window);
    if (ch == key_escape) return;

    const bool alphabetical = sort_index_state.sort_type == sort_alphabetical;
    // Names are kept in capitals, and "wilson" is typed for WILSON: both sides are
    // compared in capitals.
    for (char& c : text) c = ascii_capital(c);
    // Compared as unsigned bytes, so that characters from 128 up sort after the letters rather
    // than before them.
    const auto* typed = reinterpret_cast<const uint8_t*>(text.c_str());
    int hit = 0, candidate = 0;
    for (int s = first(); s <= last() && hit == 0; ++s) {
        const PoolEntry& e = pool_entry(index_entry(s));
        // The extra zeroed byte ends a name that fills the whole field.
        char name[last_name_limit + 1] = {};
        std::memcpy(name, e.last_name().data(), e.last_name().size());
        for (char& c : name) c = ascii_capital(c);
        const auto* n = reinterpret_cast<const uint8_t*>(name);
        if (typed[0] == n[0]) {
            if (text == name) {
                hit = s;
            } else {
                // In the alphabetical order the search stops at the first name that sorts after
                // the typed text, so "WIL" can land on WILLIAMS. If the names with that first
                // letter all sort earlier, the first name of a later letter is taken, or the last
                // of these when none follows.
                candidate = s;
                if (alphabetical && compare_name_field(typed, n, last_name_limit) < 0) break;
            }
        } else if (alphabetical && n[0] > typed[0]) {
            candidate = s;
            break;
        }
    }
    if (hit != 0)
        move_to(hit);
    else if (alphabetical && candidate != 0)
        move_to(candidate);
}

// Offers twenty orders in two columns of ten, both on rows 9 to 18, and waits until a letter from
// A to T is typed; Esc does not leave the menu.
void choose_sort_type() {
    set_colour(13, 0);
    const int window = open_window(7, 15, 20, 70);
    double_frame(7, 15, 20, 70);
    set_colour(15, 5);
    set_cursor(7, 33);
    screen_printf("Select New Sort Type");
    set_colour(15, 0);
    for (int i = 1; i <= 20; ++i) {
        if (i <= 10)
            set_cursor(i + 8, 20);
        else
            set_cursor(i - 2, 45);
        screen_printf("%c)  %s", 'A' + i - 1, sort_menu[static_cast<size_t>(i - 1)].text);
    }
    int choice = 0;
    while (choice == 0) {
        const int key = upper_key(read_typed_key());
        if (is_help_key(key))
            show_help("Sort menu keys",
                      {{"A - T", "Show the pool in that order"}, {"F1 ?", "This help"}});
        if (key >= 'A' && key <= 'T') choice = key - 'A' + 1;
    }
    close_window(window);
    // The new index must be loaded before the list is started, because the top and cursor are
    // computed from its bounds; the old positions would point at other players.
    sort_index_state.sort_type = sort_menu[static_cast<size_t>(choice - 1)].sort_type;
    load_sort_index(sort_index_state.sort_type);
    start_pool_list();
    draw_pool_list();
}

}  // namespace td
