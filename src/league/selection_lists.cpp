/*
 * Runs the four titled lists through one key loop, run_selection, which knows a level only by its
 * ListLevel: the index it moves, the number of places, how to draw them and how to tell whether
 * one is in use. The index lies in league_state, so the draw and taken functions see each move
 * without being handed it. Each select function resets its own index and no other, so the levels
 * above must be chosen first.
 */
#include "league/selection_lists.h"

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "league/list_screens.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/video.h"

namespace td {

namespace {

struct ListLevel {
    int* index;
    int places;
    void (*draw)(int display);
    bool (*taken)();  // whether the highlighted place may be confirmed when it must exist
    // True for leagues alone: the other lists are still on the screen when Enter returns.
    bool clear_on_accept;
};

int run_selection(const ListLevel& level, int must_exist, const char* title) {
    *level.index = 0;
    // The draw functions do not clear the screen, so this happens once, before the title, and
    // later redraws need not print the title again.
    clear_screen();
    set_colour(11, 0);
    centre_text(8, title);
    level.draw(1);
    // Up adds places - 1 instead of subtracting, which keeps the remainder from going negative:
    // with six places, 0 goes to (0 + 6 - 1) % 6 = 5.
    for (;;) {
        const int key = read_key();
        if (key == key_up) {
            *level.index = (*level.index + level.places - 1) % level.places;
        } else if (key == key_down) {
            *level.index = (*level.index + 1) % level.places;
        } else if (key >= '1' && key < '1' + level.places) {
            *level.index = key - '1';
        } else if (key == key_escape) {
            clear_screen();
            return selection_escaped;
        } else if (key == key_enter) {
            // A refused Enter leaves the highlight where it is and waits for the next key.
            if (must_exist == 1 && !level.taken()) continue;
            if (level.clear_on_accept) clear_screen();
            return selection_confirmed;
        } else {
            if (is_help_key(key))
                show_help("Selection keys", {{"Up Down", "Move the highlight"},
                                             {"Digits", "Choose a place by its number"},
                                             {"Enter", "Take the highlighted place"},
                                             {"Esc", "Back"},
                                             {"F1 ?", "This help"}});
            continue;
        }
        level.draw(1);
    }
}

bool league_taken() {
    return current_league_entry().exists();
}
bool conference_taken() {
    return current_conference_entry().exists();
}
bool division_taken() {
    return current_division_entry().exists();
}
// A reference outside the tslots is no team: the list shows such a place empty.
bool place_taken() {
    return valid_tslot(current_division_entry().place(league_state.current_place).tslot());
}

}  // namespace

int select_league(int must_exist, const char* title) {
    return run_selection(
        {&league_state.current_league, league_count, draw_league_list, league_taken, true},
        must_exist, title);
}

int select_conference(int must_exist, const char* title) {
    return run_selection({&league_state.current_conference, conferences_per_league,
                          draw_conference_list, conference_taken, false},
                         must_exist, title);
}

int select_division(int must_exist, const char* title) {
    return run_selection({&league_state.current_division, divisions_per_conference,
                          draw_division_list, division_taken, false},
                         must_exist, title);
}

int select_team_place(int must_exist, const char* title) {
    return run_selection(
        {&league_state.current_place, places_per_division, draw_team_list, place_taken, false},
        must_exist, title);
}

}  // namespace td
