/*
 * Checks how the values in LOCATORS become summary blocks in a team record, and how LOCATORS is
 * rebuilt from the blocks in TEAMS when it is absent. A block is 32 bytes: a band, a total modulo
 * 256 and fifteen pairs of running bound and roster place. redo_locators goes from the file to the
 * blocks; open_locator_file goes the other way and takes a player's value as the difference
 * between neighbouring bounds. Both work through the one current team record, so a test fills that
 * record or TEAMS first, then compares blocks, file bytes or screen text.
 */
#include "disk/locators.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_file.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

using Pair = std::pair<int, int>;  // (bound, pnum)

// One 32-byte block, decoded: col is the band, num the total modulo 256. Comparing whole blocks
// checks the padding pairs as well.
struct Block {
    int col, num;
    std::vector<Pair> pairs;  // all 15
    bool operator==(const Block&) const = default;
};

// Lets gtest print a block that differs as readable pairs.
std::ostream& operator<<(std::ostream& os, const Block& b) {
    os << "COL " << b.col << " NUM " << b.num << ":";
    for (const Pair& p : b.pairs) os << " (" << p.first << "," << p.second << ")";
    return os;
}

// Pair l sits at bytes 2 + 2l and 3 + 2l, so the fifteen pairs fill bytes 2 to 31 and b must point
// to 32 readable bytes.
Block block_of(const uint8_t* b) {
    Block block{b[0], b[1], {}};
    for (int l = 0; l < 15; ++l) block.pairs.push_back({b[2 + 2 * l], b[3 + 2 * l]});
    return block;
}

// The pairs given, then the last bound repeated with pnum 0 up to fifteen.
Block expected(int col, int num, std::vector<Pair> pairs) {
    // Without pairs the padding is (0,0), as in the block of a roster that contributes nothing.
    const int last = pairs.empty() ? 0 : pairs.back().first;
    while (pairs.size() < 15) pairs.push_back({last, 0});
    return {col, num, pairs};
}

// Places 1..values.size() hold the players 3, 4, 5, ...; their category-0 values come
// from the list, and LOCATORS holds the entries of players 1..50.
void roster_with_values(Session& s, const std::vector<int>& values, int category = 0) {
    // Four bytes per player: one for each of the categories 0 to 2, and a fourth that no total may
    // include.
    std::vector<uint8_t> locators(50 * 4, 0);
    TeamRecord& team = current_team();
    team.bytes.fill(0);
    team.set_tslot(1);
    team.set_roster_count(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const int place = static_cast<int>(i) + 1;
        // The pindex runs two ahead of the place, so mixing the two up would read a wrong entry:
        // place 1 is player 3, whose entry starts at byte 8.
        const int pindex = place + 2;
        team.set_roster_player(place, pindex);
        locators[static_cast<size_t>(pindex - 1) * 4 + static_cast<size_t>(category)] =
            static_cast<uint8_t>(values[i]);
        locators[static_cast<size_t>(pindex - 1) * 4 + 3] = 0x77;  // unused byte
    }
    // The three blocks lie side by side, 3 * 32 = 96 bytes. A pair that is not rewritten would
    // show up as (238,238).
    std::memset(team.locator_block(0), 0xEE, 96);  // old summaries go
    s.write_file("LOCATORS", locators);
}

// Here a pair is (place, value), not (bound, pnum). Places start at 1 and must not exceed count,
// because operator[] does no range check.
std::vector<int> values_at(std::initializer_list<Pair> place_values, int count) {
    std::vector<int> v(static_cast<size_t>(count), 0);
    for (const Pair& pv : place_values) v[static_cast<size_t>(pv.first - 1)] = pv.second;
    return v;
}

// Band 1 takes everything up to 36, then each band is nine wide (37 to 45 is 2, 46 to 54 is 3)
// until 9 takes all from 100 up. The cases stand on both sides of each edge.
TEST(LocatorBand, Table) {
    const Pair cases[] = {{-5, 1}, {0, 1},  {36, 1}, {37, 2},  {45, 2},  {46, 3},  {54, 3},
                          {55, 4}, {63, 4}, {64, 5}, {72, 5},  {73, 6},  {81, 6},  {82, 7},
                          {90, 7}, {91, 8}, {99, 8}, {100, 9}, {300, 9}, {1905, 9}};
    for (const Pair& c : cases) EXPECT_EQ(locator_band(c.first), c.second) << c.first;
}

