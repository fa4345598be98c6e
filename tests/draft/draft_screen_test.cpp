/*
 * Plays scripted keys against the draft screen and checks what it shows, what it holds in memory
 * and what it writes to TEAMS. A Session provides the files, the key queue and the screen, and
 * DraftDisk fills the files with a team and its players before the run. The files and at least the
 * first keys must be in place before the run, since the run ends either when the function returns
 * or when the keys give out while it still waits. That outcome tells the two apart: script_ended
 * leaves the screen open for inspection, returned means the player got out. Adds and removals stay
 * in the current team until they are settled, so tests read the file for settled results and
 * current_team() for unsettled ones.
 */
#include "draft/draft_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/pool_list.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

// The keys that pick the team go into the queue ahead of the test's own, because draft_players()
// reads them first. With an empty list the run stops at the freshly drawn screen and ends as
// script_ended.
RunResult open_draft(Session& s, std::initializer_list<KeyItem> keys) {
    push(s, pick_first_team());
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
}

// Reads the file, not memory. Places count from 1 and take two bytes each: place 1 is at 424 + 2 =
// 426, and place 44 at 512 fills the last two bytes of the 514-byte record.
int saved_roster_word(const Session& s, int tslot, int place) {
    return le16_at(s.file("TEAMS"), team_record_at(tslot) + 424 + 2 * static_cast<size_t>(place));
}
// Gives the first byte of a two-byte entry, which holds a roster place or 0 for vacant. Entries
// lie in rows of 13, 26 bytes a row, from byte 44; arguments 11 and 13 give 44 + 260 + 24 = 328.
int saved_unit_place(const Session& s, int tslot, int slot, int unit) {
    return s.file("TEAMS").at(team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1) +
                              2 * static_cast<size_t>(unit - 1));
}

// Names on the roster list: "%2d %-12s" at columns 20 and 50.
std::string roster_line(const Session& s, int place) {
    // Each column holds 22 places from screen row 3 on: place 22 is on row 24, and place 23 starts
    // the second column on row 3.
    return place <= 22 ? s.text(place + 2, 20, 15) : s.text(place - 20, 50, 15);
}

