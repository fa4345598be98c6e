/*
 * Shows two rosters side by side, lets the user mark players on both, and hands the marked places
 * to make_trade. TradeView holds the whole state of the screen: the teams as loaded, the marks,
 * and a cursor and scroll position for each side. The key loop in trade_with passes each key to a
 * function that changes the view first and then redraws the lines affected, since the drawing code
 * takes its colours from the view. The current team record decides who the first team is. A
 * refused trade leaves the loop running with the marks still set.
 */
#include "rosters/trade_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "disk/player_record.h"
#include "disk/team_file.h"
#include "draft/league_draft.h"
#include "league/team_picker.h"
#include "rosters/trade.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"

namespace td {

namespace {

// The layout is tight: the left side fills columns 1 to 39, the divider 40 and the right side 41
// to 79. A change of width means changing the columns too.
constexpr int side_width = 39;
constexpr int side_columns[2] = {1, 41};
constexpr int divider_column = 40;
constexpr int first_line_row = 3;
constexpr int roster_lines = 18;  // rows 3..20
constexpr int after_row = 21;     // the count after the trade, then three rows by position
// A count takes 6 characters, so six of them fill 36 of the 39 columns.
constexpr int counts_per_row = 6;
constexpr int key_left = 0x4B00;
constexpr int key_right = 0x4D00;
constexpr int key_tab = 9;

// Places run from 1 and the marks are stored at place - 1. For each side the cursor stays within
// top and top + 17, which the functions that redraw single lines rely on. Marks are set on filled
// places alone.
struct TradeView {
    std::array<TradeTeam, 2> teams;
    std::array<std::array<bool, roster_places>, 2> marked{};
    std::array<int, 2> cursor = {1, 1};  // a roster place
    std::array<int, 2> top = {1, 1};     // the place on the first line
    int side = 0;                        // the side the cursor is on