// Positive values are taken from the largest down, equal ones by place, and each bound adds the
// next value to the one before. For the three players, 25 at place 7, 10 at place 3 and 10 at
// place 12 give the bounds 25, 35 and 45; the total 45 is in band 2. Bounds and total are stored
// modulo 256, but the band comes from the full total: 300 is stored as 44 and still gives band 9.
TEST(RedoLocators, SummarisesTheRosterLargestFirst) {
    // Places 1 to 15 are worth 2, places 16 and 17 worth 10. The total adds fifteen twos to 30,
    // while the pairs take both tens and thirteen twos, so the last bound is 46 and differs from
    // num.
    std::vector<int> seventeen(17, 2);
    seventeen[15] = seventeen[16] = 10;
    // Place 44 is worth 50 and leads the pairs; ones from places 1 to 14 follow with the bounds 51
    // to 64. The total stops after place 15, before the 50, and stays 15.
    std::vector<int> forty_four(44, 1);
    forty_four[43] = 50;
    std::vector<Pair> twos;
    for (int place = 1; place <= 13; ++place) twos.push_back({20 + 2 * place, place});
    std::vector<Pair> ones = {{50, 44}};
    for (int place = 1; place <= 14; ++place) ones.push_back({50 + place, place});

    struct Case {
        const char* what;
        std::vector<int> values;
        Block block0;
    };
    // The -5 is stored as byte 251 and must not contribute, so the values have to be read as
    // signed bytes.
    const Case cases[] = {
        {"three players", values_at({{3, 10}, {7, 25}, {12, 10}}, 12),
         expected(2, 45, {{25, 7}, {35, 3}, {45, 12}})},
        {"no positive value", values_at({{2, -5}, {4, 0}}, 5), expected(1, 0, {})},
        {"empty roster", {}, expected(1, 0, {})},
        // The 15 largest make the pairs; the first 15 in roster order make the total.
        {"seventeen contributors", seventeen,
         expected(1, 30,
                  [&] {
                      std::vector<Pair> p = {{10, 16}, {20, 17}};
                      p.insert(p.end(), twos.begin(), twos.end());
                      return p;
                  }())},
        {"total 300", values_at({{1, 100}, {2, 100}, {3, 100}}, 3),
         expected(9, 44, {{100, 1}, {200, 2}, {44, 3}})},
        {"the whole roster contributes", forty_four, expected(1, 15, ones)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        roster_with_values(s, c.values);
        const RunResult r = s.run([] { redo_locators(); });
        ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
        EXPECT_EQ(block_of(current_team().locator_block(0)), c.block0);
        // Categories 1 and 2 are zero throughout LOCATORS, yet their blocks must be rewritten too,
        // from 0xEE to band 1 with nothing in it.
        EXPECT_EQ(block_of(current_team().locator_block(1)), expected(1, 0, {}));
        EXPECT_EQ(block_of(current_team().locator_block(2)), expected(1, 0, {}));
    }
}

TEST(RedoLocators, EachCategoryHasItsBlockAndOnlyTheRosterCounts) {
    Session s;
    roster_with_values(s, values_at({{1, 9}, {2, 4}}, 3), 2);
    TeamRecord& team = current_team();
    team.set_roster_player(3, 500);  // beyond the end of LOCATORS: counts as zero
    team.set_roster_player(5, 3);    // beyond roster_count: not counted
    // The 330 bytes before the first block hold the rest of the team's data, which redo_locators
    // must leave alone.
    const std::vector<uint8_t> unchanged(team.bytes.begin(), team.bytes.begin() + 330);
    redo_locators();
    EXPECT_EQ(block_of(team.locator_block(0)), expected(1, 0, {}));
    EXPECT_EQ(block_of(team.locator_block(2)), expected(1, 13, {{9, 1}, {13, 2}}));
    EXPECT_EQ(std::vector<uint8_t>(team.bytes.begin(), team.bytes.begin() + 330), unchanged);
    EXPECT_EQ(team.roster_player(3), 500);

    // A damaged roster count still covers only the 44 places.
    team.set_roster_count(200);
    for (int k = 1; k <= 44; ++k) team.set_roster_player(k, 3);
    redo_locators();
    // Player 3 is worth 9 in category 2, so the first fifteen contributors add up to 135.
    EXPECT_EQ(block_of(team.locator_block(2)).num, 15 * 9 % 256);
}

// A pindex past the end of LOCATORS counts as zero, but one below 1 has no offset at all: (0 - 1)
// * 4 is negative. The run must stop with the message.
TEST(RedoLocators, APlaceWithoutPlayerInsideTheCountEndsTheProgram) {
    for (int pindex : {0, -3}) {
        Session s;
        roster_with_values(s, {5, 5, 5});
        current_team().set_roster_player(2, pindex);
        const RunResult r = s.run([] { redo_locators(); });
        EXPECT_EQ(r.outcome, Outcome::program_ended);
        EXPECT_EQ(s.text(11, 16, 28), " redo_locators: lseek error ") << s.screen_dump();
    }
}

// A team record with the given roster (pindex per place) and category-0 pairs.
std::vector<uint8_t> team_record(int tslot, std::vector<int> roster, std::vector<Pair> pairs,
                                 int category = 0) {
    // The tslot is at byte 32, the roster count at 33, the blocks start at 330, and 44 two-byte
    // places run from 426 to the end: 426 + 88 = 514. Band and total stay 0, since the rebuild
    // gets by with the pairs alone.
    std::vector<uint8_t> r(514, 0);
    r[32] = static_cast<uint8_t>(tslot);
    r[33] = static_cast<uint8_t>(roster.size());
    for (size_t k = 0; k < roster.size(); ++k) {
        // Low byte first; a pindex of -1 becomes 0xFF 0xFF.
        r[426 + 2 * k] = static_cast<uint8_t>(roster[k] & 0xFF);
        r[427 + 2 * k] = static_cast<uint8_t>((roster[k] >> 8) & 0xFF);
    }
    const size_t block = 330 + 32 * static_cast<size_t>(category);
    for (size_t l = 0; l < pairs.size(); ++l) {
        r[block + 2 + 2 * l] = static_cast<uint8_t>(pairs[l].first);
        r[block + 3 + 2 * l] = static_cast<uint8_t>(pairs[l].second);
    }
    return r;
}

// Records lie back to back, so the nth one given is the record of tslot n.
std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> records) {
    std::vector<uint8_t> all;
    for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
    return all;
}

