/*
 * Checks the league table, a flat byte array in league_state that mirrors the LEAGUE file. The
 * league, conference, division and place views write straight through to that array, so the tests
 * set a value through a view and look for it at a raw offset, or the other way round. Views take
 * indexes from 0, while the place_at family of offsets and DiskBuilder count from 1.
 * load_league_table fills the array from the file, save_league_table writes it back, and
 * sort_division reorders one division and then saves the table.
 */
#include "disk/league_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

const uint8_t* table() {
    return league_state.league_table.data();
}
// Meaningful only for a pointer into the shared table; a view laid over other memory, like the
// copy in the last test, has no offset here.
long offset_of(const uint8_t* p) {
    return p - table();
}

TEST(LeagueTable, ViewsAddressTheFileOffsets) {
    Session s;
    EXPECT_EQ(offset_of(league_entry(5).bytes()), 5140);
    EXPECT_EQ(offset_of(conference_entry(5, 1).bytes()), 5140 + 528);
    // The sum follows the nesting: 5 leagues of 1028 bytes, then a 28-byte league header and one
    // 500-byte conference (528), then a 28-byte conference header and three 118-byte divisions
    // (354).
    EXPECT_EQ(offset_of(division_entry(5, 1, 3).bytes()), 5140 + 528 + 28 + 354);
    // The last place of the last division ends exactly at the end of the file.
    EXPECT_EQ(offset_of(division_entry(5, 1, 3).place(7).bytes()), 6156);
    // The same place counted both ways: indexes 2, 0, 1, 3 for the views are numbers 3, 1, 2, 4
    // for place_at.
    EXPECT_EQ(offset_of(division_entry(2, 0, 1).place(3).bytes()),
              static_cast<long>(place_at(3, 1, 2, 4)));

    // The current_ fields hold indexes from 0, so 4, 1, 2 must land on league 5, conference 2,
    // division 3.
    league_state.current_league = 4;
    league_state.current_conference = 1;
    league_state.current_division = 2;
    EXPECT_EQ(offset_of(current_division_entry().bytes()), static_cast<long>(division_at(5, 2, 3)));
    EXPECT_EQ(offset_of(current_conference_entry().bytes()),
              static_cast<long>(conference_at(5, 2)));
    EXPECT_EQ(offset_of(current_league_entry().bytes()), static_cast<long>(league_at(5)));
}

// Too large and negative indexes are mixed on purpose. The test does not fix which entry they lead
// to, only that a whole team place from there still fits in the table.
TEST(LeagueTable, IndexesOutsideTheTableStayInsideIt) {
    Session s;
    league_state.current_league = 9;
    league_state.current_conference = -1;
    league_state.current_division = 7;
    const long at = offset_of(current_division_entry().place(7).bytes());
    EXPECT_GE(at, 0);
    EXPECT_LE(at + team_place_size, league_file_size);
}

TEST(LeagueTable, NamesKeepToTheirFields) {
    Session s;
    // A nonzero fill makes each write visible: a byte still 0xAA was not touched, and a 0 was put
    // there by the code under test.
    league_state.league_table.fill(0xAA);
    League league = league_entry(0);
    league.set_name(std::string(30, 'L'));
    EXPECT_EQ(table()[2], 24);
    EXPECT_EQ(table()[3 + 23], 'L');
    EXPECT_EQ(table()[3 + 24], 0);  // terminator, last byte of the field
    EXPECT_EQ(table()[28], 0xAA);   // conference 1 untouched
    EXPECT_EQ(league.name(), std::string(24, 'L'));

    Division division = division_entry(0, 0, 0);
    division.set_name("North");
    const uint8_t* d = division.bytes();
    EXPECT_EQ(d[2], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 3), 5), "North");
    EXPECT_EQ(d[8], 0);
    EXPECT_EQ(d[9], 0xAA);  // only the text and its terminator are written
    // One character more than fits: the text is cut to 18 bytes at offsets 3 to 20, with the
    // terminator at 21, right before the first team place at 22.
    division.set_name(std::string(19, 'D'));
    EXPECT_EQ(d[2], 18);
    EXPECT_EQ(d[21], 0);
    EXPECT_EQ(d[22], 0xAA);  // first team place untouched

    // A damaged length byte is cut to the field.
    division.bytes()[2] = 200;
    EXPECT_EQ(division.name().size(), 18u);
    // This name was never set, so its field still holds 0xAA and no NUL; the 24 can only come from
    // limiting the length byte, not from finding a terminator.
    conference_entry(0, 1).bytes()[2] = 255;
    EXPECT_EQ(conference_entry(0, 1).name().size(), 24u);

    // d still points at this division, so the loop sees the clearing through the older pointer,
    // and the byte after the entry shows that the next division was spared.
    division.clear();
    for (int i = 0; i < division_entry_size; ++i) ASSERT_EQ(d[i], 0) << i;
    EXPECT_EQ(d[division_entry_size], 0xAA);
    TeamPlace place = division_entry(0, 0, 1).place(0);
    place.clear();
    for (int i = 0; i < team_place_size; ++i) ASSERT_EQ(place.bytes()[i], 0) << i;
    EXPECT_EQ(place.bytes()[team_place_size], 0xAA);
}

