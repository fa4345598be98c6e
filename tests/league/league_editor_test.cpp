/*
 * Drives the league, conference and division lists with scripted keys and checks what they leave
 * on the screen and in the LEAGUE, TSLOTS and TEAMS files. A test may write a disk with
 * DiskBuilder first, then queues keys on a Session and runs the editor, which stops with
 * script_ended once the keys are used up, so the last key decides which screen is examined. Files
 * carry over between runs of one Session, but the editor starts again at the league list, so the
 * keys of each run must lead down from there.
 */
#include "league/league_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/league_table.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// Codes 0x18 and 0x19 are the up and down arrows of the PC character set.
const char arrows[] = "\x18\x19";

RunResult run_editor(Session& s) {
    return s.run([] { create_teams_and_leagues(); });
}

int tslots_in_use(const Session& s) {
    int n = 0;
    for (uint8_t b : s.file("TSLOTS")) n += b != 0;
    return n;
}

// at() throws past the end, so a file that is too short fails the test instead of passing as zero.
// A count of 0 gives true.
bool all_zero(const std::vector<uint8_t>& b, size_t offset, size_t count) {
    for (size_t i = offset; i < offset + count; ++i)
        if (b.at(i) != 0) return false;
    return true;
}

TEST(LeagueList, CreatesALeagueOnAnEmptyDisk) {
    {
        Session s;
        // No Enter follows, so the name is still in the line editor when the keys run out. The
        // file already has its full size, 6 leagues of 1028 bytes, but nothing of league 3 is in
        // it.
        s.keys({"3", "c", "Pro"});
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(25, 1, 20), "CREATE LEAGUE #3:Pro");
        EXPECT_TRUE(s.colours(25, 1, 17, 12, 0));
        EXPECT_TRUE(s.colours(25, 18, 3, 15, 0));
        EXPECT_EQ(s.file("LEAGUE"), std::vector<uint8_t>(6168, 0));
    }
    Session s;
    s.keys({"3", "c", "Pro League", Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(1, 32, 16), " Create Leagues ");
    EXPECT_EQ(s.text(10, 35, 9), " LEAGUES ");
    EXPECT_TRUE(s.colours(10, 35, 9, 14, 1));
    EXPECT_EQ(s.text(12, 38, 4), "1001");
    // League n stands on row 13 + n, so 1 is on row 14 and 3 on row 16. The 29 columns are 4 for
    // the number and 25 for the name.
    EXPECT_EQ(s.text(14, 26, 29), "1)  " + std::string(25, ' '));
    // The list is drawn anew after the name was stored, league 3 still highlighted.
    EXPECT_EQ(s.text(16, 26, 29), "3)  Pro League" + std::string(15, ' '));
    EXPECT_TRUE(s.colours(16, 26, 4, 14, 0));
    EXPECT_TRUE(s.colours(16, 30, 25, 15, 6));
    EXPECT_TRUE(s.colours(14, 26, 29, 14, 0));
    const std::string prompt = std::string("[C]reate [R]ename [D]rop league [1-6,") + arrows +
                               "] to select [ENTER] to proceed ";
    EXPECT_EQ(s.text(25, 6, static_cast<int>(prompt.size())), prompt);
    EXPECT_TRUE(s.colours(25, 6, static_cast<int>(prompt.size()), 15, 4));

    const auto league = s.file("LEAGUE");
    const size_t l3 = league_at(3);
    // Byte 0 of a league marks it as taken and byte 1 counts its conferences. The characters of
    // the name start at byte 3, so after the 10 of Pro League byte 13 must be zero.
    EXPECT_EQ(league.at(l3), 1);
    EXPECT_EQ(league.at(l3 + 1), 0);
    EXPECT_EQ(name_at(league, l3), "Pro League");
    EXPECT_EQ(league.at(l3 + 3 + 10), 0);
    EXPECT_TRUE(all_zero(league, 0, league_at(3)));
    EXPECT_TRUE(all_zero(league, league_at(4), 3 * 1028));
}

