/*
 * Draws the lists of leagues, conferences, divisions and teams, each with the place held in
 * league_state highlighted. Every draw function paints its whole list from the league table in
 * memory, so callers set the indexes and change the table first and then draw. Display 1 is for
 * choosing only: it leaves out the prompt with the create, rename and drop commands.
 */
#include "league/list_screens.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

namespace {

// Lists show the terminated text, but never read past the name field, whose width is
// the name limit and its terminator. An entry that does not exist shows blank.
std::string list_name(const NamedEntry& entry, int field_width) {
    if (!entry.exists()) return {};
    // The text starts after the entry's first three bytes. strnlen stops at the terminator or at
    // the end of the field: a 25-byte field without a terminator gives 25 characters and nothing
    // from beyond it.
    const char* field = reinterpret_cast<const char*>(entry.bytes() + 3);
    return std::string(field, strnlen(field, static_cast<size_t>(field_width)));
}

// Headings copy the name by its length byte.
void heading(int row, const NamedEntry& entry, int foreground, int background) {
    set_colour(foreground, background);
    centre_text(row, std::string(entry.name()).c_str());
}

// One numbered place: "k)  " and the name padded with blanks to 25 columns.
void list_line(int row, int number, const std::string& name, bool highlighted) {
    // Only the name gets the coloured bar; the number keeps background 0. Cutting and padding to
    // 25 columns keeps the bar one width and wipes a longer name drawn there before.
    const int normal = shell_state.normal_colour;
    set_cursor(row, 26);
    set_colour(highlighted ? 14 : normal, 0);
    screen_printf("%d)  ", number);
    if (highlighted) set_colour(15, 6);
    screen_printf("%-25.25s", name.c_str());
}

// last_digit is a character, not a number: '2' for conferences and '4' for divisions. It has to
// agree with the digits run_list accepts at that level.
void list_prompt(const char* level, char last_digit) {
    prompt_line(15, 1, 25, 1);
    screen_printf("[C]reate [R]ename [D]rop %s [1-%c,%c %c] to select [ENTER] to proceed ", level,
                  last_digit, arrow_up, arrow_down);
}

}  // namespace

void draw_league_list(int display) {
    mode_banner();
    set_colour(1, 0);
    double_frame(10, 20, 21, 60);
    set_colour(14, 1);
    set_cursor(10, 35);
    screen_printf(" LEAGUES ");
    set_colour(11, 1);
    set_cursor(12, 38);
    screen_printf("%d", read_disk_number());
    for (int l = 0; l < league_count; ++l)
        list_line(14 + l, l + 1, list_name(league_entry(l), league_name_limit + 1),
                  l == league_state.current_league);
    // Here display 1 still shows a prompt, without the commands; the other three lists then write
    // none.
    if (display == 1) {
        prompt_line(15, 4, 25, 20);
        screen_printf("[1-6,%c%c] to select [ENTER] to proceed ", arrow_up, arrow_down);
    } else {
        prompt_line(15, 4, 25, 6);
        screen_printf("[C]reate [R]ename [D]rop league [1-6,%c%c] to select [ENTER] to proceed ",
                      arrow_up, arrow_down);
    }
}

void draw_conference_list(int display) {
    const int l = league_state.current_league;
    mode_banner();
    heading(2, league_entry(l), 14, 2);
    set_colour(11, 0);
    double_frame(10, 20, 16, 60);
    set_colour(15, 3);
    set_cursor(10, 34);
    screen_printf(" CONFERENCES ");
    for (int c = 0; c < conferences_per_league; ++c)
        list_line(12 + c, c + 1, list_name(conference_entry(l, c), conference_name_limit + 1),
                  c == league_state.current_conference);
    if (display != 1) list_prompt("conference", '2');
}

void draw_division_list(int display) {
    const int l = league_state.current_league;
    const int c = league_state.current_conference;
    mode_banner();
    heading(2, league_entry(l), 14, 2);
    heading(3, conference_entry(l, c), 14, 5);
    set_colour(10, 0);
    double_frame(10, 20, 18, 60);
    set_colour(15, 2);
    set_cursor(10, 34);
    screen_printf(" DIVISIONS ");
    for (int d = 0; d < divisions_per_conference; ++d)
        list_line(12 + d, d + 1, list_name(division_entry(l, c, d), division_name_limit + 1),
                  d == league_state.current_division);
    if (display != 1) list_prompt("division", '4');
}

void draw_team_list(int display) {
    const int normal = shell_state.normal_colour;
    mode_banner();
    // The headings and the places below follow the current league, conference and division, so all
    // three indexes must be set before drawing.
    heading(2, current_league_entry(), 14, 2);
    heading(3, current_conference_entry(), 14, 5);
    heading(4, current_division_entry(), 14, 4);
    set_colour(4, 0);
    double_frame(10, 14, 21, 66);
    set_colour(15, 4);
    set_cursor(10, 38);
    screen_printf(" TEAMS ");
    const Division division = current_division_entry();
    for (int p = 0; p < places_per_division; ++p) {
        const TeamPlace place = division.place(p);
        char line[64] = "";
        // An empty place leaves the line blank, and the 40 blanks printed for it wipe a team shown
        // there before.
        if (place.tslot() != 0) {
            const TeamNameEntry& team = team_name(place.tslot());
            std::snprintf(line, sizeof line, "%4d %-26s %2d %2d %2d", team.year(),
                          team.display_name(24).c_str(), place.won(), place.lost(), place.tied());
        }
        const bool highlighted = p == league_state.current_place;
        set_cursor(12 + p, 16);
        set_colour(highlighted ? 14 : normal, 0);
        screen_printf("%d)  ", p + 1);
        if (highlighted) set_colour(15, 6);
        screen_printf("%-40.40s", line);
    }
    if (display != 1) {
        clear_rows(24, 25);
        set_colour(15, 1);
        set_cursor(24, 10);
        screen_printf(" [C]reate [R]ename [D]rop teams [W]on [L]ost [T]ied [Y]ear ");
        set_cursor(25, 10);
        screen_printf("  [1-8,%c %c] to select [ENTER] to menu [ESC] to divisions ", arrow_up,
                      arrow_down);
    }
}

}  // namespace td