TEST(LeagueTable, LoadReadsTheFileAndSaveWritesItWhole) {
    Session s;
    DiskBuilder b;
    b.league(6, "Last").conference(6, 2, "C").division(6, 2, 4, "D");
    for (int i = 0; i < 8; ++i) b.team(6, 2, 4, "City", "Team", i, 1, 0);
    b.write(s);
    load_league_table();
    EXPECT_EQ(std::vector<uint8_t>(table(), table() + league_file_size), b.league_bytes);
    EXPECT_EQ(division_entry(5, 1, 3).place(7).tslot(), 8);
    EXPECT_EQ(division_entry(5, 1, 3).place(7).won(), 7);

    // Changes memory only; the value reaches the file with the save below, as the little-endian
    // word at byte 6 of the last place.
    division_entry(5, 1, 3).place(7).set_tied(42);
    save_league_table();
    const std::vector<uint8_t> file = s.file("LEAGUE");
    ASSERT_EQ(file.size(), 6168u);
    EXPECT_EQ(le16_at(file, 6156 + 6), 42);
}

TEST(LeagueTable, ShortFileCountsMissingBytesAsZero) {
    Session s;
    DiskBuilder b;
    // League 6 lies far beyond byte 100, so this first load leaves nonzero bytes there. Without
    // them the short load could pass by leaving the old tail in place.
    b.league(1, "First").league(6, "Sixth");
    b.write(s);
    load_league_table();
    ASSERT_EQ(table()[league_at(6)], 1);

    std::vector<uint8_t> short_file(b.league_bytes.begin(), b.league_bytes.begin() + 100);
    s.write_file("LEAGUE", short_file);
    load_league_table();
    EXPECT_EQ(league_entry(0).name(), "First");
    for (int i = 100; i < league_file_size; ++i) ASSERT_EQ(table()[i], 0) << i;

    s.write_file("LEAGUE", {});
    league_state.league_table.fill(7);
    load_league_table();
    for (int i = 0; i < league_file_size; ++i) ASSERT_EQ(table()[i], 0) << i;
}

TEST(StandingKey, Examples) {
    struct Case {
        int won, lost, tied;
        int32_t key;
    };
    // The expected keys equal the winning percentage in thousandths, cut down to a whole number,
    // plus the wins, with a tie as half a win. For 10-1-0 that is 10000 / 11 = 909, plus 10 = 919,
    // so a 1-0 team with 1001 ranks ahead of it. A sum of games of zero or less gives 0.
    const Case cases[] = {
        {1, 0, 0, 1001},   {10, 1, 0, 919}, {20, 3, 0, 889}, {2, 2, 0, 502},
        {1, 1, 0, 501},    {0, 0, 1, 500},  {0, 5, 0, 0},    {0, 0, 0, 0},
        {99, 99, 99, 599}, {1, -1, 0, 0},  // damaged: no games in sum, no division by zero
        {-3, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standing_key(c.won, c.lost, c.tied), c.key)
            << c.won << "-" << c.lost << "-" << c.tied;
}

struct Standing {
    int tslot, won, lost, tied;
    bool operator==(const Standing&) const = default;
};

// Lets a failed comparison print standings as "{3: 1-0-0}" rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const Standing& t) {
    return os << "{" << t.tslot << ": " << t.won << "-" << t.lost << "-" << t.tied << "}";
}