// In team 1, bound 200 gives player 3 the value 200, and the next bound gives player 1 44 - 200 =
// -156, which is 100 modulo 256. Team 2's only pair names place 2, player 3, whose 200 becomes 7.
// Its empty place 1 does no harm because no pair names it.
TEST(RebuildLocators, AThreePlayerDisk) {
    Session s;
    std::filesystem::remove(s.path("LOCATORS"));
    // The last 40 bytes are half a record and make no fourth player, so the new file has 3 * 4 =
    // 12 bytes.
    s.write_file("PLAYERS", std::vector<uint8_t>(3 * 80 + 40, 0));
    // Team 1 names players 3 and 1; team 2 names player 3 again and wins him. The bounds
    // run over 255: values are taken modulo 256. The third record is a free slot.
    s.write_file("TEAMS", joined({team_record(1, {3, 1}, {{200, 1}, {44, 2}}),
                                  team_record(2, {0, 3}, {{7, 2}}), std::vector<uint8_t>(514, 0)}));
    std::vector<uint8_t> head;
    const RunResult r = s.run([&] {
        DiskFile f = open_locator_file("LOCATORS");
        head.resize(12);
        EXPECT_EQ(f.file().read(head.data(), 12), 12);  // handed back at offset 0
    });
    ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
    const std::vector<uint8_t> want = {100, 0, 0, 0,   // player 1
                                       0,   0, 0, 0,   // player 2: in no block
                                       7,   0, 0, 0};  // player 3: the later team wins
    EXPECT_EQ(s.file("LOCATORS"), want);
    EXPECT_EQ(head, want);
    EXPECT_EQ(s.text(1, 1, 5), " 12  ");
    EXPECT_EQ(s.text(2, 1, 5), " OK  ");
    // What the rebuild leaves behind: the last record of TEAMS as the current team.
    EXPECT_EQ(current_team().tslot(), 0);
}

