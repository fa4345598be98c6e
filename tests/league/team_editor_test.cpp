/*
 * Tests the team list at the bottom of the editor: creating, renaming and dropping teams, changing
 * their standings and year, and sorting the division when it is left. Each test builds a division,
 * sends three Enters to reach its teams and then sends the keys under test. The checks compare
 * three places that must agree: the list on the screen, the 12-byte places in LEAGUE, and the
 * tslot bytes and 514-byte records in TSLOTS and TEAMS. The last test goes through the whole
 * program from its first screen and starts without a prepared disk.
 */
#include "league/team_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/league_editor.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// The league editor's tests have a helper of the same name; the unnamed namespace keeps the two
// apart when they are linked together.
RunResult run_editor(Session& s) {
    return s.run([] { create_teams_and_leagues(); });
}

// Down through league 1, conference 1 and division 1 to the team list.
void keys_to_teams(Session& s) {
    // Each Enter takes the first place of its list. Keys are used in the order they are queued, so
    // this call must come before a test's own keys.
    s.keys({Enter, Enter, Enter});
}

DiskBuilder one_division() {
    DiskBuilder b;
    b.league(1, "Pro").conference(1, 1, "East").division(1, 1, 1, "Central");
    return b;
}

// The 40-column line of an occupied place, as the list shows it.
std::string team_line(int year, const std::string& name, int won, int lost, int tied) {
    char line[64];
    // The widths add up to the 40 highlighted columns: 4 for the year, 1 space, 26 for the name
    // and three times 3 for the standings.
    std::snprintf(line, sizeof line, "%4d %-26s %2d %2d %2d", year, name.c_str(), won, lost, tied);
    return line;
}

std::string record_name(const std::vector<uint8_t>& teams, int tslot, size_t field) {
    // A name is stored as a length byte followed by its characters. The city is at field 0 of the
    // record and the nickname at field 15.
    const size_t at = team_record_at(tslot) + field;
    return std::string(reinterpret_cast<const char*>(&teams.at(at + 1)), teams.at(at));
}

TEST(TeamList, ShowsTheDivisionsTeams) {
    Session s;
    DiskBuilder b = one_division();
    // Both names are 14 characters long. With the space between them that makes 29, so the list
    // keeps the city, the space and 9 letters of the nickname: 14 + 1 + 9 = 24.
    b.team(1, 1, 1, "Albuquerque NM", "Thunderbirdsss", 3, 12, 1, 1988);
    b.team(1, 1, 1, "Reno", "Aces", 10, 5, 0, 1990);
    b.write(s);
    keys_to_teams(s);
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(2, 39, 3), "Pro");
    EXPECT_TRUE(s.colours(2, 39, 3, 14, 2));
    EXPECT_TRUE(s.colours(3, 38, 4, 14, 5));
    EXPECT_EQ(s.text(4, 37, 7), "Central");
    EXPECT_TRUE(s.colours(4, 37, 7, 14, 4));
    EXPECT_EQ(s.text(10, 38, 7), " TEAMS ");
    EXPECT_TRUE(s.colours(10, 38, 7, 15, 4));
    EXPECT_EQ(s.text(10, 14, 1), "\xC9");
    EXPECT_TRUE(s.colours(10, 14, 1, 4, 0));
    // The display name is cut to 24 characters.
    EXPECT_EQ(s.text(12, 16, 44), "1)  " + team_line(1988, "Albuquerque NM Thunderbi", 3, 12, 1));
    EXPECT_TRUE(s.colours(12, 16, 4, 14, 0));
    EXPECT_TRUE(s.colours(12, 20, 40, 15, 6));
    EXPECT_EQ(s.text(13, 16, 44), "2)  " + team_line(1990, "Reno Aces", 10, 5, 0));
    EXPECT_TRUE(s.colours(13, 16, 44, 14, 0));
    EXPECT_EQ(s.text(19, 16, 44), "8)  " + std::string(40, ' '));
    EXPECT_EQ(s.text(24, 10, 59), " [C]reate [R]ename [D]rop teams [W]on [L]ost [T]ied [Y]ear ");
    EXPECT_TRUE(s.colours(24, 10, 59, 15, 1));
    EXPECT_EQ(s.text(25, 10, 57),
              "  [1-8,\x18 \x19] to select [ENTER] to menu [ESC] to divisions ");
    EXPECT_TRUE(s.colours(25, 10, 57, 15, 1));
}

