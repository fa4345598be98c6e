#include "disk/roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "disk/team_file.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

// The draft disk's team as the current team record, its roster loaded.
void load_disk_team(Session& s, const DraftDisk& disk) {
    // load_team comes first, since load_roster takes the pindexes from the current team record. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(s.run([&] {
                   load_team(disk.tslot);
                   load_roster();
               }).outcome,
              Outcome::returned);
}

std::vector<int> roster_words() {
    std::vector<int> words;
    for (int p = 1; p <= roster_places; ++p) words.push_back(current_team().roster_player(p));
    return words;
}
// The word at place p is the place its player had before the move, or 0 if he had none.
std::vector<int> map_words() {
    std::vector<int> words;
    for (int p = 1; p <= roster_places; ++p) words.push_back(place_map(p));
    return words;
}
std::vector<int> padded(std::vector<int> v) {
    v.resize(roster_places, 0);
    return v;
}

TEST(Roster, LoadReadsEveryPlaceAndLeavesMissingPlayersEmpty) {
    Session s;
    // Place 3 is beyond roster_count, place 2 lies past the end of PLAYERS.
    DraftDisk disk(s, {2, 99, 4}, 1);
    load_disk_team(s, disk);
    EXPECT_EQ(roster_record(1).last_name(), "ADAMS");
    EXPECT_EQ(roster_record(2).bytes, PlayerRecord{}.bytes);
    EXPECT_EQ(roster_record(3).last_name(), "BAKER");
    EXPECT_EQ(roster_record(44).bytes, PlayerRecord{}.bytes);

    // Places 1 to 3 all hold a pindex, so the count rises from the stored 1 to 3, although place 2
    // has no player record.
    s.run([] { count_roster_places(); });
    EXPECT_EQ(current_team().roster_count(), 3);
}

// Pool entries are numbered from 1; the numbers just outside, 0 and 1501, give an empty name.
TEST(Roster, PoolIsSizedFromPlayers) {
    Session s;
    std::vector<TestPlayer> many(1500, TestPlayer{.last = "SAME", .first = "X"});
    many.back().last = "LAST";
    write_players(s, many);
    s.run([] { load_pool(); });
    EXPECT_EQ(pool_size(), 1500);
    EXPECT_EQ(pool_entry(1500).last_name(), "LAST");
    EXPECT_EQ(pool_entry(1501).last_name(), "");
    EXPECT_EQ(pool_entry(0).last_name(), "");
}

// ADAMS comes from place 4, MILLER from 2, the first SMITH P from 1, the added copy from nowhere
// (0) and SMITH W from 3, which makes the map 4, 2, 1, 0, 3. The slot that named place 1 must now
// name 3, and its second byte stays. A slot that was vacant before raises no caution.
TEST(Roster, SortByNameKeepsEqualNamesAndMovesTheUnitSlots) {
    Session s;
    // SMITH P (18), MILLER (1), SMITH W (19), ADAMS (2); two more SMITH P copies.
    DraftDisk disk(s, {18, 1, 19, 2});
    load_disk_team(s, disk);
    s.run([] {
        TeamRecord& team = current_team();
        reset_place_map();
        // A fifth player added after the map was reset: no former place.
        team.set_roster_player(5, 18);
        read_player(18, roster_record(5));
        team.set_roster_count(5);
        team.unit_slot(1, 1)[0] = 1;  // the first SMITH P
        team.unit_slot(1, 1)[1] = 0x5A;
        team.unit_slot(2, 13)[0] = 4;  // ADAMS
        team.unit_slot(3, 5)[0] = 0;   // vacant, stays vacant
        sort_roster();
    });
    EXPECT_EQ(roster_words(), padded({2, 1, 18, 18, 19}));
    EXPECT_EQ(map_words(), padded({4, 2, 1, 0, 3}));
    EXPECT_EQ(roster_record(1).last_name(), "ADAMS");
    EXPECT_EQ(roster_record(5).first_name(), "WOHN");
    EXPECT_EQ(current_team().unit_slot(1, 1)[0], 3);
    EXPECT_EQ(current_team().unit_slot(1, 1)[1], 0x5A);
    EXPECT_EQ(current_team().unit_slot(2, 13)[0], 1);
    EXPECT_EQ(current_team().unit_slot(3, 5)[0], 0);
    EXPECT_FALSE(roster_state.vacancy_caution);
}

