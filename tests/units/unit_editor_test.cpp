/*
 * Runs the unit editor on scripted keys and checks the screen, the team in memory and the TEAMS
 * file. A test builds a disk, may patch bytes in TEAMS or PLAYERS, and then lets open_units queue
 * the team choice and the test's keys. When the script runs out, the run stops where the editor
 * waits for a key, so a menu, prompt or message can be examined while it is still open.
 * Outcome::returned means instead that the editor was left.
 */
#include "units/unit_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

// Places 1..12 hold pindex 1..12: MILLER A, ADAMS H, YOUNG O, BAKER V, CLARK C, TURNER J,
// EVANS Q (G7, DT2), GREEN X, HALL E, JONES L, KING S, LEWIS Z.
const std::vector<int> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The unit table starts 44 bytes into the team record and is ordered by slot first: 26 bytes per
// slot, two for each of the 13 units, the place and then the entry. Slot 3 of unit 9 is at 44 + 52
// + 16 = 112.
size_t slot_offset(int tslot, int slot, int unit) {
    return team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1) +
           2 * static_cast<size_t>(unit - 1);
}

// Sets unit slots in TEAMS before the editor runs: {slot, unit, place, entry}.
struct SlotBytes {
    int slot, unit, place, entry;
};
// Must run before open_units, which loads the team. Later items overwrite earlier ones for the
// same slot, so a test can append {5, 2, 0, 0} to a complete table to vacate that slot. The values
// are stored unchecked, which also lets a test plant damaged ones.
void write_slots(Session& s, int tslot, const std::vector<SlotBytes>& slots) {
    std::vector<uint8_t> teams = s.file("TEAMS");
    for (const SlotBytes& b : slots) {
        teams[slot_offset(tslot, b.slot, b.unit)] = static_cast<uint8_t>(b.place);
        teams[slot_offset(tslot, b.slot, b.unit) + 1] = static_cast<uint8_t>(b.entry);
    }
    s.write_file("TEAMS", teams);
}
// Every slot of every unit filled with places 1..11.
std::vector<SlotBytes> all_units_complete() {
    std::vector<SlotBytes> slots;
    // The players need not suit their slots: a unit counts as complete once its slots name
    // players. Place 12 stays unused, so a test can still put him into any unit.
    for (int u = 1; u <= 13; ++u)
        for (int k = 1; k <= 11; ++k) slots.push_back({k, u, k, 1});
    return slots;
}

// The team choice has to be queued first, because the editor asks for the team before it shows the
// unit menu.
RunResult open_units(Session& s, const std::vector<Keystroke>& keys) {
    push(s, pick_first_team());
    push(s, keys);
    return s.run([] { unit_editor(); });
}

// Slot 1 is on row 7. The 16 columns hold the two-character code, one digit of rating, " - " and
// ten characters of name.
std::string slot_line(const Session& s, int slot) {
    return s.text(slot + 6, 2, 16);
}
// Reads the place and entry from the loaded team, so it sees a change that has not been saved to
// TEAMS yet.
std::pair<int, int> memory_slot(int slot, int unit) {
    const uint8_t* b = current_team().unit_slot(slot, unit);
    return {b[0], b[1]};
}
// The one highlighted slot line, 0 if none or several are.
int highlighted_slot(const Session& s) {
    // A line in neither colour pair gives 0 as well. A result of 4 therefore also proves that the
    // other ten lines have the normal colours.
    int found = 0;
    for (int k = 1; k <= 11; ++k) {
        if (s.colours(k + 6, 2, 16, 15, 6)) {
            if (found) return 0;
            found = k;
        } else if (!s.colours(k + 6, 2, 16, 14, 0)) {
            return 0;
        }
    }
    return found;
}