TEST(TeamList, CreatePacksTheNewTeamToTheFirstEmptyPlace) {
    {
        Session s;
        DiskBuilder b = one_division();
        for (const char* city : {"A", "B", "C"}) b.team(1, 1, 1, city, "X");
        b.write(s);
        keys_to_teams(s);
        // The highlight is on place 6 but three teams exist, so the new team goes to place 4. The
        // prompt still says #6, the place where C was pressed.
        s.keys({"6", "C", "Dal"});
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(25, 1, 28), "CREATE TEAM #6 CITY NAME:Dal");
        EXPECT_TRUE(s.colours(25, 1, 25, 12, 0));
        EXPECT_TRUE(s.colours(25, 26, 3, 15, 0));
        // The tslot is taken and its place held before the names are typed.
        EXPECT_EQ(s.file("TSLOTS").at(3), 1);
        EXPECT_EQ(le16_at(s.file("LEAGUE"), place_at(1, 1, 1, 4)), 4);
    }
    Session s;
    DiskBuilder b = one_division();
    for (const char* city : {"A", "B", "C"}) b.team(1, 1, 1, city, "X");
    b.write(s);
    keys_to_teams(s);
    s.keys({"6", "C", "Dallas", Enter, "Cowboys", Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(15, 16, 44), "4)  " + team_line(1001, "Dallas Cowboys", 0, 0, 0));
    EXPECT_TRUE(s.colours(15, 20, 40, 15, 6));  // the highlight followed the team
    EXPECT_EQ(s.text(17, 16, 44), "6)  " + std::string(40, ' '));
    EXPECT_EQ(s.text(24, 10, 9), " [C]reate");

    const auto league = s.file("LEAGUE");
    EXPECT_EQ(league.at(division_at(1, 1, 1) + 1), 4);
    EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 4)), 4);
    // Each place is 12 bytes. Place 6, where C was pressed, must be as empty as the others behind
    // the new team.
    for (int p = 5; p <= 8; ++p)
        for (int i = 0; i < 12; ++i) EXPECT_EQ(league.at(place_at(1, 1, 1, p) + i), 0) << p;
    const auto teams = s.file("TEAMS");
    ASSERT_EQ(teams.size(), 4u * 514);
    EXPECT_EQ(record_name(teams, 4, 0), "Dallas");
    EXPECT_EQ(record_name(teams, 4, 15), "Cowboys");
    // The year stands in the record twice, at 30 and at 38. Here it is 1001; in the session made
    // with 1990 both hold 1990.
    EXPECT_EQ(le16_at(teams, team_record_at(4) + 30), 1001);
    EXPECT_EQ(teams.at(team_record_at(4) + 32), 4);
    EXPECT_EQ(le16_at(teams, team_record_at(4) + 38), 1001);
    EXPECT_EQ(s.file("TSLOTS").at(3), 1);
}

TEST(TeamList, ATslotLeftByADroppedDivisionStartsFromItsOldNames) {
    // Builds the team the normal way and then takes it out of LEAGUE and TSLOTS by hand, leaving
    // its TEAMS record. The C queued at the end creates a team on the now empty place 1, which
    // takes the freed tslot 1.
    auto build = [](Session& s) {
        DiskBuilder b = one_division();
        const int tslot = b.team(1, 1, 1, "Old", "Names", 5, 5, 0, 1970);
        b.teams_bytes.at(team_record_at(tslot) + 426) = 9;  // roster place 1 held player 9
        // The team went with its division: its tslot is free, its record kept.
        b.tslot_bytes.at(0) = 0;
        b.league_bytes.at(division_at(1, 1, 1) + 1) = 0;
        for (int i = 0; i < 12; ++i) b.league_bytes.at(place_at(1, 1, 1, 1) + i) = 0;
        b.write(s);
        keys_to_teams(s);
        s.keys({"C"});
    };
    {
        Session s;
        build(s);
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(25, 1, 28), "CREATE TEAM #1 CITY NAME:Old");
    }
    Session s;
    build(s);
    // Enter accepts Old as the city, and the script stops at the nickname. The record on the disk
    // already has both names by then, with the year 1001 in place of 1970 and the roster byte
    // cleared.
    s.keys({Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(25, 1, 29), "CREATE TEAM #1 NICKNAME:Names");
    const auto teams = s.file("TEAMS");
    EXPECT_EQ(record_name(teams, 1, 0), "Old");
    EXPECT_EQ(record_name(teams, 1, 15), "Names");
    EXPECT_EQ(le16_at(teams, team_record_at(1) + 30), 1001);
    EXPECT_EQ(teams.at(team_record_at(1) + 426), 0);  // nothing of the old roster comes back
    // The old team had won 5 games; the new place starts at 0.
    EXPECT_EQ(le16_at(s.file("LEAGUE"), place_at(1, 1, 1, 1) + 2), 0);
}