TEST(DraftScreen, OpensWithHeaderRosterColumnsPoolAndKeyBar) {
    Session s;
    DraftDisk disk(s, {2, 4, 5});
    ASSERT_EQ(open_draft(s, {}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(1, 43, 15), "1991 Boise Bats");
    EXPECT_TRUE(s.colours(1, 43, 15, 13, 0));
    EXPECT_EQ(s.text(2, 20, 28), "#  Name         Position Rec");
    EXPECT_EQ(s.text(2, 50, 28), "#  Name         Position Rec");
    EXPECT_TRUE(s.colours(2, 50, 28, 0, 3));
    EXPECT_EQ(roster_line(s, 1), " 1 ADAMS H     ");
    EXPECT_EQ(roster_line(s, 3), " 3 CLARK C     ");
    EXPECT_EQ(roster_line(s, 4), " 4             ");
    EXPECT_EQ(roster_line(s, 44), "44             ");
    EXPECT_TRUE(s.colours(3, 20, 15, 10, 0));
    // The first column mode: position entries 1 and 2 and the grade.
    EXPECT_EQ(s.text(3, 37, 11), "TE2 QB2 A  ");
    EXPECT_TRUE(s.colours(3, 37, 11, 12, 0));
    // Row 6 is place 4, the first empty one, so its columns must be blank.
    EXPECT_EQ(s.text(6, 37, 11), std::string(11, ' '));
    // The pool collapsed to its name column, the tenth line highlighted.
    EXPECT_EQ(s.text(5, 2, 17), "ADAMS H       TE2");
    // The list starts on row 5, so the tenth entry is on row 5 + 9 = 14.
    EXPECT_EQ(s.text(14, 2, 13), "GREEN X      ");
    EXPECT_TRUE(s.colours(14, 2, 17, 15, 6));
    EXPECT_EQ(s.text(4, 19, 1), "\xBB");
    EXPECT_EQ(s.text(24, 1, 1), "\xC8");
    EXPECT_FALSE(pool_list_state.pool_expanded);
    EXPECT_EQ(
        s.row_text(25).substr(0, 79),
        " [A]dd \xBA [R]emove \xBA [S]ort \xBA [D]isplay \xBA [F]ind \xBA e[X]am \xBA [T]oggle "
        "\xBA [E]xpand ");
    EXPECT_TRUE(s.colours(25, 1, 79, 15, 1));
}

TEST(DraftScreen, AddingThreeThenRemoveModeSortsSavesAndRedrawsFromDisk) {
    // GREEN (the tenth entry), FOSTER and BROWN go to places 4, 5 and 6.
    {
        // This session stops short of the settling key to look at the unsettled state. The one
        // below plays the same keys and then R, which sorts, saves and redraws.
        Session look;
        DraftDisk look_disk(look, {2, 4, 5});
        ASSERT_EQ(open_draft(look, {"a", Up, "A", Up, Up, Up, Up, Up, Up, "A"}).outcome,
                  Outcome::script_ended);
        EXPECT_EQ(look.text(6, 23, 7), "GREEN X");
        EXPECT_EQ(look.text(8, 23, 7), "BROWN A");
        EXPECT_EQ(look.text(8, 37, 11), "ML6 SS2 B  ") << "the columns follow at once";
        EXPECT_EQ(saved_roster_word(look, look_disk.tslot, 4), 0)
            << "nothing is saved before settling";
    }
    Session s;
    DraftDisk disk(s, {2, 4, 5});  // ADAMS, BAKER, CLARK
    std::vector<uint8_t> teams = s.file("TEAMS");
    // A unit entry stores a roster place, not a player number, so sorting has to rewrite it. CLARK
    // is player 5 on place 3; once BROWN sorts in ahead of him he is on place 4, and the entry
    // must follow. ADAMS stays on place 1.
    teams[team_record_at(disk.tslot) + 44] = 3;               // unit 1, slot 1: CLARK
    teams[team_record_at(disk.tslot) + 44 + 26 * 2 + 2] = 1;  // unit 2, slot 3: ADAMS
    s.write_file("TEAMS", teams);

    ASSERT_EQ(open_draft(s, {"a", Up, "A", Up, Up, Up, Up, Up, Up, "A", "R"}).outcome,
              Outcome::script_ended);
    const std::vector<int> sorted = {2, 4, 27, 5, 23, 8};  // ADAMS BAKER BROWN CLARK FOSTER GREEN
    for (size_t p = 0; p < sorted.size(); ++p)
        EXPECT_EQ(saved_roster_word(s, disk.tslot, static_cast<int>(p) + 1), sorted[p]) << p;
    const std::vector<uint8_t> teams_after = s.file("TEAMS");
    // Copies out the team's 514 bytes so that the offsets below count from the start of the
    // record; byte 33 is the roster count.
    const std::vector<uint8_t> record(teams_after.begin() + team_record_at(disk.tslot),
                                      teams_after.begin() + team_record_at(disk.tslot) + 514);
    EXPECT_EQ(record[33], 6);
    EXPECT_EQ(saved_unit_place(s, disk.tslot, 1, 1), 4) << "CLARK moved to place 4";
    EXPECT_EQ(saved_unit_place(s, disk.tslot, 3, 2), 1);
    // Locator category 0 values of the six: 1 + 3 + 1 + 4 + 2 + 2.
    EXPECT_EQ(record[330 + 1], 13);
    EXPECT_EQ(record[330], 1);
    // BROWN was drawn on place 6 and GREEN on place 4 when added, so these lines show that the
    // list was redrawn in sorted order.
    EXPECT_EQ(roster_line(s, 3), " 3 BROWN A     ");
    EXPECT_EQ(roster_line(s, 6), " 6 GREEN X     ");
    EXPECT_EQ(s.text(2, 3, 11), "Remove P#: ");
    EXPECT_TRUE(s.colours(2, 3, 11, 7, 1));
}

TEST(DraftScreen, APlayerAlreadyOnThisRosterIsRefusedButAnotherTeamsMayBeAdded) {
    // Nine steps up from the tenth line end on the first, ADAMS.
    const std::vector<Keystroke> to_adams(9, Up);  // from GREEN, the tenth line
    // Ties the text to its exact row and column and to the colours of the whole 59-column line, so
    // a message drawn elsewhere fails.
    auto message_shown = [](const Session& s, const std::string& text) {
        const auto at = s.find(text);
        return at.first == 11 && at.second == 11 && s.colours(11, 11, 59, 15, 1);
    };
    {
        // ADAMS stands on place 1.
        Session s;
        DraftDisk disk(s, {2, 4, 5});
        push(s, pick_first_team());
        push(s, to_adams);
        s.keys({"A"});
        // No key follows the add, so the run ends while the message is still waiting for one.
        EXPECT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended);
        EXPECT_TRUE(message_shown(s, " Already on this roster: place 1 ")) << s.screen_dump();
        EXPECT_EQ(current_team().roster_count(), 3);
        EXPECT_EQ(current_team().roster_player(4), 0);
    }
    {
        // Added in this batch, not yet settled: refused all the same, and the screen goes on.
        Session s;
        DraftDisk disk(s, {2, 4, 5});
        // The second add hits GREEN again, the space closes the refusal, and Esc settles and
        // leaves. Place 5 staying 0 and a count of 4 show that he went in once.
        ASSERT_EQ(open_draft(s, {"A", "a", " ", Esc}).outcome, Outcome::returned);
        const std::vector<int> saved = {2, 4, 5, 8, 0};  // ADAMS BAKER CLARK GREEN
        for (size_t p = 0; p < saved.size(); ++p)
            EXPECT_EQ(saved_roster_word(s, disk.tslot, static_cast<int>(p) + 1), saved[p]) << p;
        EXPECT_EQ(s.file("TEAMS").at(team_record_at(disk.tslot) + 33), 4);
    }
    {
        // GREEN on the roster of another team (a duplicated one shares its players).
        Session s;
        DraftDisk disk(s, {2, 4, 5});
        std::vector<uint8_t> teams = s.file("TEAMS");
        // Builds a record for the next team slot by hand: byte 32 is its slot number, byte 33 its
        // count, and byte 426 the low byte of place 1, here GREEN.
        std::vector<uint8_t> other(514, 0);
        other[32] = static_cast<uint8_t>(disk.tslot + 1);
        other[33] = 1;
        other[426] = 8;
        // Brings the file to exactly the offset where the next slot begins, so the inserted record
        // lands there.
        teams.resize(team_record_at(disk.tslot + 1));
        teams.insert(teams.end(), other.begin(), other.end());
        s.write_file("TEAMS", teams);
        ASSERT_EQ(open_draft(s, {"A", Esc}).outcome, Outcome::returned);
        EXPECT_EQ(saved_roster_word(s, disk.tslot, 4), 8);
        // find() gives row 0 for text that is not on the screen.
        EXPECT_EQ(s.find("Already on this roster").first, 0);
    }
}