TEST(UnitEditor, MenuThenUnitPanelSlotLinesAndKeyBar) {
    {
        Session s;
        DraftDisk disk(s, twelve);
        // With no keys after the team choice, the script ends at the unit menu.
        ASSERT_EQ(open_units(s, {}).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(7, 27, 18), " Choose Unit Type ");
        EXPECT_TRUE(s.colours(7, 27, 18, 5, 0));
        EXPECT_EQ(s.text(5, 20, 1), "\xC9");
        EXPECT_EQ(s.text(23, 50, 1), "\xBC");
        EXPECT_EQ(s.text(9, 25, 24), "A)  Standard Offense    ");
        EXPECT_EQ(s.text(21, 25, 24), "M)  Punt Return Unit    ");
        EXPECT_TRUE(s.colours(9, 25, 24, 14, 0));
    }
    Session s;
    DraftDisk disk(s, twelve);
    // CLARK is stored with his second entry, so his line must show 2 and not the 5 of his first
    // entry, with which the fill test makes him quarterback.
    write_slots(s, disk.tslot, {{3, 1, 7, 1}, {4, 1, 5, 2}});
    ASSERT_EQ(open_units(s, key_script({"a"})).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(1, 43, 15), "1991 Boise Bats");
    EXPECT_EQ(s.text(4, 1, 20), "Standard Offense    ");
    // One column less than the name: column 20 already belongs to the roster. The text check above
    // still finds a blank there, since the roster line on this row starts with one.
    EXPECT_TRUE(s.colours(4, 1, 19, 13, 0));
    EXPECT_EQ(s.text(3, 20, 15), " 1 MILLER A    ");
    EXPECT_EQ(s.text(9, 37, 11), " G7 DT2 BC ") << "the roster columns of mode 1";
    EXPECT_EQ(s.text(6, 1, 19), "\xC9" + std::string(17, '\xCD') + "\xBB");
    EXPECT_EQ(s.text(18, 1, 1), "\xC8");
    EXPECT_EQ(s.text(18, 19, 1), "\xBC");
    EXPECT_TRUE(s.colours(6, 1, 19, 1, 0));
    EXPECT_EQ(slot_line(s, 1), "WR0 -           ");
    EXPECT_EQ(slot_line(s, 3), "LG7 - EVANS Q   ");
    EXPECT_EQ(slot_line(s, 4), "C 2 - CLARK C   ") << "the rating of the stored entry";
    EXPECT_EQ(slot_line(s, 11), "FB0 -           ");
    EXPECT_EQ(highlighted_slot(s), 1);
    EXPECT_EQ(s.text(25, 1, 80),
              "\xBA  [D]rop player \xBA  [S]ubstitute player \xBA  [T]oggle  \xBA  [C]hange unit  "
              "\xBA        ")
        << "F is ours: the help window lists it, the bar does not";
    // The four labelled parts take 71 columns, so the coloured stretch ends with the last divider
    // in column 72.
    EXPECT_TRUE(s.colours(25, 1, 72, 15, 4));
    EXPECT_FALSE(s.colours(25, 73, 1, 15, 4));
}

TEST(UnitEditor, TheMenuTakesOnlyTheLettersAToM) {
    // Read as characters, Up would be H ("6 Defensive Backs"), Home G and PgUp I.
    const std::vector<Keystroke> ignored =
        key_script({"N", "z", "5", Esc, Up, Home, PgUp, Down, F(1), Enter});
    {
        Session s;
        DraftDisk disk(s, twelve);
        ASSERT_EQ(open_units(s, ignored).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(7, 27, 18), " Choose Unit Type ");
        EXPECT_EQ(s.text(4, 1, 20), std::string(20, ' '));
    }
    Session s;
    DraftDisk disk(s, twelve);
    // Had an ignored key chosen a unit, b would have gone to the editor instead of the menu, and
    // the panel would show that other unit.
    std::vector<Keystroke> keys = ignored;
    keys.push_back(char_key('b'));
    ASSERT_EQ(open_units(s, keys).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 1, 20), "Two Tight Ends      ");
    EXPECT_EQ(slot_line(s, 1), "TE0 -           ");
    EXPECT_NE(s.text(7, 27, 18), " Choose Unit Type ");
}