// A rebuild from this TEAMS would give player 1 the value 9, so the first byte would no longer be
// 1.
TEST(RebuildLocators, AnExistingFileIsOpenedAsItIs) {
    Session s;
    s.write_file("LOCATORS", {1, 2, 3, 4});
    s.write_file("TEAMS", team_record(1, {1}, {{9, 1}}));
    s.write_file("PLAYERS", std::vector<uint8_t>(80, 0));
    const RunResult r = s.run([] { open_locator_file("LOCATORS"); });
    ASSERT_EQ(r.outcome, Outcome::returned);
    EXPECT_EQ(s.file("LOCATORS"), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// A pair has to lead to one of the 44 places, and the place to a pindex that PLAYERS holds. The
// cases break this at place 2 without a player, at place 45, at pindex -1, and at player 3 on a
// disk of two.
TEST(RebuildLocators, BlocksThatDoNotFitTheDiskEndTheProgram) {
    struct Case {
        const char* what;
        std::vector<int> roster;
        Pair pair;
    };
    const Case cases[] = {
        {"an empty roster place", {1, 0}, {5, 2}},
        {"a place beyond the roster", {1}, {5, 45}},
        {"a negative pindex", {-1}, {5, 1}},
        {"a player PLAYERS does not hold", {1, 3}, {5, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::filesystem::remove(s.path("LOCATORS"));
        s.write_file("PLAYERS", std::vector<uint8_t>(2 * 80, 0));
        s.write_file("TEAMS", team_record(1, c.roster, {c.pair}));
        const RunResult r = s.run([] { open_locator_file("LOCATORS"); });
        EXPECT_EQ(r.outcome, Outcome::program_ended);
        EXPECT_EQ(s.text(11, 16, 26), " fill_locator: pindex bad ") << s.screen_dump();
    }
}

TEST(RebuildLocators, FilesThatCannotBeWrittenEndTheProgram) {
    Session s;
    s.write_file("PLAYERS", std::vector<uint8_t>(80, 0));
    std::filesystem::remove(s.path("LOCATORS"));
    write_fault = {WriteFault::fail, 1};
    RunResult r = s.run([&] { rebuild_locators(disk_file_name("LOCATORS")); });
    // The fault is global state, so it is cleared right after the run, before anything else
    // writes.
    write_fault = {};
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(s.find("Could not FINISH LOCATERS file").first, 0) << s.screen_dump();
    // A partly written file must not stay behind: the next open would find it and take it as it
    // is.
    EXPECT_FALSE(std::filesystem::exists(s.path("LOCATORS")));

    // Something that is there but is no plain file is refused, not rebuilt over.
    std::filesystem::create_directory(s.path("LOCATORS"));
    r = s.run([] { open_locator_file("LOCATORS"); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(s.find("LOCATORS.001 is not a regular file").first, 0) << s.screen_dump();
    EXPECT_TRUE(std::filesystem::is_directory(s.path("LOCATORS")));
}

// The rebuild reads TEAMS through the current team record, so the team in memory has to be back in
// place before its blocks are made. They then use its new roster: player 2 is worth 7 at place 3,
// player 4 is worth 3 at place 2, giving the bounds 7 and 10.
TEST(RedoLocators, ARebuildKeepsTheTeamBeingDraftedAndTheLeagueTable) {
    Session s;
    DiskBuilder b;
    b.league(1, "On disk");
    b.write(s);
    std::filesystem::remove(s.path("LOCATORS"));
    s.write_file("PLAYERS", std::vector<uint8_t>(4 * 80, 0));
    // On disk, team 1 gives player 2 the value 7 and team 2 gives player 4 the value 3.
    s.write_file("TEAMS", joined({team_record(1, {2}, {{7, 1}}), team_record(2, {4}, {{3, 1}})}));

    load_league_table();
    // Changed in memory only, so reading the table from disk again would bring back the old name.
    league_entry(0).set_name("In memory");
    // Team 1 is being drafted: player 2 has moved to place 3, player 4 has joined.
    TeamRecord& team = current_team();
    team.bytes = {};
    team.set_tslot(1);
    team.set_city("Drafting");
    team.set_roster_count(3);
    team.set_roster_player(1, 1);
    team.set_roster_player(2, 4);
    team.set_roster_player(3, 2);

    const RunResult r = s.run([] { redo_locators(); });
    ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(team.city(), "Drafting");
    EXPECT_EQ(team.roster_player(3), 2);
    EXPECT_EQ(block_of(team.locator_block(0)), expected(1, 10, {{7, 3}, {10, 2}}));
    EXPECT_EQ(league_entry(0).name(), "In memory");
    // The file follows the rosters in TEAMS: player 2 has his entry at byte 4, player 4 at byte
    // 12.
    EXPECT_EQ(s.file("LOCATORS"),
              (std::vector<uint8_t>{0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace td::test
