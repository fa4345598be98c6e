#include "units/unit_fill.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/roster_builder.h"
#include "units/unit_definitions.h"

namespace td::test {
namespace {

// A roster of the given size with a spread of positions and ratings, ties included.
void varied_roster(int size) {
    empty_roster();
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int p = 1; p <= size; ++p) {
        std::vector<std::pair<int, int>> positions;
        const int count = 1 + next(4);
        for (int i = 0; i < count; ++i) positions.push_back({1 + next(15), next(6)});
        put_on_roster(p, make_player("P" + std::to_string(p), positions));
    }
}

int rating_on(int place, int entry) {
    return roster_record(place).position_rating(entry);
}

// Every filled slot is one may_fill_slot allows, with its entry, and holds the best
// qualifier of those the earlier slots left (the earlier place on a tie).
void expect_best_fill(int unit, const std::set<int>& kept_slots = {}) {
    std::set<int> earlier;
    for (int s = 1; s <= unit_slots; ++s) {
        const int place = slot_place(s, unit);
        const int entry = slot_byte(s, unit, 1);
        set_slot(s, unit, 0, 0);  // so that the test does not find him in the unit
        const SlotTest mine = may_fill_slot(place, s, unit);
        for (int q = 1; q <= roster_places; ++q) {
            if (q == place || earlier.count(q) || !place_holds_player(q)) continue;
            const SlotTest other = may_fill_slot(q, s, unit);
            if (!other.allowed || kept_slots.count(s)) continue;
            ASSERT_NE(place, 0) << "slot " << s << " left vacant though " << q << " qualifies";
            EXPECT_TRUE(rating_on(q, other.entry) < rating_on(place, mine.entry) ||
                        (rating_on(q, other.entry) == rating_on(place, mine.entry) && q > place))
                << "slot " << s << ": place " << q << " beats " << place;
        }
        set_slot(s, unit, place, entry);
        if (place == 0) continue;
        EXPECT_TRUE(mine.allowed) << "slot " << s;
        EXPECT_EQ(entry, mine.entry) << "slot " << s;
        EXPECT_FALSE(earlier.count(place)) << "place " << place << " twice";
        earlier.insert(place);
    }
}

TEST(FillUnit, EmptyFormationUnitsGetTheBestQualifiers) {
    for (int unit = 1; unit <= last_formation_unit; ++unit) {
        varied_roster(40);
        fill_unit(unit);
        SCOPED_TRACE(unit);
        expect_best_fill(unit);
    }
}

TEST(FillUnit, FilledSlotsStayAndTheirPlayersAreNotUsedAgain) {
    varied_roster(40);
    // Place 9 in slot 2 and place 14 in slot 9 of Standard Defense, whatever they play.
    set_slot(2, 5, 9, 3);
    set_slot(9, 5, 14, 1);
    fill_unit(5);
    EXPECT_EQ(slot_place(2, 5), 9);
    EXPECT_EQ(slot_byte(2, 5, 1), 3);
    EXPECT_EQ(slot_place(9, 5), 14);
    int nine = 0, fourteen = 0;
    for (int s = 1; s <= unit_slots; ++s) {
        nine += slot_place(s, 5) == 9;
        fourteen += slot_place(s, 5) == 14;
    }
    EXPECT_EQ(nine, 1);
    EXPECT_EQ(fourteen, 1);
}

TEST(FillUnit, ASmallRosterLeavesTheRestVacant) {
    empty_roster();
    put_on_roster(1, make_player("ONE", {{1, 3}}));          // WR
    put_on_roster(2, make_player("TWO", {{1, 5}, {8, 1}}));  // WR, C
    put_on_roster(3, make_player("THREE", {{8, 4}}));        // C
    current_team().set_roster_player(4, 99);                 // a pindex whose record did not load
    fill_unit(1);
    EXPECT_EQ(slot_place(1, 1), 2) << "the better receiver";
    EXPECT_EQ(slot_byte(1, 1, 1), 1);
    EXPECT_EQ(slot_place(10, 1), 1);
    EXPECT_EQ(slot_place(4, 1), 3);
    for (int s : {2, 3, 5, 6, 7, 8, 9, 11}) EXPECT_EQ(slot_place(s, 1), 0) << s;

    fill_unit(9);  // special teams take anyone, but never an empty place
    std::set<int> places;
    for (int s = 1; s <= unit_slots; ++s)
        if (slot_place(s, 9) != 0) places.insert(slot_place(s, 9));
    EXPECT_EQ(places, (std::set<int>{1, 2, 3}));
}

// The first and the last roster place are both looked at.
TEST(FillUnit, RosterPlacesOneAndFortyFourAreTaken) {
    empty_roster();
    put_on_roster(1, make_player("CENTRE", {{8, 2}}));
    put_on_roster(44, make_player("RECEIVER", {{1, 3}}));
    fill_unit(1);
    EXPECT_EQ(slot_place(4, 1), 1) << "C";
    EXPECT_EQ(slot_place(1, 1), 44) << "WR";
    fill_unit(10);
    EXPECT_EQ(slot_place(4, 10), 1) << "C";
    EXPECT_EQ(slot_place(1, 10), 44) << "WR";
}

TEST(FillUnit, AnEarlierSlotGivesUpItsPlayerWhenThatFillsALaterOne) {
    empty_roster();
    put_on_roster(1, make_player("GUARDTACKLE", {{7, 9}, {6, 7}}));
    put_on_roster(2, make_player("TACKLE", {{6, 4}}));
    put_on_roster(3, make_player("TACKLE2", {{6, 5}}));
    put_on_roster(4, make_player("GUARD", {{7, 5}}));
    put_on_roster(5, make_player("CENTRE", {{8, 5}, {7, 3}}));
    fill_unit(1);
    // Slot by slot, the guard-tackle would go to LT and leave RG without a guard; he
    // moves to RG, and the tackles move along.
    EXPECT_EQ(slot_place(2, 1), 3) << "LT";
    EXPECT_EQ(slot_place(3, 1), 4) << "LG";
    EXPECT_EQ(slot_place(4, 1), 5) << "C";
    EXPECT_EQ(slot_place(5, 1), 1) << "RG";
    EXPECT_EQ(slot_byte(5, 1, 1), 1) << "by his guard entry";
    EXPECT_EQ(slot_place(6, 1), 2) << "RT";
}

TEST(FillUnit, SpecialTeamsPutSpecialistsInTheirSlots) {
    empty_roster();
    // Specialists first on the roster, so that filling in slot order alone would use
    // them up before their slots come.
    put_on_roster(1, make_player("KICKER", {}, {{2, 0}}));          // KA
    put_on_roster(2, make_player("KICKOFF", {}, {{1, 0}}));         // KO
    put_on_roster(3, make_player("PUNTER", {}, {{5, 0}, {4, 0}}));  // PB, PA
    put_on_roster(4, make_player("PRET", {{13, 2}}, {{7, 1}}));     // TB
    put_on_roster(5, make_player("KRET", {{3, 4}}, {{9, 2}}));      // OA
    put_on_roster(6, make_player("KRET2", {{1, 4}}, {{11, 2}}));    // OC
    put_on_roster(7, make_player("PRET2", {{14, 2}}, {{6, 1}}));    // TA
    put_on_roster(8, make_player("QB", {{5, 3}}));
    put_on_roster(9, make_player("QB2", {{5, 6}}));
    for (int p = 10; p <= 24; ++p) put_on_roster(p, make_player("LINE", {{1 + p % 15, p % 5}}));

    for (int unit = 9; unit <= 13; ++unit) fill_unit(unit);
    EXPECT_EQ(slot_place(11, 9), 2) << "KO before KA";
    EXPECT_EQ(slot_place(11, 10), 3);
    EXPECT_EQ(slot_place(11, 11), 2);
    EXPECT_EQ(slot_place(8, 11), 9) << "the holder is the best quarterback";
    EXPECT_EQ(slot_place(9, 12), 5);
    EXPECT_EQ(slot_place(10, 12), 6);
    EXPECT_EQ(slot_place(10, 13), 7) << "TA before TB";
    EXPECT_EQ(slot_place(11, 13), 4);
    for (int unit = 9; unit <= 13; ++unit) {
        std::set<int> places;
        for (int s = 1; s <= unit_slots; ++s) {
            EXPECT_TRUE(place_holds_player(slot_place(s, unit))) << s << " of " << unit;
            EXPECT_EQ(slot_byte(s, unit, 1), 1);
            places.insert(slot_place(s, unit));
        }
        EXPECT_EQ(places.size(), 11u) << "eleven players in unit " << unit;
    }
    EXPECT_EQ(count_incomplete_units(), 8);
}

TEST(FillUnit, SpecialTeamsGiveNamedSlotsTheirPositionsBeforeAnyone) {
    // What the demo disk showed: the team's one centre is its best guard too, and taken
    // slot by slot he would go to LG and leave the snapper's slot to a cornerback, whose
    // name comes first on the roster.
    empty_roster();
    put_on_roster(1, make_player("ABERNATHY", {{13, 5}}));        // CB
    put_on_roster(2, make_player("CASTILLO", {{8, 3}, {7, 6}}));  // C, G: the best guard
    put_on_roster(3, make_player("COOPER", {{7, 2}}));            // G
    put_on_roster(4, make_player("JAMES", {{7, 4}}));             // G
    put_on_roster(5, make_player("LEFT", {{6, 4}}));              // T
    put_on_roster(6, make_player("RIGHT", {{6, 3}}));             // T
    // The best kick returner is the one halfback as well; two more returners can take
    // OA and OB.
    put_on_roster(7, make_player("RETURNER", {{3, 5}}, {{9, 2}}));  // HB, OA
    put_on_roster(8, make_player("SPARE", {{13, 1}}, {{10, 1}}));   // CB, OB
    put_on_roster(9, make_player("QUARTERBACK", {{5, 4}}));
    put_on_roster(10, make_player("THIRD", {}, {{11, 1}}));  // OC

    for (const int unit : {10, 11, 12}) {
        fill_unit(unit);
        SCOPED_TRACE(unit);
        EXPECT_EQ(slot_place(4, unit), 2) << "C";
        EXPECT_EQ(slot_place(3, unit), 4) << "LG: the next guard";
        EXPECT_EQ(slot_place(5, unit), 3) << "RG";
        EXPECT_EQ(slot_place(2, unit), 5) << "LT";
        EXPECT_EQ(slot_place(6, unit), 6) << "RT";
    }
    EXPECT_EQ(slot_place(8, 11), 9) << "the holder: the quarterback";
    EXPECT_EQ(slot_place(8, 12), 7) << "HB";
    EXPECT_EQ(slot_place(9, 12), 8) << "OA: the next returner";
    EXPECT_EQ(slot_place(10, 12), 10) << "OB";
    // What no one of the position is left for goes to anyone, in roster order.
    EXPECT_EQ(slot_place(1, 12), 1) << "WR";
    for (const int unit : {10, 11, 12}) {
        std::set<int> places;
        for (int s = 1; s <= unit_slots; ++s)
            if (slot_place(s, unit) != 0) places.insert(slot_place(s, unit));
        EXPECT_EQ(places.size(), 10u) << "each player once in unit " << unit;
    }
}

// A roster with a punter and a kicker first, one returner, one cornerback, and no strong
// safety or fullback: what is left over after the positions and specialties.
std::vector<TestPlayer> leftover_roster() {
    return {
        make_player("PUNTER", {}, {{4, 0}}),                  // 1: PA
        make_player("KICKER", {}, {{1, 0}}),                  // 2: KO
        make_player("SAFETYA", {{14, 3}}),                    // 3: FS
        make_player("SAFETYB", {{14, 6}}),                    // 4: FS, the better
        make_player("HALFBACK", {{3, 5}}),                    // 5
        make_player("RECEIVER", {{1, 4}}),                    // 6
        make_player("RETURNER", {{3, 2}}, {{9, 1}, {6, 1}}),  // 7: HB, OA, TA
        make_player("CORNER", {{13, 4}}),                     // 8
        make_player("ENDA", {{9, 4}}),                        // 9
        make_player("ENDB", {{9, 3}}),                        // 10
        make_player("TACKLEA", {{6, 4}}),                     // 11
        make_player("TACKLEB", {{6, 3}}),                     // 12
        make_player("MIDDLE", {{12, 4}}),                     // 13
        make_player("BACKERA", {{11, 4}}),                    // 14
        make_player("BACKERB", {{11, 3}}),                    // 15
        make_player("GUARDA", {{7, 4}}),                      // 16
        make_player("GUARDB", {{7, 3}}),                      // 17
        make_player("CENTRE", {{8, 4}}),                      // 18
        make_player("PASSER", {{5, 4}}),                      // 19
        make_player("TIGHT", {{2, 4}}),                       // 20
    };
}

// A slot of a special-teams unit that no player of its own position or specialty is left
// for takes the best player left whose position suits it; the punter and the kicker stay
// out of the slots of others while anyone else is left.
TEST(FillUnit, LeftoverSpecialTeamsSlotsTakeSuitedPlayersNotTheKickers) {
    empty_roster();
    const std::vector<TestPlayer> players = leftover_roster();
    for (size_t i = 0; i < players.size(); ++i) put_on_roster(static_cast<int>(i) + 1, players[i]);
    for (int unit = 9; unit <= 13; ++unit) fill_unit(unit);
    const struct {
        int unit, slot, place;
        const char* why;
    } cases[] = {
        {9, 9, 4, "kickoff CB: the better safety"},
        {9, 10, 3, "kickoff SS: the other safety"},
        {9, 11, 2, "kickoff K: the kicker"},
        {10, 11, 1, "punting P: the punter"},
        {12, 10, 4, "kick return OB: a defensive back, the best ball carrier left"},
        {12, 11, 3, "kick return FB: nobody of the group left, then roster order"},
        {13, 9, 4, "punt return CB: the better safety"},
        {13, 11, 5, "punt return TB: the halfback"},
    };
    for (const auto& c : cases) EXPECT_EQ(slot_place(c.slot, c.unit), c.place) << c.why;
    for (int unit = 9; unit <= 13; ++unit) {
        for (int s = 1; s <= unit_slots; ++s) {
            const std::string code = slot_code(s, unit);
            if (code == "K " || code == "P ") continue;
            EXPECT_NE(slot_place(s, unit), 1) << "the punter in slot " << s << " of " << unit;
            EXPECT_NE(slot_place(s, unit), 2) << "the kicker in slot " << s << " of " << unit;
        }
    }
    // A kicker's slot without a kicker takes the punter; with no one else left the
    // kickers fill the rest.
    empty_roster();
    put_on_roster(1, players[0]);
    put_on_roster(44, make_player("NOBODY", {}));
    fill_unit(11);
    EXPECT_EQ(slot_place(11, 11), 1) << "K: the punter";
    EXPECT_EQ(slot_place(1, 11), 44) << "WR: the last place, before any kicker";
    empty_roster();
    put_on_roster(2, players[1]);
    put_on_roster(3, players[0]);
    fill_unit(12);
    EXPECT_EQ(slot_place(1, 12), 2) << "no one else: the kickers, in roster order";
    EXPECT_EQ(slot_place(2, 12), 3);
}

}  // namespace
}  // namespace td::test