TEST(DraftScreen, RemovingPlaceFiveOfTenMovesAndVacatesUnitSlotsWithOneCaution) {
    const std::vector<int> ten = {2, 4, 27, 28, 5, 22, 29, 7, 23, 8};
    // Returns just the slot number: the DraftDisk ends with the lambda, while the files it wrote
    // stay in the Session.
    auto disk_with_units = [&](Session& s) {
        DraftDisk disk(s, ten);
        std::vector<uint8_t> teams = s.file("TEAMS");
        auto slot = [&](int k, int u) -> uint8_t& {
            return teams[team_record_at(disk.tslot) + 44 + 26 * static_cast<size_t>(k - 1) +
                         2 * static_cast<size_t>(u - 1)];
        };
        // With place 5 removed, later places move down by one: 7 becomes 6 and 10 becomes 9, while
        // both entries for 5 become 0. The 0x77 sits in the second byte of one of those and must
        // outlive the vacating.
        slot(1, 1) = 7;
        slot(2, 1) = 5;
        slot(11, 3) = 10;
        slot(11, 13) = 5;
        (&slot(11, 13))[1] = 0x77;
        s.write_file("TEAMS", teams);
        return disk.tslot;
    };
    Session s;
    const int tslot = disk_with_units(s);
    // Esc settles the removal and brings up the caution, which waits for a key that the script
    // lacks. The file is already saved by then.
    ASSERT_EQ(open_draft(s, {"R", "5", Enter, Esc}).outcome, Outcome::script_ended);
    EXPECT_NE(s.find(" CAUTION: some UNITS now have VACANT spots ").first, 0) << s.screen_dump();
    const std::vector<int> nine = {2, 4, 27, 28, 22, 29, 7, 23, 8};
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(saved_roster_word(s, tslot, p), p <= 9 ? nine[static_cast<size_t>(p - 1)] : 0);
    EXPECT_EQ(s.file("TEAMS").at(team_record_at(tslot) + 33), 9);
    EXPECT_EQ(saved_unit_place(s, tslot, 1, 1), 6);
    EXPECT_EQ(saved_unit_place(s, tslot, 2, 1), 0);
    EXPECT_EQ(saved_unit_place(s, tslot, 11, 3), 9);
    EXPECT_EQ(saved_unit_place(s, tslot, 11, 13), 0);
    EXPECT_EQ(s.file("TEAMS").at(team_record_at(tslot) + 44 + 26 * 10 + 24 + 1), 0x77);

    // One key closes the caution and the screen: it is shown once.
    Session t;
    disk_with_units(t);
    // The extra space is the only key after Esc, so a second caution would leave the run waiting
    // and give script_ended.
    EXPECT_EQ(open_draft(t, {"R", "5", Enter, Esc, " "}).outcome, Outcome::returned);
}