TEST(UnitEditor, PlaceNumbersTypedThreeWays) {
    {
        Session s;
        DraftDisk disk(s, twelve);
        // No Enter follows, so the prompt is still open with its one digit.
        ASSERT_EQ(open_units(s, key_script({"a", "s", "4"})).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(2, 3, 12), "Sub Plyr#: 4");
        EXPECT_TRUE(s.colours(2, 3, 12, 7, 12));
        EXPECT_EQ(s.text(1, 1, 1), "\xC9");
        EXPECT_EQ(s.text(3, 19, 1), "\xBC");
    }
    // Enter ends a number of one or two digits; a third digit ends it by itself, which is why the
    // last input has no Enter.
    const std::vector<std::vector<Keystroke>> inputs = {
        key_script({"7", Enter}), key_script({"0", "7", Enter}), key_script({"0", "0", "7"})};
    for (const auto& input : inputs) {
        Session s;
        DraftDisk disk(s, twelve);
        std::vector<Keystroke> keys = key_script({"a", Down, Down, "S"});
        keys.insert(keys.end(), input.begin(), input.end());
        keys.push_back(Down);  // the next key goes to the editor, not to the number
        ASSERT_EQ(open_units(s, keys).outcome, Outcome::script_ended);
        SCOPED_TRACE(input.size());
        // EVANS has G7 before DT2, so the LG slot stores entry 1 and shows rating 7.
        EXPECT_EQ(memory_slot(3, 1), std::make_pair(7, 1));
        EXPECT_EQ(slot_line(s, 3), "LG7 - EVANS Q   ");
        EXPECT_EQ(highlighted_slot(s), 4);
        EXPECT_EQ(s.text(2, 3, 11), std::string(11, ' ')) << "the prompt window is closed";
    }
}

TEST(UnitEditor, NumbersThatNameNoPlayerChangeNothingSilently) {
    struct Case {
        const char* unit;
        std::vector<Keystroke> input;
        const char* why;
    } cases[] = {
        {"a", key_script({"4", "5", Enter}), "past the roster"},
        {"a", key_script({"0", Enter}), "place 0"},
        {"a", key_script({Enter}), "no digits"},
        {"a", key_script({"1", "2", "3"}), "three digits end the number"},
        {"i", key_script({"4", "5", Enter}), "past the roster, special teams"},
        {"i", key_script({"2", "0", Enter}), "an empty place in a special-teams slot"},
    };
    for (const Case& c : cases) {
        Session s;
        DraftDisk disk(s, twelve);
        // Slot 3 starts with BAKER in both units, so an unchanged slot can be told from one that
        // was cleared.
        write_slots(s, disk.tslot, {{3, 1, 4, 2}, {3, 9, 4, 1}});
        std::vector<Keystroke> keys = key_script({c.unit, Down, Down, "S"});
        keys.insert(keys.end(), c.input.begin(), c.input.end());
        // Shows that no message is waiting: a box would swallow this key and leave the highlight
        // on slot 3 instead of 2.
        keys.push_back(Up);
        ASSERT_EQ(open_units(s, keys).outcome, Outcome::script_ended) << c.why;
        const int unit = c.unit[0] == 'a' ? 1 : 9;
        EXPECT_EQ(memory_slot(3, unit), std::make_pair(4, unit == 1 ? 2 : 1)) << c.why;
        EXPECT_EQ(slot_line(s, 3).substr(0, 11), unit == 1 ? "LG2 - BAKER" : "ML4 - BAKER");
        // Both refusal messages contain this word, so not finding it rules out either box.
        EXPECT_EQ(s.find("position").first, 0) << c.why << "\n" << s.screen_dump();
        EXPECT_EQ(highlighted_slot(s), 2) << c.why;
    }
}

