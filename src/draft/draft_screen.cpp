#include "draft/draft_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/locators.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/league_draft.h"
#include "draft/player_card.h"
#include "draft/pool_list.h"
#include "league/team_picker.h"
#include "platform/dos.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

DraftScreenState draft_screen_state;
void (*draft_trade_screen)() = nullptr;
void reset_draft_screen_state() {
    draft_screen_state = DraftScreenState{};
}

namespace {

enum class Mode { none, add, remove };

constexpr int column_line_width = 11;  // the width of a column window

DraftScreenState& st() {
    return draft_screen_state;
}

int& column_window(int mode, int which) {
    return st().column_windows[static_cast<size_t>(mode - 1 + which)];
}
bool& redraw_mark(int mode) {
    return st().redraw[static_cast<size_t>(mode / 2)];
}

// Where a roster place's line starts, in the left or right half.
int place_row(int p) {
    return p <= 22 ? p + 2 : p - 20;
}
int place_column(int p, int left, int right) {
    return p <= 22 ? left : right;
}

// The last name by its length byte, a blank and the initial ("%s %c": a NUL initial
// ends the text).
std::string roster_name(const PlayerRecord& r) {
    std::string text(r.last_name());
    text += ' ';
    if (r.initial() != 0) text += static_cast<char>(r.initial());
    return text;
}

std::string position_text(const PlayerRecord& r, int i) {
    if (r.position_count() < i) return "   ";
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", position_label(r.position_code(i)),
                  r.position_rating(i));
    return text;
}

std::string specialty_text(const PlayerRecord& r, int i) {
    if (r.specialty_count() < i) return "  ";
    char text[8];
    std::snprintf(text, sizeof text, "%-2s", specialty_label(r.specialty_code(i)));
    return text;
}

std::string column_line(const PlayerRecord& r, int mode) {
    char line[64];
    if (mode == 5)
        std::snprintf(line, sizeof line, "%s %s %s %s", specialty_text(r, 1).c_str(),
                      specialty_text(r, 2).c_str(), specialty_text(r, 3).c_str(),
                      specialty_text(r, 4).c_str());
    else
        std::snprintf(line, sizeof line, "%s %s %-3s", position_text(r, mode).c_str(),
                      position_text(r, mode + 1).c_str(), grade_label(r.receiving_grade()));
    std::string text = line;
    // A rating out of the one-digit range must not run past the window.
    if (text.size() > column_line_width) text.resize(column_line_width);
    return text;
}

void close_if_open(int& handle) {
    if (handle != -1) close_window(handle);
    handle = -1;
}

void close_roster_windows() {
    close_if_open(st().roster_window);
    for (int& handle : st().column_windows) close_if_open(handle);
}

void key_bar() {
    prompt_line(15, 1, 25, 1);
    const char bar = static_cast<char>(186);
    screen_printf(
        " [A]dd %c [R]emove %c [S]ort %c [D]isplay %c [F]ind %c e[X]am %c [T]oggle %c "
        "[E]xpand ",
        bar, bar, bar, bar, bar, bar, bar);
}

// The header, the roster, and the pool list collapsed beside it; the pool keeps its
// index and cursor.
void build_screen() {
    draft_header();
    roster_list();
    show_columns(1);
    set_colour(15, 0);
    pool_list_state.pool_window = open_window(4, 19, 24, 40);
    draw_pool_list();
    toggle_expand();
    key_bar();
}

void set_all_redraw_marks() {
    st().redraw.fill(true);
}

void print_at_place(int p, const std::string& text) {
    set_colour(10, 0);
    set_cursor(place_row(p), place_column(p, 23, 53));
    screen_printf("%s", text.c_str());
}

void add_player() {
    const int pindex = index_entry(pool_list_state.pool_cursor);
    // An index entry that names no player of the pool must never reach a roster.
    if (pindex < 1 || pindex > pool_size()) return;
    // A player stands on a roster once; another team may still have him (duplicated
    // teams share their players).
    for (int place = 1; place <= roster_places; ++place) {
        if (current_team().roster_player(place) != pindex) continue;
        fitted_message_box(format_message(" Already on this roster: place %d ", place));
        return;
    }
    // Two teams of one league with one player is a slip more often than a choice: while the
    // league's owners are shown, ask.
    const bool owners_shown = league_draft_state.marks || league_draft_state.free_agents;
    if (const auto holder = owners_shown ? same_league_holder(pindex) : std::nullopt) {
        const PoolEntry& entry = pool_entry(pindex);
        std::string name(entry.last_name());
        if (entry.initial() != 0) name += std::string(" ") + static_cast<char>(entry.initial());
        if (!ask_yes_no(format_message(" %s is on %s (place %d) in this league. Add him here "
                                       "too? Y/N ",
                                       name.c_str(), holder->team.c_str(), holder->place)))
            return;
    }
    const int p = add_to_roster(pindex);
    if (p == 0) return;
    if (pool_list_state.pool_expanded) toggle_expand();
    print_at_place(p, roster_name(roster_record(p)));
    set_all_redraw_marks();
    show_columns(st().column_mode);
}