// Removing places 3 and 7 moves later players up: place 10 becomes 8. No map word is 7 any more,
// so the slot naming 7 falls vacant and the caution is raised.
TEST(Roster, CompactKeepsOrderAndTheMapTellsFormerPlaces) {
    Session s;
    const std::vector<int> ten = {2, 4, 27, 28, 5, 22, 29, 7, 23, 8};
    DraftDisk disk(s, ten);
    load_disk_team(s, disk);
    s.run([] {
        TeamRecord& team = current_team();
        reset_place_map();
        for (int p : {3, 7}) {
            team.set_roster_player(p, 0);
            place_map(p) = 0;
        }
        team.set_roster_count(8);
        team.unit_slot(1, 1)[0] = 7;   // a removed player: vacant
        team.unit_slot(4, 2)[0] = 10;  // follows his player to place 8
        compact_roster();
        // Needs the map as compact_roster leaves it, so it has to run second; sort_roster moves
        // the slots by itself.
        remap_unit_slots();
    });
    EXPECT_EQ(roster_words(), padded({2, 4, 28, 5, 22, 7, 23, 8}));
    EXPECT_EQ(map_words(), padded({1, 2, 4, 5, 6, 8, 9, 10}));
    EXPECT_EQ(current_team().unit_slot(1, 1)[0], 0);
    EXPECT_EQ(current_team().unit_slot(4, 2)[0], 8);
    EXPECT_TRUE(roster_state.vacancy_caution);
}

// The first and the last of the 44 places: a gap at place 1 of a full roster brings
// place 44 to 43, and a player alone on place 44 comes to place 1, his unit slot with him.
TEST(Roster, CompactReachesTheLastPlace) {
    const struct {
        const char* what;
        std::vector<int> removed;  // of a full roster
        int from, to;              // where place 44's player goes
    } cases[] = {
        {"a gap at place 1", {1}, 44, 43},
        {"alone on place 44", {}, 44, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::vector<int> roster;
        for (int p = 1; p <= roster_places; ++p) roster.push_back(1 + (p - 1) % 30);
        DraftDisk disk(s, roster);
        load_disk_team(s, disk);
        const int last = current_team().roster_player(44);
        s.run([&] {
            TeamRecord& team = current_team();
            reset_place_map();
            for (int p = 1; p < roster_places; ++p) {
                const bool gone = c.removed.empty() || std::find(c.removed.begin(), c.removed.end(),
                                                                 p) != c.removed.end();
                if (!gone) continue;
                team.set_roster_player(p, 0);
                place_map(p) = 0;
            }
            team.set_roster_count(c.removed.empty() ? 1 : roster_places - 1);
            team.unit_slot(11, 13)[0] = 44;
            compact_roster();
            remap_unit_slots();
        });
        EXPECT_EQ(current_team().roster_player(c.to), last);
        EXPECT_EQ(current_team().roster_player(44), 0);
        EXPECT_EQ(place_map(c.to), 44);
        EXPECT_EQ(current_team().unit_slot(11, 13)[0], c.to);
    }
}

TEST(Roster, EmptyRoster) {
    Session s;
    DraftDisk disk(s);
    load_disk_team(s, disk);
    s.run([] {
        reset_place_map();
        sort_roster();
    });
    EXPECT_EQ(map_words(), padded({}));
    EXPECT_EQ(roster_words(), padded({}));
}

}  // namespace
}  // namespace td::test