    // The places come out in ascending order, whatever order they were marked in.
    std::vector<int> leaving(int s) const {
        std::vector<int> places;
        for (int p = 1; p <= roster_places; ++p)
            if (marked[static_cast<size_t>(s)][static_cast<size_t>(p - 1)]) places.push_back(p);
        return places;
    }
};

void print_padded(int row, int column, std::string text) {
    // Cuts as well as pads: a long line can't run over the divider, and a short one wipes what was
    // there before.
    text.resize(side_width, ' ');
    set_cursor(row, column);
    screen_printf("%s", text.c_str());
}

std::string positions_text(const PlayerRecord& r) {
    std::string text;
    // The count comes from the player's record, so it is held to the entries a record has before
    // it is used as the loop's limit.
    const int count = std::clamp(r.position_count(), 0, position_entries);
    for (int i = 1; i <= count; ++i) {
        char entry[16];
        // A label of QB with a rating of 7 gives "QB7".
        std::snprintf(entry, sizeof entry, "%s%d", position_label(r.position_code(i)),
                      r.position_rating(i));
        if (!text.empty()) text += ' ';
        text += entry;
    }
    return text;
}

void draw_line(const TradeView& view, int s, int place) {
    const int line = place - view.top[static_cast<size_t>(s)];
    if (line < 0 || line >= roster_lines) return;
    const TradeTeam& team = view.teams[static_cast<size_t>(s)];
    const bool marked = view.marked[static_cast<size_t>(s)][static_cast<size_t>(place - 1)];
    char text[96];
    if (team.team.roster_player(place) != 0) {
        const PlayerRecord& r = team.records[static_cast<size_t>(place - 1)];
        // The name is padded and cut to 16 characters so that the positions start in the side's
        // column 22, under their heading.
        std::snprintf(text, sizeof text, "%2d %c%-16.16s %s", place, marked ? '*' : ' ',
                      trade_player_name(r).c_str(), positions_text(r).c_str());
    } else {
        std::snprintf(text, sizeof text, "%2d", place);
    }
    // The cursor's colour wins over the mark's; on a marked player under the cursor, the asterisk
    // still shows the mark.
    if (s == view.side && place == view.cursor[static_cast<size_t>(s)])
        set_colour(15, 6);
    else if (marked)
        set_colour(11, 0);
    else
        set_colour(shell_state.normal_colour, 0);
    print_padded(first_line_row + line, side_columns[s], text);
}

void draw_side(const TradeView& view, int s) {
    const int top = view.top[static_cast<size_t>(s)];
    // draw_line does not check that a place exists, so top must leave room for a full window.
    // move_cursor sees to that: its highest top is 44 - 18 + 1 = 27, and the last line is then
    // place 44.
    for (int place = top; place < top + roster_lines; ++place) draw_line(view, s, place);
}

// The roster count after the trade and its count by position, by the rule of the draft's
// count window.
void draw_after(const TradeView& view) {
    for (int s = 0; s < 2; ++s) {
        const int other = 1 - s;
        // The two sides swap roles here: what leaves one is what arrives at the other.
        const std::vector<PlayerRecord> players =
            players_after(view.teams[static_cast<size_t>(s)], view.leaving(s),
                          view.teams[static_cast<size_t>(other)], view.leaving(other));
        const int count = static_cast<int>(players.size());
        char text[64];
        std::snprintf(text, sizeof text, "After the trade: %d players", count);
        // Too many players changes the colour but does not stop the user; make_trade does the
        // refusing.
        set_colour(count > roster_places ? 12 : 11, 0);
        print_padded(after_row, side_columns[s], text);
        const std::vector<PositionCount> counts = count_positions(players);
        set_colour(shell_state.normal_colour, 0);
        for (int row = 0; row < 3; ++row) {
            std::string line;
            // The rows take counts 0 to 5, 6 to 11 and 12 to 17. The min ends a row early when the
            // list is shorter, and the padding clears the rest.
            for (int k = row * counts_per_row;
                 k < std::min((row + 1) * counts_per_row, static_cast<int>(counts.size())); ++k) {
                const PositionCount& c = counts[static_cast<size_t>(k)];
                std::string label = c.label;
                label.resize(2);  // WR/EB shows as WR
                std::snprintf(text, sizeof text, "%-2s%3d ", label.c_str(), c.count);
                line += text;
            }
            print_padded(after_row + 1 + row, side_columns[s], line);
        }
    }
}

void draw_screen(const TradeView& view) {
    clear_screen();
    for (int s = 0; s < 2; ++s) {
        const std::string heading = trade_team_heading(view.teams[static_cast<size_t>(s)].team);
        set_colour(13, 0);
        // "1991 Boise Bats" has 15 characters, so it starts (39 - 15) / 2 = 12 columns in, at
        // column 13 or 53. The max keeps a heading wider than the side at its first column.
        set_cursor(
            1, side_columns[s] + std::max(side_width - static_cast<int>(heading.size()), 0) / 2);
        // The 39 is side_width written into the format, and must change with it.
        screen_printf("%.39s", heading.c_str());
        set_colour(0, 3);
        print_padded(2, side_columns[s], " #  Name             Positions");
        draw_side(view, s);
    }
    set_colour(15, 0);
    // Runs down to row 24, the last row of position counts.
    for (int row = 2; row <= 24; ++row) {
        set_cursor(row, divider_column);
        screen_printf("%c", 186);
    }
    draw_after(view);
    prompt_line(15, 1, 25, 1);
    const char bar = static_cast<char>(186);
    screen_printf(" [Space] Mark %c [Tab] Other team %c [Y] Make the trade %c [Esc] Back ", bar,
                  bar, bar);
}

// Moves the cursor of the side, scrolling its lines to keep it shown.
void move_cursor(TradeView& view, int place) {
    const size_t s = static_cast<size_t>(view.side);
    const int old_top = view.top[s];
    const int old = view.cursor[s];
    // The clamp lets callers pass any place, such as the cursor less a page, without checking the
    // ends.
    view.cursor[s] = std::clamp(place, 1, roster_places);
    int& top = view.top[s];
    if (view.cursor[s] < top) top = view.cursor[s];
    // Scrolls just far enough: with top at 1, moving to place 19 makes top 2 and puts the cursor
    // on the last line.
    if (view.cursor[s] >= top + roster_lines) top = view.cursor[s] - roster_lines + 1;
    // A scroll changes what all the lines show, so the side is drawn again. Otherwise two lines
    // do, and the old one loses its highlight because the cursor has already moved.
    if (top != old_top) {
        draw_side(view, view.side);
    } else {
        draw_line(view, view.side, old);
        draw_line(view, view.side, view.cursor[s]);
    }
}

void switch_side(TradeView& view) {
    // The side changes before the drawing, as draw_line highlights the cursor of the active side
    // alone. The side left behind keeps its cursor place for the next switch.
    view.side = 1 - view.side;
    draw_line(view, 1 - view.side, view.cursor[static_cast<size_t>(1 - view.side)]);
    draw_line(view, view.side, view.cursor[static_cast<size_t>(view.side)]);
}

void toggle_mark(TradeView& view) {
    const size_t s = static_cast<size_t>(view.side);
    const int place = view.cursor[s];
    // An empty place can't be marked, so leaving() lists places that hold a player.
    if (view.teams[s].team.roster_player(place) == 0) return;
    bool& mark = view.marked[s][static_cast<size_t>(place - 1)];
    mark = !mark;
    draw_line(view, view.side, place);
    // A mark on one side changes the count on both, so both are worked out again.
    draw_after(view);
}

// The keys are listed by hand, so a change to the switch in trade_with needs one here too.
void show_trade_help() {
    show_help("Trade screen keys", {{"Up Down", "Move the cursor one place"},
                                    {"PgUp PgDn", "Move the cursor by a page"},
                                    {"Home End", "The first or the last place"},
                                    {"Tab", "The other team (Left and Right too)"},
                                    {"Space", "Mark or unmark the player to trade"},
                                    {"Y", "Make the trade: the marked players change teams"},
                                    {"Esc", "Back to the draft screen, nothing traded"},
                                    {"F1 ?", "This help"}});
}

}  // namespace

// Returns true once a trade has been made, and false when it is refused at the start or the user
// leaves with Esc.
bool trade_with(int other_tslot) {
    TradeView view;
    const int first = current_team().tslot();
    view.teams[0] = load_trade_team(first);
    view.teams[1] = load_trade_team(other_tslot);
    // A trade that can never be made is refused before the screen shows.
    if (!view.teams[0].whole || !view.teams[1].whole || first == other_tslot) {
        TradeResult refused;
        // Picking the same team wins over a missing record. The name is taken from the current
        // record, because view.teams[0] may not be whole.
        refused.refusal = first == other_tslot ? TradeRefusal::same_team : TradeRefusal::no_record;
        refused.team = trade_team_name(current_team());
        fitted_message_box(trade_refusal_text(refused).c_str());
        return false;
    }
    draw_screen(view);
    for (;;) {
        const int key = upper_key(read_key());
        // Read again for each key, since Tab changes which side's cursor counts.
        const int cursor = view.cursor[static_cast<size_t>(view.side)];
        switch (key) {
            case key_up:
                move_cursor(view, cursor - 1);
                break;
            case key_down:
                move_cursor(view, cursor + 1);
                break;
            case key_page_up:
                move_cursor(view, cursor - roster_lines);
                break;
            case key_page_down:
                move_cursor(view, cursor + roster_lines);
                break;
            case key_home:
                move_cursor(view, 1);
                break;
            case key_end:
                move_cursor(view, roster_places);
                break;
            // With two sides, Left and Right both mean the other one, whichever side is active.
            case key_tab:
            case key_left:
            case key_right:
                switch_side(view);
                break;
            case ' ':
                toggle_mark(view);
                break;
            case 'Y': {
                // Passes roster places, not players; make_trade reads both teams again and looks
                // the players up itself.
                const TradeResult result =
                    make_trade({{first, view.leaving(0)}, {other_tslot, view.leaving(1)}});
                std::string text = trade_refusal_text(result);
                if (result.refusal == TradeRefusal::none && result.vacancies)
                    text += "\n CAUTION: some UNITS now have VACANT spots ";
                fitted_message_box(text.c_str());
                // After a refusal the loop goes on, so the user can change the marks and press Y
                // again.
                if (result.refusal == TradeRefusal::none) return true;
                break;
            }
            case key_escape:
                return false;
            case key_f1:
            case '?':
                show_trade_help();
                break;
            default:
                break;
        }
    }
}

void trade_screen() {
    // Taken before the picker runs, so the list opens at the team in hand. Choosing that same team
    // is refused in trade_with.
    const int first = current_team().tslot();
    start_picker_at(first);
    const int other = pick_team();
    // A result below 1 means no team was picked. The return value isn't needed, as the screen is
    // cleared either way.
    if (other >= 1) trade_with(other);
    clear_screen();
}

}  // namespace td