TEST(SortDivision, OrdersByStandingAndSavesTheTable) {
    struct Case {
        const char* what;
        std::vector<Standing> before;  // places 1..n; the rest stay empty
        std::vector<Standing> after;
    };
    // In the first case the keys are 889, 919 and 1001, so the order is reversed although team 1
    // has the most wins. A place with tslot 0 counts as empty: it is dropped and the teams behind
    // it move up, which is why after can be shorter than before.
    const Case cases[] = {
        {"percentage first, then wins",
         {{1, 20, 3, 0}, {2, 10, 1, 0}, {3, 1, 0, 0}},
         {{3, 1, 0, 0}, {2, 10, 1, 0}, {1, 20, 3, 0}}},
        {"no games at all: unchanged",
         {{4, 0, 0, 0}, {2, 0, 0, 0}, {9, 0, 0, 0}},
         {{4, 0, 0, 0}, {2, 0, 0, 0}, {9, 0, 0, 0}}},
        {"equal keys keep their order",
         {{5, 0, 3, 0}, {6, 2, 0, 0}, {7, 2, 0, 0}, {8, 3, 0, 0}},
         {{8, 3, 0, 0}, {6, 2, 0, 0}, {7, 2, 0, 0}, {5, 0, 3, 0}}},
        {"zero keys keep their order behind",
         {{1, 0, 0, 0}, {2, 0, 4, 0}, {3, 1, 1, 0}, {4, 0, 0, 0}, {5, 0, 0, 1}},
         {{3, 1, 1, 0}, {5, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 4, 0}, {4, 0, 0, 0}}},
        {"a gap is closed",
         {{1, 1, 5, 0}, {0, 0, 0, 0}, {3, 4, 0, 0}},
         {{3, 4, 0, 0}, {1, 1, 5, 0}}},
        {"eight places",
         {{1, 0, 8, 0},
          {2, 1, 7, 0},
          {3, 2, 6, 0},
          {4, 3, 5, 0},
          {5, 4, 4, 0},
          {6, 5, 3, 0},
          {7, 6, 2, 0},
          {8, 7, 1, 0}},
         {{8, 7, 1, 0},
          {7, 6, 2, 0},
          {6, 5, 3, 0},
          {5, 4, 4, 0},
          {4, 3, 5, 0},
          {3, 2, 6, 0},
          {2, 1, 7, 0},
          {1, 0, 8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        Division division = division_entry(2, 1, 3);
        division.set_exists(true);
        // Set to the number of real teams, without the gap, because the sort is expected to leave
        // the count as it finds it.
        division.set_team_count(static_cast<int>(c.after.size()));
        for (size_t p = 0; p < c.before.size(); ++p) {
            TeamPlace place = division.place(static_cast<int>(p));
            place.set_tslot(c.before[p].tslot);
            place.set_won(c.before[p].won);
            place.set_lost(c.before[p].lost);
            place.set_tied(c.before[p].tied);
            place.bytes()[8] = 0x5A;  // the reserved bytes travel with their team
        }
        // Standings left behind in an empty place must not survive the sort.
        if (c.before.size() < 8) division.place(7).set_won(3);
        sort_division(division);

        std::vector<Standing> after;
        for (int p = 0; p < static_cast<int>(c.after.size()); ++p) {
            const TeamPlace place = division.place(p);
            after.push_back({place.tslot(), place.won(), place.lost(), place.tied()});
            EXPECT_EQ(place.bytes()[8], 0x5A);
        }
        EXPECT_EQ(after, c.after);
        // Places behind the last team must be zero in all their bytes, including the 0x5A written
        // into the gap and the 3 wins left in the eighth place.
        for (int p = static_cast<int>(c.after.size()); p < 8; ++p)
            for (int i = 0; i < team_place_size; ++i)
                ASSERT_EQ(division.place(p).bytes()[i], 0) << p;
        EXPECT_EQ(division.team_count(), static_cast<int>(c.after.size()));
        EXPECT_EQ(s.file("LEAGUE"), std::vector<uint8_t>(table(), table() + league_file_size));
    }
}

TEST(SortDivision, ACopyIsSortedButTheTableIsWhatIsSaved) {
    Session s;
    std::vector<uint8_t> copy(division_entry_size, 0);
    // A view over a local buffer, not over the table. The sort must reorder the buffer, moving
    // team 2 with its one win ahead of team 1, while LEAGUE still gets the shared table,
    // recognised by the 77 in its very first place.
    Division division(copy.data());
    division.place(0).set_tslot(1);
    division.place(1).set_tslot(2);
    division.place(1).set_won(1);
    division_entry(0, 0, 0).place(0).set_tslot(77);
    sort_division(division);
    EXPECT_EQ(division.place(0).tslot(), 2);
    EXPECT_EQ(division.place(1).tslot(), 1);
    EXPECT_EQ(le16_at(s.file("LEAGUE"), place_at(1, 1, 1, 1)), 77);
}

}  // namespace
}  // namespace td::test