// The wording depends on the unit. A formation slot can refuse a player for his position or for
// being in the unit already, and its message names both. A special-teams slot asks for no
// position, so its message gives only the second reason.
TEST(UnitEditor, RefusalsShowTheirMessageAndKeepTheSlot) {
    struct Case {
        const char* unit;
        int slot;
        const char* place;
        const char* first_line;
        const char* second_line;
        const char* why;
    } cases[] = {
        {"a", 1, "7", " EVANS is NOT allowed to play this position OR",
         " he is already in at another position ", "a guard is no receiver"},
        {"a", 3, "4", " BAKER is NOT allowed to play this position OR",
         " he is already in at another position ", "his own slot again"},
        {"i", 2, "4", " BAKER is already in at another position ", "", "in another slot"},
        {"i", 3, "4", " BAKER is already in at another position ", "", "his own slot again"},
    };
    for (const Case& c : cases) {
        // Each case runs twice: once stopping with the message on the screen, and once with a key
        // that closes it, to see what comes back underneath.
        for (const bool answered : {false, true}) {
            Session s;
            DraftDisk disk(s, twelve);
            write_slots(s, disk.tslot, {{3, 1, 4, 2}, {3, 9, 4, 1}});
            std::vector<Keystroke> keys = key_script({c.unit});
            for (int k = 1; k < c.slot; ++k) keys.push_back(Down);
            const std::vector<Keystroke> rest = key_script({"S", c.place, Enter});
            keys.insert(keys.end(), rest.begin(), rest.end());
            if (answered) keys.push_back(char_key('x'));
            ASSERT_EQ(open_units(s, keys).outcome, Outcome::script_ended) << c.why;
            const int unit = c.unit[0] == 'a' ? 1 : 9;
            // Slot 3 was filled with BAKER, by his guard entry rated 2 in unit 1 and by his first
            // entry rated 4 in unit 9. The other slots tried are vacant.
            const std::string before = c.slot == 3
                                           ? (unit == 1 ? "LG2 - BAKER V   " : "ML4 - BAKER V   ")
                                           : (unit == 1 ? "WR0 -           " : "LT0 -           ");
            EXPECT_EQ(memory_slot(c.slot, unit).first, c.slot == 3 ? 4 : 0) << c.why;
            if (!answered) {
                EXPECT_EQ(s.text(11, 11, static_cast<int>(std::string(c.first_line).size())),
                          c.first_line)
                    << c.why << "\n"
                    << s.screen_dump();
                EXPECT_EQ(s.text(12, 11, static_cast<int>(std::string(c.second_line).size())),
                          c.second_line);
                EXPECT_TRUE(s.colours(11, 11, 20, 15, 1));
            } else {
                EXPECT_EQ(s.find("position").first, 0) << "the box is gone";
                EXPECT_EQ(slot_line(s, c.slot), before) << c.why;
                // The box covered this row from column 11 on, so HALL's line is there again only
                // if closing the box restored the roster.
                EXPECT_EQ(s.text(11, 20, 15), " 9 HALL E      ") << "the roster comes back";
            }
        }
    }
}

TEST(UnitEditor, NamesAreTakenByTheirLengthBytes) {
    Session s;
    DraftDisk disk(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26});
    std::vector<uint8_t> players = s.file("PLAYERS");
    // PLAYERS has 80 bytes per record, with the name's length in the first. Pindex 7 starts at 6 *
    // 80, and pindex 26, who is at place 13, at 25 * 80.
    players[6 * 80] = 3;    // EVANS as EVA
    players[25 * 80] = 20;  // WASHINGTONSMIT fills his field; the length says more
    s.write_file("PLAYERS", players);
    write_slots(s, disk.tslot, {{3, 1, 7, 1}, {6, 1, 13, 1}});
    ASSERT_EQ(open_units(s, key_script({"a", "S", "7", Enter})).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(11, 11, 20), " EVA is NOT allowed ");

    Session t;
    DraftDisk disk_t(t, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26});
    t.write_file("PLAYERS", players);
    write_slots(t, disk_t.tslot, {{3, 1, 7, 1}, {6, 1, 13, 1}});
    // The final blank closes the refusal. The box lies over columns 11 and up of rows 11 and 12,
    // and slot 6 is on row 12, so its line could not be read before that.
    ASSERT_EQ(open_units(t, key_script({"a", "S", "1", "3", Enter, " "})).outcome,
              Outcome::script_ended);
    EXPECT_EQ(slot_line(t, 3), "LG7 - EVA Q     ");
    // The line has room for ten characters, so the rest of the name and the initial are cut off.
    EXPECT_EQ(slot_line(t, 6), "RT5 - WASHINGTON");
    EXPECT_EQ(slot_line(t, 7), "TE0 -           ") << "nothing runs past the name field";

    Session u;
    DraftDisk disk_u(u, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26});
    u.write_file("PLAYERS", players);
    ASSERT_EQ(open_units(u, key_script({"a", "S", "1", "3", Enter})).outcome,
              Outcome::script_ended);
    // The message has room for the whole field: a length of 20 is cut to the 14 characters there
    // are.
    EXPECT_EQ(u.text(11, 11, 36), " WASHINGTONSMIT is NOT allowed to pl");
}

