/*
 * Checks the name fields of team records, the name cache and the TSLOTS file that tells which team
 * slots are taken. A tslot from 1 to 150 selects a byte in TSLOTS, a 514-byte record in TEAMS and
 * an entry in the cache, whose entry 0 stays blank for tslots out of range. Names travel from a
 * cache entry to the disk through write_team_names, and from the disk to the cache through
 * load_team_name_cache.
 */
#include "disk/team_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/video.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// Each name is a length byte followed by 14 characters: the city takes bytes 0 to 14, the nickname
// 15 to 29. Filling the record with 0xEE first makes a stray write visible.
TEST(TeamRecordNames, KeepToTheirFields) {
    TeamRecord r;
    r.bytes.fill(0xEE);
    r.set_city(std::string(20, 'C'));
    EXPECT_EQ(r.bytes[0], 14);
    EXPECT_EQ(r.bytes[14], 'C');
    EXPECT_EQ(r.bytes[15], 0xEE);  // nickname length untouched
    r.set_nickname("Bears");
    EXPECT_EQ(r.bytes[15], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[16]), 5), "Bears");
    EXPECT_EQ(r.bytes[21], 0xEE);  // the characters and the length, nothing else
    EXPECT_EQ(r.city(), std::string(14, 'C'));
    EXPECT_EQ(r.nickname(), "Bears");

    // A damaged length byte never reads past the field.
    r.bytes[0] = 200;
    // One more than the field holds; without the cap the nickname would take in byte 30, where the
    // year begins.
    r.bytes[15] = 15;
    EXPECT_EQ(r.city().size(), 14u);
    EXPECT_EQ(r.nickname().size(), 14u);

    r.bytes[32] = 150;
    EXPECT_EQ(r.tslot(), 150);
}

// The limit cuts the joined text, not the single names: 13 + 1 + 10 characters make up the 24 of
// "San Francisco Forty-Nine", and a limit of 5 cuts into the city. The blank stays even when both
// names are empty.
TEST(TeamNameEntry, DisplayNameIsCityBlankNicknameCut) {
    struct Case {
        const char* city;
        const char* nickname;
        size_t limit;
        const char* shown;
    };
    const Case cases[] = {
        {"Chicago", "Bears", 24, "Chicago Bears"},
        {"San Francisco", "Forty-Niners", 24, "San Francisco Forty-Nine"},
        {"Abcdefghijklmn", "Opqrstuvwxyz12", 40, "Abcdefghijklmn Opqrstuvwxyz12"},
        {"", "", 24, " "},
        {"Chicago", "Bears", 5, "Chica"},
    };
    for (const Case& c : cases) {
        TeamNameEntry e;
        e.set_city(c.city);
        e.set_nickname(c.nickname);
        EXPECT_EQ(e.display_name(c.limit), c.shown);
    }
}

// team_name returns a reference, so a caller can write into the shared entry 0. It has to be blank
// again on the next call with a tslot out of range, or one caller's text would appear as another's
// team.
TEST(TeamNameCache, TslotsOutsideTheRangeGiveTheBlankEntry) {
    Session s;
    team_name(0).set_city("Garbage");  // a careless caller
    for (int tslot : {0, -1, 151, 1000}) {
        EXPECT_EQ(&team_name(tslot), &team_slot_state.team_name_cache[0]);
        EXPECT_EQ(team_name(tslot).bytes, TeamNameEntry{}.bytes);
    }
    EXPECT_EQ(&team_name(150), &team_slot_state.team_name_cache[150]);
}

// Byte t - 1 belongs to tslot t, and 1 means taken. at() throws if a tslot does not fit the size.
std::vector<uint8_t> slots_in_use(std::initializer_list<int> tslots, size_t size = 150) {
    std::vector<uint8_t> b(size, 0);
    for (int t : tslots) b.at(static_cast<size_t>(t - 1)) = 1;
    return b;
}