// The window in which Remove and Move ask for a roster place; the caller closes it.
int place_prompt(const char* prompt) {
    set_colour(7, 9);
    const int window = open_window(1, 1, 3, 19);
    double_frame(1, 1, 3, 19);
    set_cursor(2, 3);
    set_colour(7, 1);
    screen_printf("%s", prompt);
    return window;
}

void remove_player() {
    const int window = place_prompt("Remove P#: ");
    const int n = read_place_number();
    TeamRecord& team = current_team();
    if (n >= 1 && n <= roster_places && team.roster_player(n) != 0) {
        if (pool_list_state.pool_expanded) toggle_expand();
        place_map(n) = 0;
        team.set_roster_player(n, 0);
        team.set_roster_count(team.roster_count() - 1);
        roster_record(n) = PlayerRecord{};
        print_at_place(n, std::string(14, ' '));
        set_all_redraw_marks();
        show_columns(st().column_mode);
    }
    close_window(window);
}

// Recomputes the team's locator summaries; when LOCATORS had to be rebuilt first, its
// count has been printed over the screen, which is then drawn again.
void redo_locators_on_screen() {
    const bool present = dos::find_file(disk_file_name("LOCATORS")).has_value();
    redo_locators();
    if (present) return;
    close_roster_windows();
    close_if_open(pool_list_state.pool_window);
    clear_screen();
    build_screen();
}

// Sorts or compacts the batch of the mode; the unit slots follow their players.
void finish_batch(Mode mode) {
    if (mode == Mode::add) {
        sort_roster();
    } else if (mode == Mode::remove) {
        compact_roster();
        remap_unit_slots();
    }
}

// The add prints a name whole, so the thirteenth letter of a long one on the right-hand
// column reaches column 65, which no window covers and the roster list does not print:
// its letters there go, each cell keeping its colour.
void clear_beside_right_names() {
    constexpr int rows = 22;  // rows 3-24
    uint8_t cells[2 * rows];
    copy_block(3, 65, 24, 65, cells, 0);
    for (int i = 0; i < rows; ++i) cells[2 * i] = ' ';
    copy_block(3, 65, 24, 65, cells, 1);
}

// What a batch did to the roster, for the log: the players who joined and who left the team
// since TEAMS last held it.
std::string settle_words() {
    const TeamRecord& now = current_team();
    TeamRecord old;
    open_disk_file("TEAMS", Access::read)
        .read_record(now.tslot(), old.bytes.data(), team_record_size);
    auto holds = [](const TeamRecord& team, int pindex) {
        for (int p = 1; p <= roster_places; ++p)
            if (team.roster_player(p) == pindex) return true;
        return false;
    };
    std::string added, removed;
    for (int p = 1; p <= roster_places; ++p) {
        const int in = now.roster_player(p), out = old.roster_player(p);
        if (in > 0 && !holds(old, in)) {
            PlayerRecord player;
            read_player(in, player);
            std::string name(player.last_name());
            if (player.initial() != 0)
                name += std::string(" ") + static_cast<char>(player.initial());
            added +=
                format_message("%s%s (player %d)", added.empty() ? "" : ", ", name.c_str(), in);
        }
        if (out > 0 && !holds(now, out))
            removed += format_message("%s(player %d)", removed.empty() ? "" : ", ", out);
    }
    std::string words = "settled " + std::string(now.city()) + " " + std::string(now.nickname());
    if (!added.empty()) words += ": added " + added;
    if (!removed.empty()) words += (added.empty() ? ": removed " : "; removed ") + removed;
    return words;
}

// Saves the team as a batch left it, its locator summaries recomputed when `recompute`.
// The roster is saved under a journal: LOCATORS, when it has to be made first, and TEAMS
// change together or not at all. A team that TEAMS holds as it is writes nothing and begins
// no journal, so that looking at a team (on a write-protected disk, too) changes nothing.
void save_drafted_team(bool recompute) {
    const bool makes_locators =
        recompute && !dos::find_file(disk_file_name("LOCATORS")).has_value();
    if (!makes_locators) {
        if (recompute) redo_locators_on_screen();
        if (team_saved()) return;
    }
    Journal journal("draft settle");
    journal.keeps("TEAMS").says(settle_words());
    journal.begin();
    if (makes_locators) redo_locators_on_screen();
    save_team();
    journal.commit();
}