TEST(UnitEditor, DropAndTheHighlight) {
    {
        Session s;
        DraftDisk disk(s, twelve);
        write_slots(s, disk.tslot, {{3, 1, 4, 2}});
        ASSERT_EQ(open_units(s, key_script({"a", Down, Down, "d"})).outcome, Outcome::script_ended);
        EXPECT_EQ(slot_line(s, 3), "LG0 -           ");
        // The entry must go as well as the place; it was 2 before, so a leftover would show here.
        EXPECT_EQ(memory_slot(3, 1), std::make_pair(0, 0));
    }
    struct Case {
        std::vector<Keystroke> keys;
        int slot;
        const char* why;
    } cases[] = {
        {key_script({Up}), 11, "Up from slot 1 wraps"},
        {key_script({Up, Down}), 1, "Down from slot 11 wraps"},
        {key_script({Down, Down, Down, "c", "e"}), 1, "a new unit starts at slot 1"},
        {key_script({Down, "c", "a"}), 1, "the same unit again too"},
        {key_script({Down, Left, PgDn, "x"}), 2, "other keys do nothing"},
    };
    for (const Case& c : cases) {
        Session s;
        DraftDisk disk(s, twelve);
        // The keys of a case start from slot 1 of Standard Offense. In the third case they go down
        // to slot 4, and then C and e open Standard Defense, which starts at slot 1 again.
        std::vector<Keystroke> keys = key_script({"a"});
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        ASSERT_EQ(open_units(s, keys).outcome, Outcome::script_ended) << c.why;
        EXPECT_EQ(highlighted_slot(s), c.slot) << c.why;
    }
    Session s;
    DraftDisk disk(s, twelve);
    ASSERT_EQ(open_units(s, key_script({"a", "c", "e"})).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 1, 20), "Standard Defense    ");
    EXPECT_EQ(slot_line(s, 3), "ML0 -           ");
}

TEST(UnitEditor, LeavingWarnsOfIncompleteUnitsSavesAndClosesItsWindows) {
    {
        Session s;
        DraftDisk disk(s, twelve);
        // One slot is vacated in unit 2 and one in unit 13, which makes the 2 in the warning. The
        // run then ends at that message, because it waits for a key.
        std::vector<SlotBytes> slots = all_units_complete();
        slots.push_back({5, 2, 0, 0});
        slots.push_back({11, 13, 0, 0});
        write_slots(s, disk.tslot, slots);
        ASSERT_EQ(open_units(s, key_script({"a", Esc})).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(11, 11, 34), " WARNING: 2 units are not complete");
        EXPECT_EQ(s.text(12, 11, 52), " Using this team as is will cause the game to crash ");
    }
    Session s;
    DraftDisk disk(s, twelve);
    write_slots(s, disk.tslot, all_units_complete());
    const std::vector<uint8_t> before = s.file("TEAMS");
    // After two toggles, C and i open unit 9, where D empties slot 1 and S puts place 12 there. He
    // is the one player not yet in the unit, so he is accepted, and since the unit is complete
    // again Esc leaves at once.
    ASSERT_EQ(open_units(s, key_script({"a", "t", "t", "c", "i", "d", "S", "1", "2", Enter, Esc}))
                  .outcome,
              Outcome::returned)
        << "no warning waits for a key";
    EXPECT_EQ(s.find("WARNING").first, 0);
    // The state is shared with the draft screen, and -1 marks a closed window; a handle left
    // behind would point to a window that is gone.
    EXPECT_EQ(draft_screen_state.roster_window, -1);
    for (int handle : draft_screen_state.column_windows) EXPECT_EQ(handle, -1);
    std::vector<uint8_t> expected = before;
    // One byte differs: the place goes from 1 to 12, while the entry is 1 before and after.
    expected[slot_offset(disk.tslot, 1, 9)] = 12;
    EXPECT_EQ(s.file("TEAMS"), expected) << "the change reached the disk on leaving";
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
}