// The number is read digit by digit, ending at Enter or at the third digit. So 007 removes place 7
// without Enter, while 123 also ends by itself but is past 44 and removes no one.
TEST(DraftScreen, RemovePlaceNumbers) {
    struct Case {
        const char* what;
        std::vector<Keystroke> typed;
        int removed;  // 0: none
    };
    const Case cases[] = {
        {"7 Enter", key_script({"7", Enter}), 7},
        {"three digits end the input", key_script({"123"}), 0},
        {"leading zeros", key_script({"007"}), 7},
        {"Enter alone", key_script({Enter}), 0},
        {"past 44", key_script({"45", Enter}), 0},
        {"an empty place", key_script({"12", Enter}), 0},
        {"other keys are left out", key_script({"x", Down, "8", Enter}), 8},
    };
    const std::vector<int> ten = {2, 4, 27, 28, 5, 22, 29, 7, 23, 8};
    for (const Case& c : cases) {
        Session s;
        DraftDisk disk(s, ten);
        push(s, pick_first_team());
        s.keys({"R"});
        push(s, c.typed);
        s.run([] { draft_players(); });
        // Checks memory, since the script ends before the removal is settled. A removed value of 0
        // matches no place, so all ten must then still be filled.
        for (int p = 1; p <= 10; ++p)
            EXPECT_EQ(current_team().roster_player(p) == 0, p == c.removed) << c.what << " " << p;
        EXPECT_EQ(current_team().roster_count(), c.removed ? 9 : 10) << c.what;
    }
}

// The add takes the first empty place, the first and the last of the 44 included, and a
// full roster takes no one.
TEST(DraftScreen, AnAddTakesTheFirstEmptyPlaceFromOneToFortyFour) {
    const int green = 8;  // the pool cursor's player, on no roster here
    for (const int empty : {1, 23, 44, 0}) {
        SCOPED_TRACE(empty);
        std::vector<int> roster;
        // Deals players 1 to 30 in turn, leaving out GREEN, and starts again at 1 when they run
        // out: place 7 gets player 7, place 8 gets 9, place 29 gets 30, place 30 gets 1. GREEN
        // found afterwards can therefore only come from the add. An empty value of 0 matches no
        // place and leaves the roster full.
        for (int p = 1, next = 1; p <= roster_places; ++p, ++next) {
            if (next == green) ++next;
            if (next > 30) next = 1;
            roster.push_back(p == empty ? 0 : next);
        }
        Session s;
        DraftDisk disk(s, roster, empty != 0 ? 43 : 44);
        ASSERT_EQ(open_draft(s, {"a"}).outcome, Outcome::script_ended);
        for (int p = 1; p <= roster_places; ++p)
            EXPECT_EQ(current_team().roster_player(p) == green, p == empty) << p;
        EXPECT_EQ(current_team().roster_count(), 44);
        // A full roster has no new line to look at; substr(3, 7) skips the place number and its
        // space.
        if (empty != 0) {
            EXPECT_EQ(roster_line(s, empty).substr(3, 7), "GREEN X");
        }
    }
}

// On a full roster the first and the last place can be removed.
TEST(DraftScreen, RemovingTheFirstOrTheLastOfFortyFour) {
    std::vector<int> roster;
    // Player numbers repeat after 30 but are at least 1, so a 0 afterwards marks a removed place.
    for (int p = 1; p <= roster_places; ++p) roster.push_back(1 + (p - 1) % 30);
    for (const char* place : {"1", "44"}) {
        SCOPED_TRACE(place);
        Session s;
        DraftDisk disk(s, roster);
        push(s, pick_first_team());
        s.keys({"R", place, Enter});
        s.run([] { draft_players(); });
        const int removed = std::stoi(place);
        for (int p = 1; p <= roster_places; ++p)
            EXPECT_EQ(current_team().roster_player(p) == 0, p == removed) << p;
        EXPECT_EQ(current_team().roster_count(), 43);
    }
}

