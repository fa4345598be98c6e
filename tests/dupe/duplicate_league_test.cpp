/*
 * Drives duplicate_league with scripted keys and compares the LEAGUE, TEAMS and TSLOTS files
 * before and after. A session keeps its disk between runs, but a new run enters the function from
 * the start, so a script that ended in a list has to give its earlier keys again. The outcome
 * script_ended means that the function was still waiting for a key, which leaves its screen to be
 * read; returned means that it finished. The last test leaves the lists out and counts teams
 * straight from the loaded table.
 */
#include "dupe/duplicate_league.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/league_table.h"
#include "dupe/duplicate_team.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// League 1 of ten teams in tslots 1..10: three and two in divisions 1 and 3 of the first
// conference, five in division 2 of the second. Each record carries a roster player and
// a unit slot, so that a copy can be told from a record written anew.
DiskBuilder ten_team_league() {
    DiskBuilder b;
    b.league(1, "Source League").conference(1, 1, "First").conference(1, 2, "Second");
    b.division(1, 1, 1, "North").division(1, 1, 3, "South").division(1, 2, 2, "West");
    // Conference and division of teams 1 to 10. Teams of one division take its places in this
    // order, so team 6, the first with {2, 2}, lands in place 1 there.
    const int where[10][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 3}, {1, 3},
                              {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}};
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i + 1);
        const int t = b.team(1, where[i][0], where[i][1], "City" + n, "Team" + n, i, 10 - i, i % 3);
        // Tslots count from 1, so tslot 4 starts at byte 1542 of TEAMS.
        const size_t record = static_cast<size_t>(514 * (t - 1));
        b.teams_bytes[record + 33] = 1;                              // roster_count
        // The values 41 to 50 differ from team to team, which would show up a copy taken from the
        // wrong record.
        b.teams_bytes[record + 426] = static_cast<uint8_t>(40 + t);  // roster place 1
        b.teams_bytes[record + 44] = 1;                              // a unit slot
    }
    return b;
}

// The bytes from at up to, but not including, at + n. The iterators do no bounds check, so b must
// hold at least at + n bytes.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::vector<uint8_t>(b.begin() + static_cast<long>(at),
                                b.begin() + static_cast<long>(at + n));
}

// Holds the three disk files as raw bytes. The defaulted comparison lets one EXPECT_EQ show that a
// refused or abandoned copy left them as they were.
struct Files {
    std::vector<uint8_t> league, teams, tslots;
    bool operator==(const Files&) const = default;
};
Files files(const Session& s) {
    return {s.file("LEAGUE"), s.file("TEAMS"), s.file("TSLOTS")};
}

// Ten teams against nine free tslots. The refusal comes right after the source is picked, before a
// target is asked for, and the key that answers it ends the function instead of reopening a list.
TEST(DuplicateLeague, RefusedWhenTheTeamsDoNotFitInTheFreeTslots) {
    Session s;
    DiskBuilder b = ten_team_league();
    b.use_tslots(141);  // nine free
    b.write(s);
    const Files before = files(s);
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(1, 34, 13), " Dupe League ");
    EXPECT_EQ(s.text(8, 28, 25), "Select An Existing League");
    s.keys({Enter});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::script_ended);
    // The box wraps the message at its right side.
    EXPECT_EQ(s.text(11, 11, 59), " There are not enough team slots left to duplicate this lea");
    EXPECT_EQ(s.text(12, 11, 3), "gue");
    s.keys({Enter, Esc});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
    EXPECT_EQ(files(s), before);
    EXPECT_EQ(s.keys_left(), 0u);
}

TEST(DuplicateLeague, CopiesEveryTeamIntoTheLowestFreeTslotsInOrder) {
    Session s;
    DiskBuilder b = ten_team_league();
    b.use_tslots(140);  // ten free: 141..150
    b.write(s);
    const Files before = files(s);
    s.keys({Enter, Down, Enter});  // source league 1, target league 2
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned) << s.screen_dump();
    const Files after = files(s);

    // The ten copies took the last free tslots, so all 150 flags are now 1.
    EXPECT_EQ(after.tslots, std::vector<uint8_t>(150, 1));
    EXPECT_EQ(slice(after.league, league_at(1), 1028), slice(before.league, league_at(1), 1028));
    // The target is the source entry with new tslots, in conference, division, place order.
    std::vector<uint8_t> expected = slice(before.league, league_at(1), 1028);
    const int places[10][3] = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 3, 1}, {1, 3, 2},
                               {2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {2, 2, 4}, {2, 2, 5}};
    // Puts in the new tslot numbers one by one: place 1 of conference 1, division 3 holds the
    // fourth team, so its 4 becomes 144. The rest of the place stays as in the source.
    for (int i = 0; i < 10; ++i) {
        // The expected bytes are a single league entry, so the file offset is made relative to the
        // start of that entry.
        const size_t at = place_at(1, places[i][0], places[i][1], places[i][2]) - league_at(1);
        ASSERT_EQ(le16_at(expected, at), i + 1);
        expected[at] = static_cast<uint8_t>(141 + i);
        // Numbers up to 150 fit in the low byte, which leaves the high byte 0.
        expected[at + 1] = 0;
    }
    EXPECT_EQ(slice(after.league, league_at(2), 1028), expected);
    // Leagues 3 to 6, the four entries after the target, keep their bytes.
    EXPECT_EQ(slice(after.league, league_at(3), 4 * 1028),
              slice(before.league, league_at(3), 4 * 1028));

    // Each copy is its source's whole record with only the tslot byte changed.
    ASSERT_EQ(after.teams.size(), 150u * 514);
    EXPECT_EQ(slice(after.teams, 0, 10 * 514), slice(before.teams, 0, 10 * 514));
    for (int i = 0; i < 10; ++i) {
        std::vector<uint8_t> record = slice(before.teams, static_cast<size_t>(514 * i), 514);
        record[32] = static_cast<uint8_t>(141 + i);
        EXPECT_EQ(slice(after.teams, static_cast<size_t>(514 * (140 + i)), 514), record)
            << "copy of " << i + 1;
    }
}