void settle(Mode mode) {
    finish_batch(mode);
    save_drafted_team(true);
    load_team(current_team().tslot());
    load_roster();
    close_roster_windows();
    roster_list();
    clear_beside_right_names();
    show_columns(1);
    // The roster windows opened over a wide pool: it narrows beside them, with its frame.
    if (pool_list_state.pool_expanded) toggle_expand();
    reset_place_map();
    refresh_owners();
}

// The pool lines again after the free agents changed: the whole list when it is
// expanded; when collapsed, only the name columns that show beside the roster.
void redraw_pool_view() {
    if (pool_list_state.pool_expanded) {
        draw_pool_list();
        return;
    }
    constexpr int collapsed_width = 17;  // columns 2..18
    for (int line = 1; line <= pool_lines; ++line) {
        const int position = pool_list_state.pool_top + line - 1;
        const bool in_index =
            position >= sort_index_state.index_first && position <= sort_index_state.index_last;
        const int pindex = in_index ? index_entry(position) : 0;
        std::string text = pindex >= 1 && pindex <= pool_size()
                               ? pool_line_text(pindex, sort_index_state.sort_type)
                               : std::string();
        text.resize(collapsed_width, ' ');
        set_cursor(line + 4, 2);
        if (in_index && position == pool_list_state.pool_cursor)
            set_colour(15, 6);
        else
            set_colour(shell_state.normal_colour, 0);
        screen_printf("%s", text.c_str());
    }
}

// After an add or a removal: a player who joined the roster leaves the free agents, and
// one removed comes back to them.
void roster_changed() {
    if (!league_draft_state.free_agents) return;
    refilter_pool();
    redraw_pool_view();
}

// The draft screen again after a screen that took the whole of it.
void rebuild_screen() {
    clear_screen();
    refresh_owners();
    refilter_pool();
    build_screen();
    draw_league_marks();
}

// Gives the whole screen to another one (the team picker, the trade screen).
void hand_over_screen() {
    close_roster_windows();
    close_if_open(pool_list_state.pool_window);
    clear_screen();
}

void move_key(Mode& mode) {
    if (mode != Mode::none) settle(mode);
    mode = Mode::none;
    const int window = place_prompt("Move P#: ");
    const int n = read_place_number();
    close_window(window);
    if (n < 1 || n > roster_places || current_team().roster_player(n) == 0) return;

    hand_over_screen();
    start_picker_at(current_team().tslot());
    const int target = pick_team();
    rebuild_screen();
    const MoveResult result = move_player(n, target, [](const MoveResult& move) {
        return ask_yes_no(format_message(" Move %s from %s to %s? Y/N ", move.player.c_str(),
                                         move.from.c_str(), move.to.c_str()));
    });
    if (result.refusal == MoveRefusal::none) {
        hand_over_screen();
        rebuild_screen();
    }
    const char* player = result.player.c_str();
    switch (result.refusal) {
        case MoveRefusal::none:
            message_box(format_message(" %s moved\n from %s\n to %s ", player, result.from.c_str(),
                                       result.to.c_str()));
            break;
        case MoveRefusal::same_team:
            message_box(format_message(" %s is on %s already ", player, result.from.c_str()));
            break;
        case MoveRefusal::full:
            message_box(format_message(" %s is full: no place for %s ", result.to.c_str(), player));
            break;
        case MoveRefusal::has_him:
            message_box(format_message(" %s already has %s ", result.to.c_str(), player));
            break;
        case MoveRefusal::no_record:
            message_box(format_message(" That team has no record in TEAMS: %s stays ", player));
            break;
        case MoveRefusal::no_player:
        case MoveRefusal::no_team:
        case MoveRefusal::declined:
            break;
    }
}

void trade_key(Mode& mode) {
    if (!draft_trade_screen || refuse_change({"TEAMS"})) return;
    if (mode != Mode::none) settle(mode);
    mode = Mode::none;
    hand_over_screen();
    draft_trade_screen();
    // The trade loaded the current team again from TEAMS.
    rebuild_screen();
}

void leave(Mode mode) {
    finish_batch(mode);
    save_drafted_team(mode != Mode::none);
    if (roster_state.vacancy_caution) message_box(" CAUTION: some UNITS now have VACANT spots ");
    clear_screen();
    close_roster_windows();
    close_if_open(pool_list_state.pool_window);
}

}  // namespace