// Each T steps the mode 1, 3, 5 and back to 1. The later runs call draft_screen() directly, so the
// team is not picked again and the mode and kept column windows carry over from run to run.
TEST(DraftScreen, ColumnModesAreCachedUntilTheRosterChanges) {
    Session s;
    DraftDisk disk(s, {2, 4, 27});
    open_draft(s, {"T"});
    EXPECT_EQ(draft_screen_state.column_mode, 3);
    EXPECT_EQ(s.text(3, 37, 11), "        A  ") << "position entries 3 and 4, and the grade";
    s.keys({"t"});
    s.run([] { draft_screen(); });
    EXPECT_EQ(draft_screen_state.column_mode, 5);
    EXPECT_EQ(s.text(3, 37, 11), std::string(11, ' ')) << "no specialties";

    // Behind the screen's back: a reprint would show the change.
    roster_record(1).set_position(1, 5, 9);
    s.keys({"T"});
    s.run([] { draft_screen(); });
    EXPECT_EQ(draft_screen_state.column_mode, 1);
    EXPECT_EQ(s.text(3, 37, 11), "TE2 QB2 A  ") << "mode 1 again, from its windows";
    s.keys({"T"});
    s.run([] { draft_screen(); });
    EXPECT_EQ(s.text(3, 37, 11), "        A  ");

    // With the redraw flags set the columns are printed anew from the records, and the changed
    // first entry shows at last as QB9.
    draft_screen_state.redraw.fill(true);
    s.run([] { show_columns(1); });
    EXPECT_EQ(s.text(3, 37, 11), "QB9 QB2 A  ");
}

TEST(DraftScreen, EscRightAfterOpeningSavesTheTeamAndADamagedCountIsMended) {
    Session s;
    DraftDisk disk(s, {2, 4, 5}, 9);  // the count does not match the places
    std::vector<uint8_t> before = s.file("TEAMS");
    ASSERT_EQ(open_draft(s, {Esc}).outcome, Outcome::returned);
    std::vector<uint8_t> after = s.file("TEAMS");
    EXPECT_EQ(after.at(team_record_at(disk.tslot) + 33), 3);
    // With the count corrected in the old bytes, the whole file must match, so Esc may change
    // nothing but that one byte.
    before.at(team_record_at(disk.tslot) + 33) = 3;
    EXPECT_EQ(after, before);
}

TEST(DraftScreen, ATeamWithoutARecordStartsEmptyInItsOwnSlot) {
    Session s;
    DraftDisk disk(s, {2, 4, 5});
    const std::vector<uint8_t> teams = s.file("TEAMS");
    s.write_file("TEAMS", {});
    // What an earlier function left as the current team must not be saved for this one.
    current_team().bytes = std::array<uint8_t, 514>{};
    std::copy_n(teams.begin() + static_cast<long>(team_record_at(disk.tslot)), 514,
                current_team().bytes.begin());
    // The leftover team carries the same slot number as the picked one, so a matching number alone
    // must not pass for a loaded record.
    current_team().set_tslot(disk.tslot);
    ASSERT_EQ(open_draft(s, {Esc}).outcome, Outcome::returned);
    // The saved file must be a single record, all zero but for its slot number: none of the
    // leftover roster may get in.
    std::vector<uint8_t> expected(514, 0);
    expected[32] = static_cast<uint8_t>(disk.tslot);
    EXPECT_EQ(s.file("TEAMS"), expected);
}

TEST(DraftScreen, ReopeningShowsThePoolAlphabeticallyAgain) {
    Session s;
    DraftDisk disk(s, {2});
    // An index of just two players, so a list still sorted this way after reopening would differ
    // plainly from the full one of 30.
    s.write_file("SRT_QB", index_bytes({11, 5}));
    ASSERT_EQ(open_draft(s, {"S", "E", Esc}).outcome, Outcome::returned);
    EXPECT_EQ(sort_index_state.sort_type, 5);
    open_draft(s, {});
    EXPECT_EQ(sort_index_state.sort_type, 44);
    EXPECT_EQ(sort_index_state.index_last, 30);
    EXPECT_EQ(s.text(5, 2, 7), "ADAMS H");
}

TEST(DraftScreen, MissingLocatorsAreRebuiltAndTheScreenDrawnAgain) {
    Session s;
    DraftDisk disk(s, {2, 4});
    std::filesystem::remove(s.path("LOCATORS"));
    // GREEN is added and R settles him, which needs the locators; the rebuild writes four bytes
    // for each of the 30 players. Its messages overwrite the screen, so the header, roster and
    // pool are all checked again afterwards.
    ASSERT_EQ(open_draft(s, {"A", "R"}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.file("LOCATORS").size(), 30u * 4);
    EXPECT_EQ(s.text(1, 43, 15), "1991 Boise Bats") << s.screen_dump();
    EXPECT_EQ(s.find(" OK ").first, 0) << "the rebuild's count is gone";
    EXPECT_EQ(roster_line(s, 3), " 3 GREEN X     ");
    EXPECT_EQ(s.text(14, 2, 13), "GREEN X      ");
}

}  // namespace
}  // namespace td::test
