/*
 * Checks the fixed tables of unit names, slot codes and required positions, then the rules that
 * decide which entry qualifies a player, whether he may fill a slot and which units are
 * incomplete. The table tests need no state. The rule tests share the current team record and the
 * roster records in memory, so they call empty_roster first, then put players on places and places
 * into slots before asking. Places, slots, units and entries count from 1, and 0 stands for none.
 */
#include "units/unit_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/roster_builder.h"

namespace td::test {
namespace {

// Position codes as they stand in a player's entries. The cases below also use 16, a requirement
// that CB, FS and SS can each meet.
constexpr int CB = 13, FS = 14, SS = 15, ML = 12, DT = 10, WR = 1, G = 7;

TEST(UnitTables, NamesAreTwentyCharactersAndCodesTwo) {
    for (int u = 1; u <= unit_types; ++u) {
        EXPECT_EQ(std::string(unit_name(u)).size(), 20u) << u;
        for (int s = 1; s <= unit_slots; ++s) EXPECT_EQ(std::string(slot_code(s, u)).size(), 2u);
    }
    EXPECT_EQ(std::string(unit_name(3)), "Three Wide Receivers");
    EXPECT_EQ(std::string(unit_name(13)), "Punt Return Unit    ");
    EXPECT_EQ(std::string(slot_code(4, 1)), "C ");
    EXPECT_EQ(std::string(slot_code(6, 8)), "DB");
    EXPECT_EQ(std::string(slot_code(11, 10)), "P ");
    EXPECT_EQ(std::string(slot_code(8, 11)), "H ");
}

// Every unit's name and slot codes against a table of their own, two characters a slot.
TEST(UnitTables, EveryNameAndSlotCode) {
    // Slot s starts at character 2 * (s - 1): slot 6 of the eighth row is the DB at character 10.
    // One-letter codes keep their blank, or every later slot of the row would shift. The loop
    // indexes this table up to unit_types, so a further unit needs a row here too.
    const struct {
        const char* name;
        const char* codes;
    } units[] = {
        {"Standard Offense", "WRLTLGC RGRTTEQBHBWRFB"},
        {"Two Tight Ends", "TELTLGC RGRTTEQBHBWRFB"},
        {"Three Wide Receivers", "WRLTLGC RGRTWRQBHBWRFB"},
        {"Three Running Backs", "WRLTLGC RGRTTEQBHBHBFB"},
        {"Standard Defense", "DEDTMLDTDELBLBCBCBSSFS"},
        {"Pass Defense", "DEDTMLDTDELBLBCBCBSSFS"},
        {"5 Defensive Backs", "DEDTDBDTDELBLBCBCBSSFS"},
        {"6 Defensive Backs", "DEDTDBDTDEDBLBCBCBSSFS"},
        {"Kickoff Unit", "DELTMLRTDELBLBCBCBSSK "},
        {"Punting Unit", "WRLTLGC RGRTTEFBHBWRP "},
        {"Field Goal Unit", "WRLTLGC RGRTTEH HBWRK "},
        {"Kickoff Return Unit", "WRLTLGC RGRTTEHBOAOBFB"},
        {"Punt Return Unit", "DELTMLRTDELBLBCBCBTATB"},
    };
    for (int u = 1; u <= unit_types; ++u) {
        const auto& ref = units[u - 1];
        std::string name = ref.name;
        // The rows leave out the trailing blanks, while unit_name pads to 20 characters.
        name.resize(20, ' ');
        EXPECT_EQ(std::string(unit_name(u)), name) << u;
        for (int s = 1; s <= unit_slots; ++s)
            EXPECT_EQ(std::string(slot_code(s, u)), std::string(ref.codes + 2 * (s - 1), 2))
                << "slot " << s << " of unit " << u;
    }
}

// Position labels give their code and DB gives 16. The special-teams labels K, P, H, OA and TA
// give 0, and so do slots 0 and 12 and units 0 and 14, just outside the tables.
TEST(UnitTables, RequiredPositions) {
    struct Case {
        int slot, unit, position;
    } cases[] = {
        {1, 1, 1},  {2, 1, 6},   {6, 1, 6},   {3, 1, 7},  {5, 1, 7},  {4, 1, 8},  {7, 1, 2},
        {8, 1, 5},  {9, 1, 3},   {11, 1, 4},  {1, 5, 9},  {2, 5, 10}, {3, 5, 12}, {6, 5, 11},
        {8, 5, 13}, {10, 5, 15}, {11, 5, 14}, {3, 7, 16}, {6, 8, 16}, {11, 9, 0}, {11, 10, 0},
        {8, 11, 0}, {9, 12, 0},  {10, 13, 0}, {0, 1, 0},  {12, 1, 0}, {1, 0, 0},  {1, 14, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(required_position(c.slot, c.unit), c.position) << c.slot << " of " << c.unit;
}

// A plain position takes the first entry with that code and ignores the rating, even 0.
// Requirement 16 compares ratings and needs one above 0: with CB 3, SS 5, FS 5 the answer is entry
// 2, since the later 5 does not displace the equal earlier one.
TEST(UnitRules, FindPositionEntry) {
    struct Case {
        std::vector<std::pair<int, int>> positions;
        int required, entry;
        const char* why;
    } cases[] = {
        {{{CB, 3}, {SS, 5}, {FS, 5}}, 16, 2, "a tie of the best keeps the earlier entry"},
        {{{FS, 0}, {CB, 0}, {SS, 2}}, 16, 3, "ratings of 0 are passed over"},
        {{{CB, 0}}, 16, 0, "a cornerback of rating 0 is no defensive back"},
        {{{CB, 0}}, CB, 1, "yet he is a cornerback"},
        {{{CB, -2}, {WR, 9}}, 16, 0, "a negative rating is not above 0"},
        {{{WR, 9}, {DT, 4}, {CB, 1}, {SS, 7}}, 16, 4, "the fourth entry counts"},
        {{{WR, 1}, {WR, 9}}, WR, 1, "the first entry of the position, rating aside"},
        {{{WR, 1}}, G, 0, "no such position"},
        {{{WR, 1}}, 0, 0, "a label no position satisfies"},
        {{{WR, 1}}, 17, 0, "no such requirement"},
    };
    for (const Case& c : cases) {
        empty_roster();
        put_on_roster(3, make_player("SMITH", c.positions));
        EXPECT_EQ(find_position_entry(3, c.required), c.entry) << c.why;
    }
    empty_roster();
    // Places 0 and 45 lie on either side of the 44 roster places and must give no entry.
    EXPECT_EQ(find_position_entry(0, WR), 0);
    EXPECT_EQ(find_position_entry(45, WR), 0);
}

TEST(UnitRules, MayFillSlot) {
    const TestPlayer middle_linebacker = make_player("MOORE", {{ML, 4}});
    // ML is both the earlier and the higher-rated entry, so getting entry 2 for the DT slot shows
    // that the slot's own position is tried before the exception.
    const TestPlayer tackle_and_ml = make_player("TATE", {{ML, 9}, {DT, 2}});
    const TestPlayer safety = make_player("SIMS", {{CB, 3}, {SS, 5}, {FS, 5}});
    // With G first and WR second, the expected entry tells which slot was asked about: 2 for a WR
    // slot, 1 for LG.
    const TestPlayer receiver = make_player("WARD", {{G, 1}, {WR, 6}});
    struct Case {
        TestPlayer player;
        int slot, unit;
        int occupied_slot;  // the player already there, 0 for none
        bool allowed;
        int entry;
        const char* why;
    } cases[] = {
        {middle_linebacker, 4, 5, 0, true, 1, "an ML may play the second DT of Standard Defense"},
        {middle_linebacker, 4, 6, 0, false, 0, "not that of Pass Defense"},
        {middle_linebacker, 2, 5, 0, false, 0, "nor the first DT of Standard Defense"},
        {middle_linebacker, 3, 5, 0, true, 1, "the ML slot takes him"},
        {middle_linebacker, 3, 6, 0, true, 1, "in both units"},
        {tackle_and_ml, 4, 5, 0, true, 2, "a DT entry comes before the exception"},
        {safety, 3, 7, 0, true, 2, "a DB slot takes the best-rated back"},
        {safety, 10, 8, 0, true, 2, "an SS slot takes the SS entry"},
        {receiver, 10, 1, 0, true, 2, "the qualifying entry need not be the first"},
        {receiver, 10, 1, 1, false, 2, "already in the unit: refused, the entry still given"},
        {receiver, 1, 1, 1, false, 2, "refused for the slot he already fills"},
        {receiver, 3, 1, 1, false, 1, "and for every other slot"},
        {receiver, 1, 3, 0, true, 2, "another unit is free of him"},
        {receiver, 11, 9, 0, false, 0, "a special-teams label never qualifies"},
    };
    for (const Case& c : cases) {
        empty_roster();
        put_on_roster(6, c.player);
        // The slot is stored with entry 1 although his WR entry is 2. The expected 2 must
        // therefore come from his record, not from the slot's second byte.
        if (c.occupied_slot != 0) set_slot(c.occupied_slot, c.unit, 6, 1);
        // The player in slot 1 of unit 1 must not stop him in unit 3.
        if (c.unit == 3) set_slot(1, 1, 6, 2);
        // A refusal has two forms: entry 0 when no position qualifies him, or his entry with
        // allowed false when he is already in the unit.
        const SlotTest t = may_fill_slot(6, c.slot, c.unit);
        EXPECT_EQ(t.allowed, c.allowed) << c.why;
        EXPECT_EQ(t.entry, c.entry) << c.why;
    }
}

TEST(UnitRules, PlayerInUnitAndIncompleteUnits) {
    empty_roster();
    // Slot s of every unit names place s while the roster itself stays empty, so the counts below
    // depend on the slot bytes and not on loaded players.
    for (int u = 1; u <= unit_types; ++u)
        for (int s = 1; s <= unit_slots; ++s) set_slot(s, u, s, 1);
    EXPECT_EQ(count_incomplete_units(), 0);
    EXPECT_TRUE(player_in_unit(11, 13));
    EXPECT_FALSE(player_in_unit(12, 13));

    set_slot(1, 2, 0, 0);
    set_slot(5, 2, 0, 0);
    set_slot(11, 2, 0, 0);
    set_slot(3, 9, 0xFF, 1);  // a negative place is vacant
    // A damaged record naming a place past the roster names no player.
    set_slot(7, 13, 60, 1);
    // Five slots are vacant in three units: three in unit 2, one holding -1 in unit 9 and one
    // naming place 60 in unit 13.
    EXPECT_EQ(count_incomplete_units(), 3) << "a unit counts once, however many are vacant";
    // A bare comparison of bytes would find 60 in slot 7 here, and 0 in the emptied slots of unit
    // 2 below, so the place's range has to be checked as well.
    EXPECT_FALSE(player_in_unit(60, 13));
    EXPECT_EQ(slot_place(7, 13), 0);
    EXPECT_FALSE(player_in_unit(0, 2)) << "place 0 is no player, even in a vacant slot";
}

// A pindex alone does not make a place held; the player's record must be there too. Place 1 has
// both, place 2 only the pindex, place 3 neither, and 0 and 45 are off the roster.
TEST(UnitRules, PlaceHoldsPlayer) {
    empty_roster();
    put_on_roster(1, make_player("ADAMS", {{WR, 1}}));
    current_team().set_roster_player(2, 77);  // a pindex whose record did not load
    EXPECT_TRUE(place_holds_player(1));
    EXPECT_FALSE(place_holds_player(2));
    EXPECT_FALSE(place_holds_player(3));
    EXPECT_FALSE(place_holds_player(0));
    EXPECT_FALSE(place_holds_player(45));
}

}  // namespace
}  // namespace td::test