TEST(TeamList, DropClosesTheGapAndFreesTheTslot) {
    auto build = [](Session& s) {
        DiskBuilder b = one_division();
        const char* cities[] = {"Ames", "Boise", "Canton", "Dover", "Elgin"};
        // Each team's games won equal its index, so Canton has 2 and Elgin 4, and standings can be
        // traced after the places move up.
        for (int i = 0; i < 5; ++i) b.team(1, 1, 1, cities[i], "Nine", i, 1, 0);
        b.write(s);
        keys_to_teams(s);
    };
    {
        Session s;
        build(s);
        s.keys({"2", "d"});
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(5, 16, 25), " DROP TEAM #2 - (Boise Ni");
        EXPECT_EQ(s.text(6, 26, 19), "Are you sure? (y/n)");
    }
    Session s;
    build(s);
    // q does not close the question; y does, and the drop goes ahead.
    s.keys({"2", "d", "q", "y"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.find("sure?"), std::make_pair(0, 0));
    EXPECT_EQ(s.text(13, 16, 44), "2)  " + team_line(1990, "Canton Nine", 2, 1, 0));
    EXPECT_TRUE(s.colours(13, 20, 40, 15, 6));  // the highlight stays on place 2
    EXPECT_EQ(s.text(15, 16, 44), "4)  " + team_line(1990, "Elgin Nine", 4, 1, 0));
    EXPECT_EQ(s.text(16, 16, 44), "5)  " + std::string(40, ' '));

    const auto league = s.file("LEAGUE");
    EXPECT_EQ(league.at(division_at(1, 1, 1) + 1), 4);
    // Boise had tslot 2. The places behind it move up with their tslots unchanged, so place 2 now
    // holds tslot 3, and the fifth place is empty.
    const int tslots[] = {1, 3, 4, 5, 0};
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(le16_at(league, place_at(1, 1, 1, p)), tslots[p - 1]);
    EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 4) + 2), 4);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(league.at(place_at(1, 1, 1, 5) + i), 0);
    EXPECT_EQ(s.file("TSLOTS").at(1), 0);
    const auto teams = s.file("TEAMS");
    // Dropping a team clears its record in TEAMS, while dropping a whole division leaves the
    // records of its teams as they are. ASSERT stops at the first byte that is not zero instead of
    // reporting up to 514 of them.
    for (size_t i = team_record_at(2); i < team_record_at(3); ++i) ASSERT_EQ(teams.at(i), 0) << i;

    // The freed tslot is the next one taken, and its cleared record starts with no names.
    s.keys({Enter, Enter, Enter, "5", "C"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(25, 1, 30), "CREATE TEAM #5 CITY NAME:     ");
    // The lowest free tslot is taken: 1, 3, 4 and 5 are in use, so the new team in place 5 gets 2.
    EXPECT_EQ(le16_at(s.file("LEAGUE"), place_at(1, 1, 1, 5)), 2);
}

