/*
 * Drives pick_team with scripted keys and checks the screen, the returned slot and the place kept
 * in league_state. Each test builds a small league with DiskBuilder, writes it into a Session,
 * queues keys and runs the picker, which goes from the league list to the conference overview and
 * on to the standings. A script that ends early leaves the current screen up for inspection, while
 * one that picks a team or escapes from the league list lets pick_team return. The percentage text
 * is tested on its own through win_pct.
 */
#include "league/team_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// The lead is a space or the digit 1, so the result is five characters wide in both cases and the
// column stays aligned.
std::string shown_pct(int won, int lost, int tied) {
    const WinPct pct = win_pct(won, lost, tied);
    return std::string(1, pct.lead) + "." + pct.text;
}

TEST(WinPct, ShowsThousandthsWithATieAsHalfAWin) {
    struct Case {
        int won, lost, tied;
        const char* shown;
    };
    // A tie adds half a win and a whole game: 0-99-1 is 0.5 / 100, shown as .005. The 0.0625 of
    // 1-15 appears as .062. Of the damaged rows, 1 and -1 add up to zero games, while 5 and -3
    // would give 2.5, or 2500 thousandths, which needs four digits.
    const Case cases[] = {
        {8, 8, 0, " .500"},
        {16, 0, 0, "1.000"},
        {1, 2, 0, " .333"},
        {0, 0, 1, " .500"},
        {1, 15, 0, " .062"},
        {1, 99, 0, " .010"},
        {0, 99, 1, " .005"},
        {0, 5, 0, " .000"},
        {0, 0, 0, " .000"},
        // Damaged standings: no division by zero, no text wider than three digits.
        {1, -1, 0, " .000"},
        {5, -3, 0, " .000"},
        {-4, 2, 0, " .000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown_pct(c.won, c.lost, c.tied), c.shown)
            << c.won << "-" << c.lost << "-" << c.tied;
}

void push(Session& s, const std::vector<Keystroke>& keys) {
    // Keys join the end of the script one by one, so an empty list adds nothing.
    for (const Keystroke& k : keys) s.keys({k});
}

// Runs pick_team to its return; -99 when the script ran out first.
int picked(Session& s) {
    // -99 differs from the -1 that pick_team returns on Esc and from the slot numbers, so an
    // unfinished script cannot pass for a result.
    int tslot = -99;
    const RunResult r = s.run([&] { tslot = pick_team(); });
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
    return tslot;
}

// One conference with a block in each of the four divisions.
void four_divisions(Session& s) {
    DiskBuilder b;
    b.league(1, "Pro League").conference(1, 1, "East");
    b.division(1, 1, 1, "Atlantic").division(1, 1, 2, "Central");
    b.division(1, 1, 3, "Mountain").division(1, 1, 4, "Pacific");
    // City, space and nickname make 29 characters here, five more than the name column holds.
    b.team(1, 1, 1, "Albuquerque NM", "Thunderbirdsxx", 16, 0, 0);
    b.team(1, 1, 1, "Boston", "Bulls", 0, 5, 0);
    b.team(1, 1, 2, "Chicago", "Bears", 8, 8, 0);
    b.team(1, 1, 3, "Denver", "Peaks", 1, 2, 0);
    b.team(1, 1, 4, "Eugene", "Owls", 0, 0, 1);
    b.write(s);
}

TEST(PickTeam, StandingsShowEachDivisionInItsQuarter) {
    Session s;
    four_divisions(s);
    // The first Enter takes the league and the second the conference; with no third key the run
    // ends while the standings are still on screen.
    s.keys({Enter, Enter});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);

    // Arguments are row, column and length, counted from 1. Titles are centred, starting at (81 -
    // length) / 2 rounded down: 10 characters give column 35, and 4 give 38.
    EXPECT_EQ(s.text(2, 35, 10), "Pro League");
    EXPECT_TRUE(s.colours(2, 35, 10, 14, 2));
    EXPECT_EQ(s.text(3, 38, 4), "East");
    EXPECT_TRUE(s.colours(3, 38, 4, 14, 5));

    struct Block {
        int top, left;
        const char* name;
    };
    // top is the row of a block's first team, and its header stands one row above.
    const Block blocks[] = {
        {5, 1, "Atlantic"}, {5, 41, "Central"}, {16, 1, "Mountain"}, {16, 41, "Pacific"}};
    for (const Block& b : blocks) {
        std::string header = b.name;
        // The name is padded to 24 characters and the headings take 15, which makes the 39 columns
        // of a block.
        header.resize(24, ' ');
        header += "  W  L  T  .PCT";
        EXPECT_EQ(s.text(b.top - 1, b.left, 39), header);
        EXPECT_TRUE(s.colours(b.top - 1, b.left, 39, 14, 2)) << b.name;
    }
    // The display name is cut to 24 characters; a 16-0 team leads with the digit 1.
    EXPECT_EQ(s.text(5, 1, 39), "Albuquerque NM Thunderbi 16  0  0 1.000");
    EXPECT_EQ(s.text(6, 1, 39), "Boston Bulls              0  5  0  .000");
    EXPECT_EQ(s.text(5, 41, 39), "Chicago Bears             8  8  0  .500");
    EXPECT_EQ(s.text(16, 1, 39), "Denver Peaks              1  2  0  .333");
    EXPECT_EQ(s.text(16, 41, 39), "Eugene Owls               0  0  1  .500");
    // The right-hand blocks run from column 41 to 79, so column 80 must stay blank.
    EXPECT_EQ(s.text(5, 80, 1), " ");

    EXPECT_TRUE(s.colours(5, 1, 39, 0, 7));  // the remembered place: division 1, place 1
    // The other four team lines carry the plain colours, which proves that just one line is
    // highlighted.
    for (auto [row, col] : {std::pair{6, 1}, {5, 41}, {16, 1}, {16, 41}})
        EXPECT_TRUE(s.colours(row, col, 39, 15, 0)) << row << "," << col;
    const std::string prompt =
        "[ \x18 \x19 ] to select team [ENTER] to proceed [ESC] to conferences";
    // Padding the expected text to 80 columns also catches leftovers of an earlier, longer prompt;
    // the colour is checked under the prompt only.
    EXPECT_EQ(s.row_text(25), prompt + std::string(80 - prompt.size(), ' '));
    EXPECT_TRUE(s.colours(25, 1, static_cast<int>(prompt.size()), 15, 1));
}

// Divisions 1 and 3 hold teams, division 2 exists without any, division 4 is not created.
void gapped_conference(Session& s) {
    // The builder numbers divisions from 1 but league_state counts from 0, so "Three" is division
    // 2 in the expected results below.
    DiskBuilder b;
    b.league(1, "Pro League").conference(1, 1, "East");
    b.division(1, 1, 1, "One").division(1, 1, 2, "Two").division(1, 1, 3, "Three");
    b.team(1, 1, 1, "A", "One");    // tslot 1
    b.team(1, 1, 1, "A", "Two");    // 2
    b.team(1, 1, 3, "C", "One");    // 3
    b.team(1, 1, 3, "C", "Two");    // 4
    b.team(1, 1, 3, "C", "Three");  // 5
    b.write(s);
}

TEST(PickTeam, ArrowsStepOverDivisionsWithoutTeams) {
    struct Case {
        const char* what;
        int division, place;  // remembered on entry
        std::vector<Keystroke> keys;
        int end_division, end_place, tslot;
    };
    // A replaced place is settled before the first key acts. With division 1, place 3 remembered,
    // the picker starts on division 2, place 0; Down then gives place 1 (slot 4), while Up skips
    // back over the empty division to division 0, place 1 (slot 2).
    const Case cases[] = {
        {"down past the empty division", 0, 0, {Down, Down}, 2, 0, 3},
        {"and up back to the last team", 0, 0, {Down, Down, Up}, 0, 1, 2},
        {"up from the first team wraps", 0, 0, {Up}, 2, 2, 5},
        {"down from the last team wraps past division 4", 2, 2, {Down}, 0, 0, 1},
        // A remembered place without a team gives way to the nearest team of its
        // division, or to the first of the next division that has teams.
        {"remembered place past the teams: Enter", 0, 5, {}, 0, 1, 2},
        {"remembered place past the teams: Down", 0, 5, {Down}, 2, 0, 3},
        {"remembered last place: Enter", 2, 7, {}, 2, 2, 5},
        {"remembered empty division: Enter", 1, 3, {}, 2, 0, 3},
        {"remembered empty division: Down", 1, 3, {Down}, 2, 1, 4},
        {"remembered empty division: Up", 1, 3, {Up}, 0, 1, 2},
        {"remembered missing division: Enter", 3, 0, {}, 0, 0, 1},
        {"remembered missing division: Up", 3, 0, {Up}, 2, 2, 5},
    };
    for (const Case& c : cases) {
        Session s;
        gapped_conference(s);
        // The remembered place must be set before the run, since the picker starts from it.
        league_state.current_division = c.division;
        league_state.current_place = c.place;
        // Two Enters reach the standings, the case's own keys move the highlight, and the last
        // Enter takes the team under it.
        s.keys({Enter, Enter});
        push(s, c.keys);
        s.keys({Enter});
        EXPECT_EQ(picked(s), c.tslot) << c.what;
        EXPECT_EQ(league_state.current_division, c.end_division) << c.what;
        EXPECT_EQ(league_state.current_place, c.end_place) << c.what;
        EXPECT_FALSE(team_slot_state.cache_loaded) << c.what;
    }
}

// The team a remembered empty place gives way to is the one shown highlighted.
TEST(PickTeam, ARememberedEmptyPlaceShowsTheTeamItGivesWayTo) {
    Session s;
    gapped_conference(s);
    league_state.current_division = 0;
    league_state.current_place = 7;
    s.keys({Enter, Enter});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    // Place 0 is on row 5 and place 1 on row 6, so the remembered place 7 ends up on the
    // division's last team.
    EXPECT_TRUE(s.colours(5, 1, 39, 15, 0));
    EXPECT_TRUE(s.colours(6, 1, 39, 0, 7));
}

TEST(PickTeam, AMoveRedrawsTheOldAndTheNewLine) {
    Session s;
    gapped_conference(s);
    // The first Down highlights row 6 and the second leaves it for row 16, so row 6 must be back
    // in plain colours with its text intact.
    s.keys({Enter, Enter, Down, Down});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(6, 1, 39), "A Two                     0  0  0  .000");
    EXPECT_TRUE(s.colours(5, 1, 39, 15, 0));
    EXPECT_TRUE(s.colours(6, 1, 39, 15, 0));
    EXPECT_EQ(s.text(16, 1, 39), "C One                     0  0  0  .000");
    EXPECT_TRUE(s.colours(16, 1, 39, 0, 7));
    EXPECT_TRUE(s.colours(17, 1, 39, 15, 0));
}