TEST(DuplicateLeague, AnEmptyLeagueCopiesItsConferencesAndDivisionsOnly) {
    Session s;
    DiskBuilder b = ten_team_league();
    b.league(3, "Bare").conference(3, 1, "Empty One").conference(3, 2, "Empty Two");
    b.division(3, 1, 2, "Nobody").division(3, 2, 4, "Nobody Else");
    b.write(s);
    const Files before = files(s);
    // A digit followed by Enter picks that entry: source 3, then target 4.
    s.keys({"3", Enter, "4", Enter});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
    const Files after = files(s);
    // Without teams there is no tslot number to replace, so the target equals the source byte for
    // byte.
    EXPECT_EQ(slice(after.league, league_at(4), 1028), slice(before.league, league_at(3), 1028));
    EXPECT_EQ(after.tslots, before.tslots);
    EXPECT_EQ(after.teams, before.teams);
}

TEST(DuplicateLeague, ALeagueInUseIsNoTarget) {
    Session s;
    DiskBuilder b = ten_team_league();
    b.league(2, "Also Used");
    b.write(s);
    const Files before = files(s);
    // Enter takes league 1 as the source. League 2 is then refused because it already exists, and
    // the script ends with the target list open.
    s.keys({Enter, "2", Enter});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(8, 31, 19), "Select Empty League");
    EXPECT_EQ(league_state.current_league, 0);  // the list starts again

    // The target list refuses league 1 under the cursor, then 2, then 1 again, and at last takes
    // 3. The first copied team gets tslot 11, the lowest after the ten in use.
    s.keys({Enter, Enter, "2", Enter, "1", Enter, "3", Enter});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
    const Files after = files(s);
    EXPECT_EQ(slice(after.league, league_at(2), 1028), slice(before.league, league_at(2), 1028));
    EXPECT_EQ(name_at(after.league, league_at(3)), "Source League");
    EXPECT_EQ(le16_at(after.league, place_at(3, 1, 1, 1)), 11);
}

TEST(DuplicateLeague, EscInEitherListChangesNothing) {
    // Esc in the source list, Esc in the target list, and Esc after the target list has refused
    // league 1, which is the source itself.
    for (const auto& keys : {std::vector<Keystroke>{Esc}, {Enter, Esc}, {Enter, Enter, Esc}}) {
        Session s;
        ten_team_league().write(s);
        const Files before = files(s);
        for (const Keystroke& k : keys) s.keys({k});
        ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
        EXPECT_EQ(files(s), before) << keys.size();
    }
}

TEST(DuplicateLeague, APlaceReferringToNoTslotIsNotCopied) {
    Session s;
    DiskBuilder b;
    b.league(1, "Damaged").conference(1, 1, "Conf").division(1, 1, 1, "Div");
    b.team(1, 1, 1, "Good", "Team");
    b.team(1, 1, 1, "Bad", "Ref");
    // Low byte first: 0x2C + 256 * 0x01 = 300, which is past the 150 tslots.
    b.league_bytes[place_at(1, 1, 1, 2)] = 0x2C;  // tslot 300
    b.league_bytes[place_at(1, 1, 1, 2) + 1] = 0x01;
    b.write(s);
    s.keys({Enter, Down, Enter});
    ASSERT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
    const std::vector<uint8_t> league = s.file("LEAGUE");
    // The builder's two teams hold tslots 1 and 2, so the good team is copied to 3. The damaged
    // place is empty in the copy and is left out of the count, which drops from 2 to 1.
    EXPECT_EQ(le16_at(league, place_at(2, 1, 1, 1)), 3);
    EXPECT_EQ(le16_at(league, place_at(2, 1, 1, 2)), 0);
    EXPECT_EQ(league.at(division_at(2, 1, 1) + 1), 1);  // team_count of the copy
    EXPECT_EQ(s.file("TEAMS").size(), 3u * 514);
}

TEST(TeamsInLeague, CountsEveryDivisionWhetherCreatedOrNot) {
    Session s;
    DiskBuilder b = ten_team_league();
    b.league_bytes[division_at(1, 2, 4) + 1] = 3;  // a count in a division never created
    b.write(s);
    // teams_in_league is given just an index, so the table has to be in memory first.
    ASSERT_EQ(s.run([] { load_league_table(); }).outcome, Outcome::returned);
    // The real teams, 3 + 2 + 5, and the 3 from the count byte make 13. The argument counts from
    // 0, so 0 is league 1.
    EXPECT_EQ(teams_in_league(0), 13);
    EXPECT_EQ(teams_in_league(1), 0);
}

}  // namespace
}  // namespace td::test