void draft_header(const char* unit_name) {
    const TeamRecord& team = current_team();
    set_colour(13, 0);
    char text[64];
    const std::string city(team.city()), nickname(team.nickname());
    const int length =
        std::snprintf(text, sizeof text, "%d %s %s", team.year(), city.c_str(), nickname.c_str());
    set_cursor(1, 20 + (80 - 20) / 2 - length / 2);
    screen_printf("%s", text);
    if (unit_name) {
        set_cursor(4, 1);
        screen_printf("%s", unit_name);
    }
    set_colour(0, 3);
    set_cursor(2, 20);
    screen_printf("#  Name         Position Rec");
    set_cursor(2, 50);
    screen_printf("#  Name         Position Rec");
}

void roster_list() {
    set_colour(10, 0);
    st().roster_window = open_window(3, 20, 24, 40);
    for (int p = 1; p <= roster_places; ++p) {
        set_cursor(place_row(p), place_column(p, 20, 50));
        const std::string name =
            current_team().roster_player(p) != 0 ? roster_name(roster_record(p)) : "";
        screen_printf("%2d %-12.12s", p, name.c_str());
    }
}

void show_columns(int mode) {
    set_colour(12, 0);
    bool fresh = false;
    if (column_window(mode, 0) == -1) {
        column_window(mode, 0) = open_window(3, 37, 24, 47);
        column_window(mode, 1) = open_window(3, 66, 24, 80);
        fresh = true;
    } else {
        raise_window(column_window(mode, 0));
        raise_window(column_window(mode, 1));
    }
    if (fresh || redraw_mark(mode)) {
        for (int p = 1; p <= roster_places; ++p) {
            set_cursor(place_row(p), place_column(p, 37, 67));
            screen_printf("%s", column_line(roster_record(p), mode).c_str());
        }
        redraw_mark(mode) = false;
    }
    st().column_mode = mode;
}

int read_place_number() {
    int value = 0;
    int digits = 0;
    while (digits < 3) {
        const int ch = read_char_echo();
        if (ch == 0) {
            // An extended key is dropped whole; F1 shows what the prompt takes.
            if (read_char() == key_f1 / 256)
                show_help("Place number keys", {{"0 - 9", "The roster place: up to three digits"},
                                                {"Enter", "Take the number (none: nothing)"},
                                                {"F1", "This help"}});
            continue;
        }
        if (ch == key_enter) break;
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
            ++digits;
        }
    }
    return value;
}

void draft_screen() {
    reset_place_map();
    roster_state.vacancy_caution = false;
    draw_league_marks();  // a choice made the last time the screen was open
    Mode mode = Mode::none;
    for (;;) {
        const int key = upper_key(read_key());
        // A roster that could not be saved is not changed: refused before a place is typed.
        switch (key) {
            case 'A':
                if (refuse_change({"TEAMS"})) break;
                if (mode == Mode::remove) settle(mode);
                mode = Mode::add;
                add_player();
                roster_changed();
                break;
            case 'R':
                if (refuse_change({"TEAMS"})) break;
                if (mode == Mode::add) settle(mode);
                mode = Mode::remove;
                remove_player();
                roster_changed();
                break;
            case 'S':
                choose_sort_type();
                pool_index_loaded();
                if (league_draft_state.free_agents) draw_pool_list();
                break;
            case 'F':
                find_player();
                break;
            case 'T':
                show_columns(st().column_mode == 1 ? 3 : st().column_mode == 3 ? 5 : 1);
                break;
            case 'E':
                toggle_expand();
                break;
            case key_up:
            case key_down:
            case key_page_up:
            case key_page_down:
            case key_home:
            case key_end:
                move_pool(key);
                break;
            case key_escape:
                leave(mode);
                return;
            case 'D':
                player_card(1);
                break;
            case 'X':
                player_card(2);
                break;
            case 'O':
                toggle_marks();
                break;
            case 'V':
                toggle_free_agents();
                break;
            case 'P':
                show_position_counts();
                break;
            case 'M':
                if (refuse_change({"TEAMS"})) break;
                move_key(mode);
                break;
            case 'L':
                toggle_league_scope();
                break;
            case 'W':
                trade_key(mode);
                break;
            case key_f1:
            case '?':
                show_draft_help();
                break;
            default:
                break;
        }
        draw_league_marks();
    }
}

int pick_and_load_team() {
    const int tslot = pick_team();
    if (tslot < 1) return tslot;
    // A record TEAMS does not hold starts empty in its own tslot, so that nothing of the
    // team worked on before can be saved under this one.
    current_team() = TeamRecord{};
    current_team().set_tslot(tslot);
    load_team(tslot);
    count_roster_places();
    load_roster();
    return tslot;
}

void draft_players() {
    shell_state.screen_mode = 2;
    if (pick_and_load_team() < 1) return;
    load_pool();
    load_sort_index(sort_alphabetical);
    sort_index_state.sort_type = sort_alphabetical;
    refresh_owners();
    pool_index_loaded();
    start_pool_list();
    build_screen();
    draft_screen();
}

}  // namespace td
