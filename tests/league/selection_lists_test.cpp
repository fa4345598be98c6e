/*
 * Calls the four selection lists directly, without the editor around them, and checks the return
 * value, the chosen index, the keys used and the screen. One table describes the lists, and the
 * tests loop over it to put the same keys to each of them. A first run loads a prepared disk into
 * memory; the lists then work on that state and leave the choice in league_state. Enter returns 0
 * and Esc returns 27.
 */
#include "league/selection_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// One row of the test table. index is a pointer to member, so league_state.*list.index reaches the
// 0-based choice that belongs to this list.
struct List {
    const char* name;
    int (*select)(int must_exist, const char* title);
    int LeagueState::*index;
    int last;   // the last place, 0-based
    char over;  // the first digit past the list
};

const List lists[] = {
    {"league", select_league, &LeagueState::current_league, 5, '7'},
    {"conference", select_conference, &LeagueState::current_conference, 1, '3'},
    {"division", select_division, &LeagueState::current_division, 3, '5'},
    {"team place", select_team_place, &LeagueState::current_place, 7, '9'},
};

// League 1, its conference 1 and division 1, and one team: the first place of every
// list is taken and the second is empty.
void first_places_taken(Session& s) {
    DiskBuilder b;
    b.league(1, "Only League")
        .conference(1, 1, "Only Conference")
        .division(1, 1, 1, "Only Division");
    b.team(1, 1, 1, "Tulsa", "Twisters");
    b.write(s);
    // The lists work on the table their caller loaded.
    EXPECT_EQ(s.run([] {
                   // This run must come before a list is called: the loaded table and names stay
                   // in memory for the runs that follow.
                   load_league_table();
                   load_team_name_cache();
               }).outcome,
              Outcome::returned);
}

int run_list(Session& s, const List& list, int must_exist, const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) s.keys({k});
    // -1 is neither 0 for Enter nor 27 for Esc, so a list that did not return cannot be taken for
    // one that did.
    int result = -1;
    const RunResult r = s.run([&] { result = list.select(must_exist, "Pick One"); });
    EXPECT_EQ(r.outcome, Outcome::returned) << list.name;
    return result;
}

TEST(SelectionLists, MustExistRefusesEnterOnAnEmptyPlace) {
    for (const List& list : lists) {
        for (int must_exist : {1, 0}) {
            Session s;
            first_places_taken(s);
            league_state.*list.index = 3;  // each list starts from its first place
            // With must_exist 1 the Enter on the empty second place is refused, Up goes back and
            // the last Enter takes index 0. With 0 the first Enter already takes index 1, and Up
            // and Enter stay unused, hence 2 keys left.
            EXPECT_EQ(run_list(s, list, must_exist, {Down, Enter, Up, Enter}), 0) << list.name;
            EXPECT_EQ(league_state.*list.index, must_exist ? 0 : 1)
                << list.name << " " << must_exist;
            EXPECT_EQ(s.keys_left(), must_exist ? 0u : 2u) << list.name;
        }
    }
}

TEST(SelectionLists, ArrowsWrapAndDigitsChoose) {
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        int index;  // -1 for the list's last place
    };
    for (const List& list : lists) {
        // The conference list has last = 1, so its last digit is '2' and the first one past it is
        // '3'.
        const Keystroke last_digit = char_key(static_cast<uint8_t>('1' + list.last));
        const Case cases[] = {
            {"up from the first", {Up}, -1},
            {"down from the last", {Up, Down}, 0},
            {"last digit", {last_digit}, -1},
            {"a digit past the list",
             {Down, char_key(static_cast<uint8_t>(list.over)), char_key('0')},
             1},
        };
        for (const Case& c : cases) {
            Session s;
            first_places_taken(s);
            std::vector<Keystroke> keys = c.keys;
            keys.push_back(Enter);
            // must_exist is 0 here because just the first place is taken; otherwise Enter would be
            // refused on the last place and the second.
            EXPECT_EQ(run_list(s, list, 0, keys), 0) << list.name << ": " << c.what;
            EXPECT_EQ(league_state.*list.index, c.index < 0 ? list.last : c.index)
                << list.name << ": " << c.what;
        }
    }
}

TEST(SelectionLists, TitleAboveTheListAndWhatIsLeftOnTheScreen) {
    for (const List& list : lists) {
        Session s;
        first_places_taken(s);
        // The list ignores a space, so the keys run out while the list is still on the screen.
        s.keys({" "});
        ASSERT_EQ(s.run([&] { list.select(1, "Select An Existing League"); }).outcome,
                  Outcome::script_ended);
        EXPECT_EQ(s.text(8, 28, 25), "Select An Existing League") << list.name;
        EXPECT_TRUE(s.colours(8, 28, 25, 11, 0)) << list.name;
        EXPECT_EQ(s.text(8, 27, 1), " ");

        // Esc clears the screen; Enter clears it only after the league list.
        EXPECT_EQ(run_list(s, list, 1, {Esc}), 27) << list.name;
        EXPECT_EQ(s.row_text(8), std::string(80, ' ')) << list.name;
        EXPECT_EQ(run_list(s, list, 1, {Enter}), 0) << list.name;
        // Row 8 held the title, so a blank row means that the list cleared the screen when it
        // returned.
        const bool cleared = s.row_text(8) == std::string(80, ' ');
        EXPECT_EQ(cleared, list.select == select_league) << list.name;
    }
}

}  // namespace
}  // namespace td::test