TEST(LeagueList, EmptyPlacesRefuseEnterRenameAndDrop) {
    Session s;
    DiskBuilder b;
    b.league(2, "Second");
    b.write(s);
    const auto before = s.file("LEAGUE");
    // Up wraps from place 1 to 6, then the two Downs go back to 1 and on to 2. A list that stopped
    // at the top would end on the empty place 3, and the last R would open nothing.
    s.keys({Enter, "R", "D", Up, Down, Down, "R"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    // Only the last R, on league 2, opened the line editor.
    EXPECT_EQ(s.text(25, 1, 23), "RENAME LEAGUE #2:Second");
    EXPECT_EQ(s.file("LEAGUE"), before);
}

TEST(LeagueList, CreateOnAnExistingLeagueOnlyRenamesIt) {
    Session s;
    DiskBuilder b;
    b.league(1, "Old").conference(1, 1, "East");
    b.write(s);
    s.keys({"C", Backspace, Backspace, "N"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(25, 1, 20), "CREATE LEAGUE #1:ON ");
    s.keys({"C", Backspace, Backspace, Backspace, "New", Enter});
    run_editor(s);
    const auto league = s.file("LEAGUE");
    EXPECT_EQ(name_at(league, league_at(1)), "New");
    // The conference count and the conference's name survive, so C on a taken league does not
    // clear what lies under it.
    EXPECT_EQ(league.at(league_at(1) + 1), 1);
    EXPECT_EQ(name_at(league, conference_at(1, 1)), "East");
}

TEST(ConferenceAndDivisionLists, CreateInAnyOrderAndCount) {
    Session s;
    DiskBuilder b;
    b.league(1, "National");
    b.write(s);
    // Conference 2 is created while 1 is empty, so the count of 1 checked below is not the number
    // of the highest taken place.
    s.keys({Enter, "2", "C", "West", Enter, "C"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    // C on a conference that exists is a rename.
    EXPECT_EQ(s.text(25, 1, 25), "RENAME CONFERENCE #2:West");
    // The line editor starts behind the stored name, so typing ern turns West into Western.
    s.keys({Enter, "2", "C", "ern", Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(2, 36, 8), "National");
    EXPECT_TRUE(s.colours(2, 36, 8, 14, 2));
    EXPECT_EQ(s.text(10, 34, 13), " CONFERENCES ");
    EXPECT_TRUE(s.colours(10, 34, 13, 15, 3));
    EXPECT_EQ(s.text(13, 26, 11), "2)  Western");
    const std::string prompt = std::string("[C]reate [R]ename [D]rop conference [1-2,") +
                               arrows[0] + " " + arrows[1] + "] to select [ENTER] to proceed ";
    EXPECT_EQ(s.text(25, 1, static_cast<int>(prompt.size())), prompt);
    EXPECT_TRUE(s.colours(25, 1, static_cast<int>(prompt.size()), 15, 1));
    auto league = s.file("LEAGUE");
    EXPECT_EQ(league.at(league_at(1) + 1), 1);  // created once, renamed once
    EXPECT_EQ(league.at(conference_at(1, 1)), 0);
    EXPECT_EQ(league.at(conference_at(1, 2)), 1);
    EXPECT_EQ(name_at(league, conference_at(1, 2)), "Western");

    // Enter on the empty conference 1 does nothing; on conference 2 it goes down. Each run
    // starts the function anew from what the last one left on the disk.
    s.keys({Enter, Enter, Down, Enter, "4", "c", "Pacific Northwest Div", Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(3, 37, 7), "Western");
    EXPECT_TRUE(s.colours(3, 37, 7, 14, 5));
    EXPECT_EQ(s.text(10, 34, 11), " DIVISIONS ");
    EXPECT_TRUE(s.colours(10, 34, 11, 15, 2));
    // Of the 21 characters typed the first 18 stay, the space after Northwest among them, which
    // leaves 7 of the 25 name columns blank.
    EXPECT_EQ(s.text(15, 26, 29), "4)  Pacific Northwest " + std::string(7, ' '));  // 18 kept
    EXPECT_EQ(s.text(25, 26, 17), std::string("division [1-4,") + arrows[0] + " " + arrows[1]);
    league = s.file("LEAGUE");
    const size_t d4 = division_at(1, 2, 4);
    EXPECT_EQ(league.at(conference_at(1, 2) + 1), 1);
    EXPECT_EQ(league.at(d4), 1);
    EXPECT_EQ(name_at(league, d4), "Pacific Northwest ");
    EXPECT_EQ(league.at(d4 + 3 + 18), 0);
}

// Four divisions of two teams each: tslots 1-2, 3-4, 5-6, 7-8.
void four_divisions(Session& s) {
    DiskBuilder b;
    b.league(1, "L").conference(1, 1, "C");
    const char* names[] = {"North", "South", "East", "West"};
    for (int d = 1; d <= 4; ++d) {
        b.division(1, 1, d, names[d - 1]);
        // The first team of each division gets the division's number as its games won and the
        // second gets none, so a test can tell whose standings are in a place after a move.
        b.team(1, 1, d, names[d - 1], "A", d);
        b.team(1, 1, d, names[d - 1], "B");
    }
    b.write(s);
}

TEST(DivisionList, DropMovesTheLaterDivisionsUp) {
    Session s;
    four_divisions(s);
    s.keys({Enter, Enter, "2", "D"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 15, 2), "\xC9\xCD");
    EXPECT_EQ(s.text(5, 15, 28), "\xBA DROP DIVISION #2 - (South)");
    EXPECT_TRUE(s.colours(5, 15, 51, 15, 1));
    EXPECT_EQ(s.text(6, 26, 19), "Are you sure? (y/n)");

    // x and Enter do not answer the question; it stays open until Y, which counts like y.
    s.keys({Enter, Enter, "2", "D", "x", Enter, "Y"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.find("Are you sure"), std::make_pair(0, 0));
    EXPECT_EQ(s.text(12, 26, 9), "1)  North");
    EXPECT_EQ(s.text(13, 26, 8), "2)  East");
    EXPECT_EQ(s.text(14, 26, 8), "3)  West");
    EXPECT_EQ(s.text(15, 26, 29), "4)  " + std::string(25, ' '));
    EXPECT_TRUE(s.colours(12, 30, 25, 15, 6));  // the highlight went back to division 1

    const auto league = s.file("LEAGUE");
    EXPECT_EQ(league.at(conference_at(1, 1) + 1), 3);
    EXPECT_EQ(name_at(league, division_at(1, 1, 2)), "East");
    // East was division 3 with tslots 5 and 6 and is now division 2. West went from 4 to 3, so its
    // second team, tslot 8, is found in division 3, place 2.
    EXPECT_EQ(le16_at(league, place_at(1, 1, 2, 1)), 5);
    EXPECT_EQ(le16_at(league, place_at(1, 1, 2, 1) + 2), 3);  // its standings moved along
    EXPECT_EQ(le16_at(league, place_at(1, 1, 3, 2)), 8);
    // The division left over at the end is cleared whole: 22 bytes of heading and 8 team places of
    // 12 bytes make 118.
    EXPECT_TRUE(all_zero(league, division_at(1, 1, 4), 118));
    const auto tslots = s.file("TSLOTS");
    // Tslot t is byte t - 1, so South's tslots 3 and 4 are the two zeros between the ones. The
    // moved teams keep their tslot numbers.
    EXPECT_EQ(std::vector<uint8_t>(tslots.begin(), tslots.begin() + 9),
              (std::vector<uint8_t>{1, 1, 0, 0, 1, 1, 1, 1, 0}));
    // Records are 514 bytes long, so this is the first byte of tslot 3's record: the length of the
    // city name South.
    EXPECT_EQ(s.file("TEAMS").at(514 * 2), 5);  // dropped teams' records stay as they were
}

TEST(DivisionList, DropOfTheLastDivisionKeepsTheHighlightAndNoChangesNothing) {
    Session s;
    four_divisions(s);
    auto before = s.file("LEAGUE");
    before.at(conference_at(1, 1) + 1) = 3;  // the division count, the one change expected
    // Up wraps to division 4. After n the highlight must still be there, or the second D would
    // drop a different division.
    s.keys({Enter, Enter, Up, "D", "n", "D", "y"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(15, 26, 29), "4)  " + std::string(25, ' '));
    EXPECT_TRUE(s.colours(15, 30, 25, 15, 6));
    auto league = s.file("LEAGUE");
    EXPECT_EQ(std::vector<uint8_t>(league.begin(), league.begin() + division_at(1, 1, 4)),
              std::vector<uint8_t>(before.begin(), before.begin() + division_at(1, 1, 4)));
    EXPECT_TRUE(all_zero(league, division_at(1, 1, 4), 118));
    EXPECT_EQ(league.at(conference_at(1, 1) + 1), 3);
    EXPECT_EQ(tslots_in_use(s), 6);
}

TEST(ConferenceList, DropOfConferenceOneMovesConferenceTwoUp) {
    Session s;
    DiskBuilder b;
    b.league(1, "L").conference(1, 1, "First").conference(1, 2, "Second");
    b.division(1, 1, 1, "D1");
    b.team(1, 1, 1, "Gone", "A");
    b.division(1, 2, 3, "D3");
    b.team(1, 2, 3, "Stay", "B");
    b.team(1, 2, 3, "Stay", "C");
    b.write(s);
    s.keys({Enter, "D", "y"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(12, 26, 10), "1)  Second");
    EXPECT_EQ(s.text(13, 26, 29), "2)  " + std::string(25, ' '));
    const auto league = s.file("LEAGUE");
    EXPECT_EQ(league.at(league_at(1) + 1), 1);
    EXPECT_EQ(name_at(league, conference_at(1, 1)), "Second");
    // Divisions are not closed up when their conference moves: D3 keeps number 3 under conference
    // 1, and its teams keep tslots 2 and 3.
    EXPECT_EQ(name_at(league, division_at(1, 1, 3)), "D3");
    EXPECT_EQ(le16_at(league, place_at(1, 1, 3, 2)), 3);
    EXPECT_TRUE(all_zero(league, conference_at(1, 2), 500));
    EXPECT_EQ(s.file("TSLOTS").at(0), 0);
    EXPECT_EQ(tslots_in_use(s), 2);

    // Dropping the only conference left empties both places.
    s.keys({Enter, "D", "Y"});
    run_editor(s);
    const auto after = s.file("LEAGUE");
    EXPECT_EQ(after.at(league_at(1) + 1), 0);
    // Two conferences of 500 bytes each, so no old copy may remain in place 2 either.
    EXPECT_TRUE(all_zero(after, conference_at(1, 1), 1000));
    EXPECT_EQ(tslots_in_use(s), 0);
}

TEST(LeagueList, DropFreesTheTslotsOfEveryCreatedDivision) {
    Session s;
    DiskBuilder b;
    b.use_tslots(3);  // tslots 1-3 belong to no team here and stay in use
    b.league(1, "Keep").conference(1, 1, "K").division(1, 1, 1, "K");
    b.team(1, 1, 1, "Keep", "Me");
    // Conference 2 and divisions 3 and 4 made first: the counts say 1 conference of 2
    // divisions, yet all twenty teams go with the league.
    b.league(2, "Big").conference(2, 2, "Late");
    b.division(2, 2, 4, "Four").division(2, 2, 3, "Three");
    for (int i = 0; i < 8; ++i) b.team(2, 2, 4, "Four", "T");
    for (int i = 0; i < 4; ++i) b.team(2, 2, 3, "Three", "T");
    b.conference(2, 1, "Early").division(2, 1, 2, "Two");
    for (int i = 0; i < 8; ++i) b.team(2, 1, 2, "Two", "T");
    b.write(s);
    // 3 marked by hand, 1 for the team of league 1, and 8 + 4 + 8 = 20 for league 2.
    ASSERT_EQ(tslots_in_use(s), 24);

    s.keys({Down, "D"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    // The box has its left edge in column 15, so its text starts in column 16. This run ends
    // unanswered, which is why the next one repeats Down and D.
    EXPECT_EQ(s.find(" DROP LEAGUE #2 - (Big)"), std::make_pair(5, 16));
    s.keys({Down, "D", "y"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(15, 26, 29), "2)  " + std::string(25, ' '));
    const auto league = s.file("LEAGUE");
    EXPECT_TRUE(all_zero(league, league_at(2), 1028));
    const auto tslots = s.file("TSLOTS");
    EXPECT_EQ(tslots_in_use(s), 4);
    // What remains are the three tslots without a team and tslot 4, which belongs to the league
    // that was kept.
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(tslots.at(t - 1), 1) << t;
}

}  // namespace
}  // namespace td::test
