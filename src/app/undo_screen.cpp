/*
 * Takes back the disk's last change from the main menu, in two steps: a plan that tells what would
 * be undone or why it cannot be, then the undo itself once the user has typed Y. Afterwards the
 * state held from the disk is reset, and the menu, still open, waits for its next key.
 */
#include "app/undo_screen.h"

#include <string>

#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "disk/undo_history.h"
#include "draft/draft_screen.h"
#include "draft/league_draft.h"
#include "draft/pool_list.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

namespace {

// The words of a change, at most three lines of the window.
std::string shown_words(const std::string& words) {
    constexpr size_t most = 3 * 52;
    // The dots count towards the limit of 156: a text of 200 characters keeps its first 153.
    return words.size() <= most ? words : words.substr(0, most - 3) + "...";
}

bool confirm_undo(const std::string& words) {
    set_colour(15, 1);
    const int window = open_window(4, 10, 11, 70);
    double_frame(4, 10, 11, 70);
    // Inside the frame are rows 5 to 10, six in all: the question, up to three rows of words, an
    // empty row and Y/N.
    window_print(window,
                 (" Undo the last change?\n" + fit_words(" " + shown_words(words), 56) + "\n\n Y/N")
                     .c_str());
    int answer;
    do {
        answer = upper_key(read_typed_key());
        // A help key is neither Y nor N, so the loop asks again once the help has been shown.
        if (is_help_key(answer))
            show_help("Undo keys", {{"Y", "Yes: put the disk back as it was before it"},
                                    {"N", "No: leave the disk as it is"},
                                    {"F1 ?", "This help"}});
    } while (answer != 'Y' && answer != 'N');
    close_window(window);
    return answer == 'Y';
}

// What the program holds of the disk is read again after an undo changed it.
void forget_disk_contents() {
    reset_league_state();
    reset_team_slot_state();
    reset_team_file_state();
    reset_roster_state();
    reset_sort_index_state();
    reset_locator_state();
    reset_pool_list_state();
    reset_draft_screen_state();
    reset_league_draft_state();
}

}  // namespace

void undo_from_menu() {
    const UndoOutcome plan = plan_undo();
    if (!plan.possible) {
        fitted_message_box((" Nothing was undone: " + plan.refusal + " ").c_str());
        return;
    }
    if (!confirm_undo(plan.words)) return;
    // The undo reports its own outcome, which can be a refusal even though the plan was possible,
    // so the message below is made from it and not from the plan.
    const UndoOutcome done = undo_last_change();
    // Done after a refusal too, so that nothing held from before the attempt is relied on.
    forget_disk_contents();
    fitted_message_box((done.possible ? " Undone: " + shown_words(done.words) + " "
                                      : " Nothing was undone: " + done.refusal + " ")
                           .c_str());
}

}  // namespace td