// Slots that a short file lacks are free: ten taken bytes lead to slot 11, and the file is then
// written out to 150 bytes. A result of 0 means that no slot is free, and the file stays as it is.
TEST(Tslots, AllocateTakesTheLowestFree) {
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        int expected;
        std::vector<uint8_t> after;
    };
    std::vector<uint8_t> full(150, 1);
    std::vector<uint8_t> all_but_150(150, 1);
    all_but_150[149] = 0;
    const Case cases[] = {
        {"blank disk", slots_in_use({}), 1, slots_in_use({1})},
        {"a dropped team's slot is reused", slots_in_use({1, 2, 4, 5}), 3,
         slots_in_use({1, 2, 3, 4, 5})},
        {"the last slot", all_but_150, 150, full},
        {"full: nothing written", full, 0, full},
        {"short file written out to 150", std::vector<uint8_t>(10, 1), 11,
         slots_in_use({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"empty file", {}, 1, slots_in_use({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.write_file("TSLOTS", c.before);
        EXPECT_EQ(allocate_tslot(), c.expected);
        EXPECT_EQ(s.file("TSLOTS"), c.after);
    }
}

TEST(Tslots, SetAndCount) {
    Session s;
    s.write_file("TSLOTS", std::vector<uint8_t>(20, 1));
    EXPECT_EQ(count_free_tslots(), 130);  // the missing 130 count as free
    // Marking slot 150 extends the file to its full length and leaves 129 slots free; releasing
    // slot 5 brings the count back to 130.
    set_tslot(150, true);
    EXPECT_EQ(s.file("TSLOTS").size(), 150u);
    EXPECT_EQ(s.file("TSLOTS")[149], 1);
    set_tslot(5, false);
    EXPECT_EQ(s.file("TSLOTS")[4], 0);
    EXPECT_EQ(count_free_tslots(), 130);

    // Slots outside 1..150 are refused without touching the file.
    const std::vector<uint8_t> before = s.file("TSLOTS");
    for (int bad : {0, -1, 151, 256}) {
        set_tslot(bad, true);
        set_tslot(bad, false);
    }
    EXPECT_EQ(s.file("TSLOTS"), before);

    s.write_file("TSLOTS", std::vector<uint8_t>(150, 1));
    EXPECT_EQ(count_free_tslots(), 0);
}

// Creating starts from zeros, then sets the names, the tslot and the year at bytes 30 and 38.
// Tslot 3 begins at 2 * 514, so a file of one record grows to three, and the record already there
// keeps its bytes.
TEST(WriteTeamNames, CreatingBuildsAFreshRecordOnThisDisk) {
    Session s(1990);
    s.write_file("TEAMS", std::vector<uint8_t>(514, 0x11));  // record 1 belongs to someone else
    TeamNameEntry& entry = team_name(3);
    entry.set_city("Chicago");
    entry.set_nickname("Bears");
    entry.bytes[29] = 0;
    write_team_names(3, true);

    const std::vector<uint8_t> teams = s.file("TEAMS");
    ASSERT_EQ(teams.size(), 3u * 514);
    const size_t r = 2 * 514;
    EXPECT_EQ(teams[r], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&teams[r + 1]), 7), "Chicago");
    EXPECT_EQ(teams[r + 15], 5);
    EXPECT_EQ(le16_at(teams, r + 30), 1990);
    EXPECT_EQ(teams[r + 32], 3);
    EXPECT_EQ(le16_at(teams, r + 38), 1990);
    // Samples from the rest of the record, among them the roster count (33), the first locator
    // block (330), the first roster place (426) and the last byte.
    for (size_t i : {33, 34, 37, 40, 44, 330, 426, 513}) EXPECT_EQ(teams[r + i], 0) << i;
    EXPECT_EQ(teams[0], 0x11);
    EXPECT_EQ(teams[513], 0x11);
    // The year also goes back into the cache entry, which had only the names set.
    EXPECT_EQ(entry.year(), 1990);
}

// With false as the second argument only the names change. The roster and both years on disk stay,
// although the entry in memory says 2001.
TEST(WriteTeamNames, RenamingKeepsTheRestOfTheRecord) {
    Session s(1990);
    DiskBuilder b;
    b.league(1, "L").conference(1, 1, "C").division(1, 1, 1, "D");
    b.team(1, 1, 1, "Old", "Name", 0, 0, 0, 1985);
    b.teams_bytes[33] = 2;    // roster count
    b.teams_bytes[426] = 17;  // roster place 1
    b.write(s);
    TeamNameEntry& entry = team_name(1);
    entry.set_city("New");
    entry.set_nickname("Team");
    entry.set_year(2001);  // years go to the record through load_team/save_team, not here
    write_team_names(1, false);

    const std::vector<uint8_t> teams = s.file("TEAMS");
    ASSERT_EQ(teams.size(), 514u);
    EXPECT_EQ(teams[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&teams[1]), 3), "New");
    EXPECT_EQ(teams[15], 4);
    EXPECT_EQ(le16_at(teams, 30), 1985);
    EXPECT_EQ(teams[32], 1);
    EXPECT_EQ(teams[33], 2);
    EXPECT_EQ(teams[426], 17);
    EXPECT_EQ(le16_at(teams, 38), 1985);
}

TEST(WriteTeamNames, TslotOutsideTheRangeWritesNothing) {
    Session s;
    for (int bad : {0, 151}) {
        write_team_names(bad, true);
        clear_team_record(bad);
    }
    EXPECT_TRUE(s.file("TEAMS").empty());
}

// Records 1 and 3 border the cleared range, so bytes 513 and 1028 would show a wrong offset or
// length.
TEST(ClearTeamRecord, WritesZerosAtTheTslot) {
    Session s;
    s.write_file("TEAMS", std::vector<uint8_t>(3 * 514, 0x22));
    clear_team_record(2);
    const std::vector<uint8_t> teams = s.file("TEAMS");
    ASSERT_EQ(teams.size(), 3u * 514);
    EXPECT_EQ(teams[513], 0x22);
    for (size_t i = 514; i < 1028; ++i) ASSERT_EQ(teams[i], 0) << i;
    EXPECT_EQ(teams[1028], 0x22);
}

// Only whole records count: the 100-byte piece at the end would cover the 32 bytes of an eleventh
// entry, yet entry 11 must stay blank.
TEST(TeamNameCache, LoadsTheFirst32BytesOfEachRecord) {
    Session s;
    std::vector<uint8_t> teams(10 * 514 + 100, 0);  // ten records and a piece of one
    // The pattern has no zero byte, so loaded bytes differ from blank ones, and it shifts by 12
    // from record to record (514 = 2 * 251 + 12), so a wrong offset shows.
    for (size_t i = 0; i < teams.size(); ++i) teams[i] = static_cast<uint8_t>(i % 251 + 1);
    s.write_file("TEAMS", teams);
    // The text is printed in one colour and another is set before the load, to tell a real clear
    // in the new colour from a screen left alone.
    set_colour(14, 0);
    screen_printf("left over");
    set_colour(7, 1);
    load_team_name_cache();

    ASSERT_TRUE(team_slot_state.cache_loaded);
    // A reference, so the checks after the free and the reloads see the live entries.
    const auto& cache = team_slot_state.team_name_cache;
    EXPECT_EQ(cache[0].bytes, TeamNameEntry{}.bytes);
    for (size_t n = 1; n <= 10; ++n)
        EXPECT_EQ(std::vector<uint8_t>(cache[n].bytes.begin(), cache[n].bytes.end()),
                  std::vector<uint8_t>(teams.begin() + (n - 1) * 514,
                                       teams.begin() + (n - 1) * 514 + 32));
    for (size_t n = 11; n <= 150; ++n) EXPECT_EQ(cache[n].bytes, TeamNameEntry{}.bytes) << n;
    // The screen is cleared in the current colour.
    EXPECT_EQ(s.text(1, 1, 9), "         ");
    EXPECT_TRUE(s.colours(1, 1, 80, 7, 1));
    EXPECT_TRUE(s.colours(25, 1, 80, 7, 1));

    // Loaded once: a second load keeps what it has; after a free the file is read afresh.
    s.write_file("TEAMS", std::vector<uint8_t>(514, 0));
    load_team_name_cache();
    EXPECT_EQ(cache[2].bytes[0], teams[514]);
    free_team_name_cache();
    EXPECT_FALSE(team_slot_state.cache_loaded);
    // Both entries are blank now: record 1 is all zeros, and the new file has no record 2.
    load_team_name_cache();
    EXPECT_EQ(cache[1].bytes, TeamNameEntry{}.bytes);
    EXPECT_EQ(cache[2].bytes, TeamNameEntry{}.bytes);
}

// The file has 152 records, but the cache ends at entry 150. The 9 that starts record 151 must not
// turn up anywhere, and entry 0 is checked for it too.
TEST(TeamNameCache, RecordsPastTheLastTslotAreNotRead) {
    Session s;
    std::vector<uint8_t> teams(152 * 514, 0);
    teams[149 * 514] = 3;
    teams[150 * 514] = 9;  // a 151st record has no cache entry
    s.write_file("TEAMS", teams);
    load_team_name_cache();
    EXPECT_EQ(team_name(150).bytes[0], 3);
    EXPECT_EQ(team_name(0).bytes[0], 0);
}

}  // namespace
}  // namespace td::test