TEST(PickTeam, ASingleTeamKeepsTheHighlight) {
    Session s;
    DiskBuilder b;
    b.league(2, "Solo").conference(2, 1, "Only").division(2, 1, 1, "Lone");
    // Six slots are used up first, so the team gets slot 7 and the returned slot cannot be
    // confused with its place in the division.
    b.use_tslots(6);
    EXPECT_EQ(b.team(2, 1, 1, "Reno", "Aces"), 7);
    b.write(s);
    // With one team, Up and Down both wrap around to the same line, which must not lose its
    // highlight.
    s.keys({"2", Enter, Enter, Up, Down, Up});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_TRUE(s.colours(5, 1, 39, 0, 7));
    // Each run starts again at the league list, so the whole path is repeated with a final Enter
    // to pick.
    s.keys({"2", Enter, Enter, Up, Down, Up, Enter});
    EXPECT_EQ(picked(s), 7);
    EXPECT_EQ(league_state.current_league, 1);
}

TEST(PickTeam, EscGoesBackOneLevelAtATime) {
    Session s;
    gapped_conference(s);
    s.keys({Enter, Enter, Esc});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(25, 1, 64),
              "[ \x18 \x19 ] [SPACEBAR] to select [ENTER] to proceed [ESC] to leagues");
    EXPECT_EQ(s.text(3, 38, 4), "East");
    EXPECT_EQ(s.text(4, 1, 3), "One");

    // Each script walks the path afresh with one more Esc: one shows the overview, two the league
    // list, and three make pick_team return -1.
    s.keys({Enter, Enter, Esc, Esc});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(10, 35, 9), " LEAGUES ");
    EXPECT_EQ(s.text(25, 20, 38), "[1-6,\x18\x19] to select [ENTER] to proceed ");

    s.keys({Enter, Enter, Esc, Esc, Esc});
    EXPECT_EQ(picked(s), -1);
    EXPECT_FALSE(team_slot_state.cache_loaded);
}

