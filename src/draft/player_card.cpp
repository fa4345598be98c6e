#include "draft/player_card.h"

#include <algorithm>
#include <string>

#include "disk/disk_files.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "draft/league_draft.h"
#include "draft/player_stats.h"
#include "draft/pool_list.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

PlayerCardState player_card_state;
void reset_player_card_state() {
    player_card_state = PlayerCardState{};
}

namespace {

PlayerCardState& st() {
    return player_card_state;
}

// The player chosen for the mode; 0 when there is none to show.
int choose_player(int mode) {
    int pindex = 0;
    if (mode == 1) {
        pindex = index_entry(pool_list_state.pool_cursor);
    } else {
        set_colour(15, 4);
        const int window = open_window(1, 1, 5, 18);
        double_frame(1, 1, 5, 18);
        set_cursor(3, 3);
        screen_printf("Show Plyr #: ");
        const int n = read_place_number();
        close_window(window);
        if (n >= 1 && n <= roster_places) pindex = current_team().roster_player(n);
    }
    // An index entry or roster word that names no player of the pool has no card.
    return pindex >= 1 && pindex <= pool_size() ? pindex : 0;
}

int card_pindex = 0;  // the player on show, for the row of his teams

void card_help() {
    show_help("Player card keys", {{"T", "Toggle between the ratings and the statistics"},
                                   {"Esc", "Back to the draft screen"},
                                   {"F1 ?", "This help"}});
}

// Waits for T, t or Esc and returns it. The character read has no echo; an extended key
// is dropped whole, so that its scan code is never taken for a letter.
int read_page_key() {
    for (;;) {
        const int ch = read_typed_key();
        if (is_help_key(ch)) card_help();
        if (ch == 'T' || ch == 't' || ch == key_escape) return ch;
    }
}

void ratings_page_and_teams() {
    ratings_page();
    draw_owner_row(card_pindex);
}

// Opens the card's window, draws the page and waits; true when the card is to end.
bool show_page(void (*page)()) {
    set_colour(15, 0);
    const int window = open_window(1, 1, 25, 80);
    page();
    const int key = read_page_key();
    close_window(window);
    return key == key_escape;
}

std::string name_text(const PlayerRecord& r) {
    // The names end at a NUL inside their length, as the C strings they are shown as.
    return std::string(r.first_name()).c_str() + std::string(" ") +
           std::string(r.last_name()).c_str();
}

void print_at(int row, int column, const std::string& text) {
    set_cursor(row, column);
    screen_printf("%s", text.c_str());
}

}  // namespace

std::vector<std::string> card_positions(const PlayerRecord& r) {
    std::vector<std::string> texts;
    // A damaged count must not run past the record's four entries.
    const int positions = std::min(r.position_count(), position_entries);
    for (int i = 1; i <= positions; ++i)
        texts.push_back(position_label(r.position_code(i)) + std::to_string(r.position_rating(i)));
    return texts;
}

std::vector<std::string> card_specialties(const PlayerRecord& r) {
    std::vector<std::string> texts;
    const int specialties = std::min(r.specialty_count(), specialty_entries);
    for (int i = 1; i <= specialties; ++i) {
        const int code = r.specialty_code(i);
        std::string text = specialty_label(code);
        // The T and O groups say whether the player returns punts or kickoffs.
        if (code >= 6 && code <= specialty_code_count) {
            if (r.specialty_value(i) == 1) text += "-P";
            if (r.specialty_value(i) == 2) text += "-K";
        }
        texts.push_back(text);
    }
    return texts;
}

void load_card(int pindex) {
    read_player(pindex, st().player);
    DiskFile file = open_disk_file("RPKCOL", Access::read);
    for (int row = 0; row < rpkcol_rows; ++row) {
        RpkcolRecord& record = st().rows[static_cast<size_t>(row)];
        record = RpkcolRecord{};
        const size_t got =
            file.read_record(st().player.rpkcol_ref(row), record.bytes.data(), RpkcolRecord::size);
        st().row_held[static_cast<size_t>(row)] = got == RpkcolRecord::size;
    }
}

void ratings_page() {
    const PlayerRecord& r = st().player;
    set_colour(15, 0);
    set_cursor(3, 38);
    screen_printf("%d", r.display_number());
    set_colour(15, 1);
    centre_text(4, name_text(r).c_str());

    set_colour(10, 0);
    print_at(7, 1, "POSITIONS:");
    print_at(7, 40, "SPECIALTIES:");
    print_at(9, 1, "RECEIVING:");
    print_at(9, 40, "V-RATINGS (P/R):");
    print_at(11, 1, "INJURY:");

    set_colour(shell_state.normal_colour, 0);
    set_cursor(7, 15);
    for (const std::string& text : card_positions(r)) screen_printf("%s ", text.c_str());
    set_cursor(7, 54);
    for (const std::string& text : card_specialties(r)) screen_printf("%s ", text.c_str());
    set_cursor(9, 15);
    screen_printf("%s", grade_label(r.receiving_grade()));
    set_cursor(9, 60);
    screen_printf("%d/%d", r.v_rating_p(), r.v_rating_r());
    set_cursor(11, 15);
    screen_printf("%d", r.injury());

    set_colour(15, 5);
    print_at(13, 1, "RUN :");
    print_at(16, 1, "PASS:");
    print_at(19, 1, "KICK:");
    set_colour(12, 0);
    for (int k = 0; k < rpkcol_rows; ++k) {
        if (!st().row_held[static_cast<size_t>(k)]) continue;
        const RpkcolRecord& row = st().rows[static_cast<size_t>(k)];
        for (int half = 0; half < 2; ++half) {
            set_cursor(13 + 3 * k + half, 10);
            for (int i = 1; i <= RpkcolRecord::values_per_line; ++i)
                screen_printf("%2d ", row.value(half * RpkcolRecord::values_per_line + i));
        }
    }

    prompt_line(15, 1, 25, 1);
    screen_printf("[T]oggle to show player stats  [ESC] to draft screen ");
}

void player_card(int mode) {
    const int pindex = choose_player(mode);
    if (pindex == 0) return;
    load_card(pindex);
    card_pindex = pindex;
    for (;;) {
        if (show_page(ratings_page_and_teams)) return;
        if (show_page(stats_page)) return;
    }
}

}  // namespace td