TEST(TeamList, StandingsEditsSortTheDivisionWhenItIsLeft) {
    auto build = [](Session& s) {
        DiskBuilder b = one_division();
        b.team(1, 1, 1, "Twenty", "Three", 20, 3);
        b.team(1, 1, 1, "Ten", "One", 10, 1);
        b.team(1, 1, 1, "New", "Team");
        b.write(s);
        keys_to_teams(s);
    };
    {
        Session s;
        build(s);
        s.keys({"3", "w"});
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(25, 1, 23), "Change # of games Won:0");
        EXPECT_TRUE(s.colours(25, 1, 22, 12, 0));
        EXPECT_TRUE(s.colours(25, 23, 1, 15, 0));
    }
    {
        Session s;
        build(s);
        s.keys({"3", "W", "12", Enter});  // "01": the 2 is refused at two digits
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(14, 16, 44), "3)  " + team_line(1990, "New Team", 1, 0, 0));
        const auto league = s.file("LEAGUE");
        // The games won are on the disk as soon as Enter is pressed, while the list is still open.
        EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 3) + 2), 1);
        EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 1)), 1);  // sorted only on leaving

        // Three Enters lead to the team list and 1 picks the 20-3 team. Backspace and 4 turn its 3
        // losses into 4; the 1 typed behind the old 0 gives 01, so one tie. The last Enter leaves
        // the list, which is when the division is sorted.
        s.keys({Enter, Enter, Enter, "1", "L", Backspace, "4", Enter, "T", "1", Enter, Enter});
        EXPECT_EQ(run_editor(s).outcome, Outcome::returned);  // Enter goes back to the menu
        const auto sorted = s.file("LEAGUE");
        // 1-0 (1001), then 10-1 (919), then 20-4-1 (840).
        const int order[] = {3, 2, 1};
        // By games won alone the order would stay 1, 2, 3, with 20, 10 and 1 wins. The reverse
        // order follows the share of games won instead.
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(le16_at(sorted, place_at(1, 1, 1, p)), order[p - 1]);
        EXPECT_EQ(le16_at(sorted, place_at(1, 1, 1, 3) + 4), 4);
        EXPECT_EQ(le16_at(sorted, place_at(1, 1, 1, 3) + 6), 1);
    }
    Session s;
    build(s);
    // A year alone does not re-sort; it goes to the cache, the list and the team record.
    s.keys({"3", "Y", Backspace, Backspace, "85", Enter, Esc});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    const auto league = s.file("LEAGUE");
    // The order is as built, although the 10-1 team in place 2 has won a larger share of its games
    // than the 20-3 team in place 1.
    EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 1)), 1);
    EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 3)), 3);
    EXPECT_EQ(le16_at(s.file("TEAMS"), team_record_at(3) + 30), 1985);
    EXPECT_EQ(s.text(12, 26, 11), "1)  Central");  // back on the division list
    s.keys({Enter, Enter, Enter});
    run_editor(s);
    EXPECT_EQ(s.text(14, 20, 4), "1985");
}

TEST(TeamList, MaxTeamsMessageWhenEveryTslotIsTaken) {
    auto build = [](Session& s) {
        DiskBuilder b = one_division();
        // The division itself has no team, so C can be refused only because all 150 tslots are in
        // use, not because its 8 places are full.
        b.use_tslots(150);
        b.write(s);
        keys_to_teams(s);
        s.keys({"4", "C"});
    };
    const char* lines[] = {"You have exceeded the Max Teams allowed.",
                           " You must drop a team before creating another"};
    {
        Session s;
        build(s);
        ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(6, 21, 40), lines[0]);
        // The second line is one wider than the box and wraps its last letter.
        EXPECT_EQ(s.text(7, 21, 44) + s.text(8, 21, 1), lines[1]);
        EXPECT_TRUE(s.colours(6, 21, 40, 15, 4));
        EXPECT_EQ(s.text(23, 46, 30), " - hit space bar to continue -");
    }
    Session s;
    build(s);
    const auto league = s.file("LEAGUE");
    s.keys({Enter, Space});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.find("Max Teams"), std::make_pair(0, 0));
    EXPECT_EQ(s.text(15, 16, 44), "4)  " + std::string(40, ' '));
    EXPECT_TRUE(s.colours(15, 20, 40, 15, 6));
    // A create normally holds a place in LEAGUE before the names are typed. Here the file must be
    // unchanged, so the search for a free tslot has to fail before anything is written.
    EXPECT_EQ(s.file("LEAGUE"), league);
    EXPECT_EQ(s.file("TSLOTS"), std::vector<uint8_t>(150, 1));
}