TEST(UnitEditor, TheUnitTableInTeamsAfterUAndAfterEsc) {
    Session s;
    DraftDisk disk(s, twelve);
    write_slots(s, disk.tslot, {{3, 9, 4, 1}});
    const std::vector<uint8_t> before = s.file("TEAMS");
    // The script ends inside the editor, so the change can have reached TEAMS only through U.
    ASSERT_EQ(open_units(s, key_script({"a", Down, Down, "S", "7", Enter, "u"})).outcome,
              Outcome::script_ended);
    std::vector<uint8_t> expected = before;
    expected[slot_offset(disk.tslot, 3, 1)] = 7;
    expected[slot_offset(disk.tslot, 3, 1) + 1] = 1;
    EXPECT_EQ(s.file("TEAMS"), expected) << "U writes at once";

    // This run loads the team again from what U saved, so expected carries on from there. Place 5
    // goes into slot 1, BAKER is dropped from slot 3, and Up leads to slot 2 for place 12. Units
    // are incomplete, so Esc brings up the warning and the blank answers it.
    ASSERT_EQ(open_units(s, key_script({"i", "S", "5", Enter, Down, Down, "D", Up, "S", "1", "2",
                                        Enter, Esc, " "}))
                  .outcome,
              Outcome::returned);
    expected[slot_offset(disk.tslot, 1, 9)] = 5;
    expected[slot_offset(disk.tslot, 1, 9) + 1] = 1;
    expected[slot_offset(disk.tslot, 3, 9)] = 0;
    expected[slot_offset(disk.tslot, 3, 9) + 1] = 0;
    expected[slot_offset(disk.tslot, 2, 9)] = 12;
    expected[slot_offset(disk.tslot, 2, 9) + 1] = 1;
    EXPECT_EQ(s.file("TEAMS"), expected);
}

TEST(UnitEditor, FillTakesTheBestQualifiersAndLeavesTheRestVacant) {
    Session s;
    DraftDisk disk(s, twelve);
    write_slots(s, disk.tslot, {{4, 1, 8, 1}});  // GREEN at centre stays
    // U is there so that the places and entries chosen by F can be read from TEAMS below.
    ASSERT_EQ(open_units(s, key_script({"a", "f", "u"})).outcome, Outcome::script_ended);
    EXPECT_EQ(slot_line(s, 1), "WR1 - MILLER A  ");
    EXPECT_EQ(slot_line(s, 2), "LT6 - TURNER J  ") << "rating 6 before YOUNG's 2";
    EXPECT_EQ(slot_line(s, 3), "LG7 - EVANS Q   ");
    EXPECT_EQ(slot_line(s, 4), "C 1 - GREEN X   ");
    EXPECT_EQ(slot_line(s, 5), "RG2 - BAKER V   ");
    EXPECT_EQ(slot_line(s, 6), "RT2 - YOUNG O   ");
    EXPECT_EQ(slot_line(s, 8), "QB5 - CLARK C   ");
    EXPECT_EQ(slot_line(s, 10), "WR0 -           ") << "no receiver left";
    const std::vector<uint8_t> teams = s.file("TEAMS");
    EXPECT_EQ(teams[slot_offset(disk.tslot, 2, 1)], 6);
    EXPECT_EQ(teams[slot_offset(disk.tslot, 8, 1) + 1], 1);
    // His first entry has the higher rating, 4, but it does not make him a guard; the slot has to
    // store the entry that qualifies him.
    EXPECT_EQ(teams[slot_offset(disk.tslot, 5, 1) + 1], 2) << "BAKER's guard entry";
}

TEST(UnitEditor, ADamagedTeamRecordIsShownAndEditedWithinBounds) {
    Session s;
    DraftDisk disk(s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 5000}, 200);
    // The first three items damage the unit shown here in different ways: a place past the roster,
    // an entry past the fourth, and a place byte that is negative when read as signed. A bad place
    // makes the slot look vacant, while a bad entry costs the player only his rating.
    write_slots(s, disk.tslot, {{1, 1, 60, 1}, {2, 1, 6, 9}, {3, 1, 0x90, 1}, {1, 9, 12, 1}});
    ASSERT_EQ(open_units(s, key_script({"a"})).outcome, Outcome::script_ended);
    EXPECT_EQ(slot_line(s, 1), "WR0 -           ");
    EXPECT_EQ(slot_line(s, 2), "LT0 - TURNER J  ") << "an entry index past 4 has no rating";
    EXPECT_EQ(slot_line(s, 3), "LG0 -           ");

    Session t;
    DraftDisk disk_t(t, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 5000}, 200);
    // A special-teams slot takes any player, so place 12 can be refused only because his record is
    // missing. The refusal is silent, so Esc reaches the editor, and with no slot filled all 13
    // units are counted.
    ASSERT_EQ(open_units(t, key_script({"i", "S", "1", "2", Enter, Esc})).outcome,
              Outcome::script_ended);
    EXPECT_EQ(memory_slot(1, 9).first, 0) << "the place whose player is missing is refused";
    EXPECT_EQ(t.text(11, 11, 35), " WARNING: 13 units are not complete");
}

}  // namespace
}  // namespace td::test