TEST(PickTeam, LeagueListTakesOnlyAnExistingLeague) {
    Session s;
    gapped_conference(s);
    // Up from league 1 wraps to the empty league 6; Enter there and on league 4 does nothing.
    s.keys({Up, Enter, "4", Enter, Down, Down, Down, Enter, Enter, Enter});
    EXPECT_EQ(picked(s), 1);
    EXPECT_EQ(league_state.current_league, 0);
}

TEST(ConferenceOverview, SpaceSwitchesBetweenTwoConferencesOnly) {
    DiskBuilder b;
    b.league(1, "Two Sided").conference(1, 1, "Alpha").conference(1, 2, "Beta");
    b.division(1, 1, 1, "North").division(1, 1, 2, "South").division(1, 2, 4, "West");
    b.team(1, 1, 1, "Albany", "Ants");
    b.team(1, 1, 1, "Austin", "Apes");
    b.team(1, 1, 2, "Buffalo", "Bees");
    b.team(1, 2, 4, "Wichita", "Wasps");
    b.league(2, "One Sided").conference(2, 1, "Gamma");
    {
        Session s;
        b.write(s);
        // A single Enter stops at the overview, where the selected conference has colours 15, 6
        // and the other 14, 0.
        s.keys({Enter});
        ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(2, 36, 9), "Two Sided");
        EXPECT_EQ(s.text(3, 38, 5), "Alpha");
        EXPECT_TRUE(s.colours(3, 38, 5, 15, 6));
        EXPECT_EQ(s.text(15, 38, 4), "Beta");
        EXPECT_TRUE(s.colours(15, 38, 4, 14, 0));
        EXPECT_EQ(s.text(4, 1, 5), "North");
        EXPECT_TRUE(s.colours(4, 1, 5, 14, 4));
        EXPECT_EQ(s.text(4, 20, 5), "South");
        // A division's column follows its number, not its order among those present: West is
        // division 4 and stands at column 60 though it is alone. The second conference's block
        // lies 12 rows below the first.
        EXPECT_EQ(s.text(16, 60, 4), "West");
        EXPECT_EQ(s.text(5, 1, 7), "Albany ");
        EXPECT_EQ(s.text(6, 1, 7), "Austin ");
        EXPECT_TRUE(s.colours(6, 1, 6, 15, 0));
        EXPECT_EQ(s.text(5, 20, 8), "Buffalo ");
        EXPECT_EQ(s.text(17, 60, 7), "Wichita");

        s.keys({Enter, Space});
        ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
        EXPECT_TRUE(s.colours(3, 38, 5, 14, 0));
        EXPECT_TRUE(s.colours(15, 38, 4, 15, 6));
        // Puts the selection back on the first conference, so that the Space in the next script
        // moves to the second.
        league_state.current_conference = 0;
        // Up followed by Down ends where Space left the selection, and Enter opens the standings
        // of Beta, with West as division 4 in the lower right quarter.
        s.keys({Enter, Space, Up, Down, Enter});
        ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(league_state.current_conference, 1);
        EXPECT_EQ(s.text(3, 38, 4), "Beta");
        EXPECT_EQ(s.text(15, 41, 4), "West");
    }

    // A league with one conference: Space and the arrows leave it highlighted.
    Session one;
    // The same builder fills a second session, this time to enter its league 2.
    b.write(one);
    one.keys({"2", Enter, Space, Down, Up});
    ASSERT_EQ(one.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_TRUE(one.colours(3, 38, 5, 15, 6));
    EXPECT_EQ(league_state.current_conference, 0);
}

TEST(PickTeam, ARememberedConferenceTheLeagueLacksGivesWayToItsOnlyOne) {
    Session s;
    DiskBuilder b;
    b.league(1, "One Sided").conference(1, 1, "Gamma").division(1, 1, 1, "Delta");
    const int tslot = b.team(1, 1, 1, "Erie", "Eels");
    b.write(s);
    league_state.current_conference = 1;
    s.keys({Enter});
    ASSERT_EQ(s.run([] { pick_team(); }).outcome, Outcome::script_ended);
    EXPECT_TRUE(s.colours(3, 38, 5, 15, 6));
    // Set again so that the second run also starts from the conference the league lacks, whatever
    // the first run left there.
    league_state.current_conference = 1;
    s.keys({Enter, Enter, Enter});
    EXPECT_EQ(picked(s), tslot);
}

}  // namespace
}  // namespace td::test