TEST(TeamList, RenameAndCommandsOnAnEmptyPlace) {
    Session s;
    DiskBuilder b = one_division();
    b.team(1, 1, 1, "St Louis", "Cardinals", 7, 2, 0, 1966);
    b.write(s);
    const auto league = s.file("LEAGUE");
    keys_to_teams(s);
    // Nothing but the highlight moves on an empty place.
    s.keys({"8", "W", "L", "T", "Y", "R", "D", Down, "R"});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.file("LEAGUE"), league);
    // Down wraps from place 8 to place 1, the only one with a team, so the last R is the first
    // command that opens a prompt.
    EXPECT_EQ(s.text(25, 1, 33), "RENAME TEAM #1 CITY NAME:St Louis");

    keys_to_teams(s);
    // C on a taken place renames. Five Backspaces remove Louis and leave St with its space, so
    // Paul makes St Paul; the second Enter keeps the nickname.
    s.keys({"c", Backspace, Backspace, Backspace, Backspace, Backspace, "Paul", Enter, Enter});
    ASSERT_EQ(run_editor(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(12, 16, 44), "1)  " + team_line(1966, "St Paul Cardinals", 7, 2, 0));
    const auto teams = s.file("TEAMS");
    EXPECT_EQ(record_name(teams, 1, 0), "St Paul");
    EXPECT_EQ(record_name(teams, 1, 15), "Cardinals");
    EXPECT_EQ(le16_at(teams, 30), 1966);
    // A rename leaves the division's team count at 1, just as it leaves the year and the
    // standings.
    EXPECT_EQ(s.file("LEAGUE").at(division_at(1, 1, 1) + 1), 1);
}

TEST(CreateTeamsAndLeagues, MenuItemOneBuildsADiskFromNothing) {
    Session s(1990);
    // The space passes the first screen and 1 opens the editor. On each list C and a name create
    // place 1 and the next Enter goes into it; the team needs two names. The Enter after Bears
    // returns to the menu, where 7 ends the program.
    s.keys({" ",     "1",   "C",   "Pro", Enter,     Enter, "C",     "East", Enter, Enter, "C",
            "North", Enter, Enter, "C",   "Chicago", Enter, "Bears", Enter,  Enter, "7"});
    const RunResult r = s.run_program();
    ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(r.status, 0);
    // No key may be left over: a prompt that took one key more or less would shift the rest of the
    // script.
    EXPECT_EQ(s.keys_left(), 0u);

    const auto league = s.file("LEAGUE");
    ASSERT_EQ(league.size(), 6168u);
    EXPECT_EQ(league.at(league_at(1)), 1);
    EXPECT_EQ(league.at(league_at(1) + 1), 1);
    EXPECT_EQ(name_at(league, league_at(1)), "Pro");
    EXPECT_EQ(name_at(league, conference_at(1, 1)), "East");
    EXPECT_EQ(league.at(conference_at(1, 1) + 1), 1);
    EXPECT_EQ(name_at(league, division_at(1, 1, 1)), "North");
    EXPECT_EQ(league.at(division_at(1, 1, 1) + 1), 1);
    EXPECT_EQ(le16_at(league, place_at(1, 1, 1, 1)), 1);
    const auto teams = s.file("TEAMS");
    // TEAMS is only as long as its highest record, 514 bytes for one team, while TSLOTS has its
    // full 150 bytes from the start.
    ASSERT_EQ(teams.size(), 514u);
    EXPECT_EQ(record_name(teams, 1, 0), "Chicago");
    EXPECT_EQ(record_name(teams, 1, 15), "Bears");
    EXPECT_EQ(le16_at(teams, 30), 1990);
    EXPECT_EQ(teams.at(32), 1);
    EXPECT_EQ(le16_at(teams, 38), 1990);
    const auto tslots = s.file("TSLOTS");
    ASSERT_EQ(tslots.size(), 150u);
    EXPECT_EQ(tslots.at(0), 1);
    EXPECT_EQ(tslots.at(1), 0);
}

}  // namespace
}  // namespace td::test
