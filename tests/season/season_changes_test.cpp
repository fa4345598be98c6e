/*
 * Runs the calls that change a league's season (scheduling, entering results, undoing a week,
 * starting a new season) on a small disk built for each test, and checks what they report and what
 * they leave on the disk. Each test opens a Session and calls schedule(), which builds the disk
 * and gives league 1 a fixed schedule of two weeks; most then enter week1 through results(). Undo,
 * dry runs and refusals are checked by comparing directory_bytes taken before and after, so a
 * change to either the league's files or the season file shows up. The league argument counts from
 * 0, while messages, file rows and week numbers count from 1.
 */
#include "season/season_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "season/season_file.h"
#include "season/standings.h"
#include "support/directory_bytes.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td {
namespace {

using test::directory_bytes;
using test::Session;

// League 1: North (Aa Ants 1, Bb Bees 2, Cc Cats 3) and South (Dd Dogs 4) in East, Coast
// (Ee Eels 5, Ff Foxes 6) in West; league 2: Gg Gulls 7 alone. Bees have 98 wins.
void season_disk(Session& s) {
    test::DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").conference(1, 2, "West");
    b.division(1, 1, 1, "North").division(1, 1, 2, "South").division(1, 2, 1, "Coast");
    // Team slots follow the order of these calls, 1 to 8, and the tests use those numbers in rows
    // and checks. A team put in between would shift the slots after it.
    b.team(1, 1, 1, "Aa", "Ants", 1, 0, 0, 1990);
    // 98 wins leave room for just one more: the win in week1 makes 99, and a second one would pass
    // the limit of 99. The year differs from the other teams' so that a new season can be seen to
    // add one to each team's own year.
    b.team(1, 1, 1, "Bb", "Bees", 98, 0, 0, 1991);
    b.team(1, 1, 1, "Cc", "Cats", 0, 2, 0, 1990);
    b.team(1, 1, 2, "Dd", "Dogs", 0, 0, 0, 1990);
    b.team(1, 2, 1, "Ee", "Eels", 0, 0, 0, 1990);
    b.team(1, 2, 1, "Ff", "Foxes", 0, 0, 0, 1990);
    b.league(2, "Beta").conference(2, 1, "Only").division(2, 1, 1, "Lone");
    b.team(2, 1, 1, "Gg", "Gulls", 5, 5, 0, 1990);
    b.team(2, 1, 1, "Hh", "Hawks", 5, 5, 0, 1990);
    b.write(s);
}

// Each of the six teams plays once a week, at home in one week and away in the other. The games of
// week 2 are also the ones the bad files below are measured against, so a change here changes
// their expected messages.
const char* const two_weeks =
    "week,home,away\n"
    "1,1,2\n1,3,4\n1,5,6\n"
    "2,2,3\n2,4,5\n2,6,1\n";

// Returns void because ASSERT_TRUE can only be used in a function that returns nothing.
void schedule(Session& s, const char* text = two_weeks) {
    season_disk(s);
    const SeasonOutcome out =
        schedule_league({.league = 0, .from_name = "s.csv", .from_text = text});
    ASSERT_TRUE(out.done) << out.error << (out.problems.empty() ? "" : out.problems[0]);
}

// The name stays r.csv even when the text is JSON, so the format has to be told from the text
// itself. The name shows up at the front of each reported problem.
SeasonOutcome results(const std::string& text, bool dry_run = false, bool unscheduled = false) {
    return enter_results_file(
        {.file_name = "r.csv", .text = text, .dry_run = dry_run, .unscheduled = unscheduled});
}

// Mixes full names and slot numbers so that both ways of naming a team are read. It holds one away
// win, one tie and one home win, which gives the standings checks a game of each kind.
const char* const week1 =
    "week,home,away,home score,away score\n"
    "1,Aa Ants,Bb Bees,10,20\n"  // Bees win: 99 wins, and ahead of the Ants
    "1,3,4,7,7\n"
    "1,Ee Eels,Ff Foxes,3,0\n";

TEST(SeasonResults, AWeekEnteredAndTakenBackOutGivesBothFilesBackByteForByte) {
    Session s;
    schedule(s);
    // Taken after scheduling, so the undo has to restore the schedule without scores as well as
    // the old totals. The order of the places is part of these bytes too, so taking the numbers
    // back out would not be enough.
    const test::Disk before = directory_bytes(s.dir());

    const SeasonOutcome in = results(week1);
    ASSERT_TRUE(in.done) << in.error << (in.problems.empty() ? "" : in.problems[0]);
    EXPECT_NE(in.report.find("3 games entered"), std::string::npos);
    load_league_table();
    // The North re-sorted: Bees (99-0) above Ants (1-1) above Cats (0-2-1).
    const Division north = division_entry(0, 0, 0);
    EXPECT_EQ(north.place(0).tslot(), 2);
    EXPECT_EQ(north.place(0).won(), 99);
    EXPECT_EQ(north.place(1).tslot(), 1);
    EXPECT_EQ(north.place(1).lost(), 1);
    EXPECT_EQ(north.place(2).tied(), 1);
    EXPECT_EQ(division_entry(0, 0, 1).place(0).tied(), 1);  // Dogs
    EXPECT_NE(directory_bytes(s.dir()), before);

    // The first argument is the league's index, the second the week's printed number: this is week
    // 1 of league 1.
    const SeasonOutcome out = undo_results_week(0, 1);
    ASSERT_TRUE(out.done) << out.error;
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");

    // Not entered: refused, nothing changed.
    const SeasonOutcome again = undo_results_week(0, 1);
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.error, "week 1 of league 1 has not been entered; nothing was changed");
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");
}

TEST(SeasonResults, AnUnscheduledGameIsAddedAndTakenBackWithItsWeek) {
    Session s;
    schedule(s);
    const test::Disk before = directory_bytes(s.dir());
    // The schedule ends with week 2, so week 9 exists only because the last argument, unscheduled,
    // is true.
    ASSERT_TRUE(results("week,home,away,home score,away score\n9,4,6,1,2\n", false, true).done);
    SeasonFile season;
    ASSERT_TRUE(load_season_file(season).ok());
    // Points into `season`, which must outlive it. The null check comes first because the lines
    // after it read through the pointer.
    const Week* week = season.find(0)->current()->week(9);
    ASSERT_NE(week, nullptr);
    EXPECT_TRUE(week->entered);
    EXPECT_TRUE(week->games.at(0).added);
    ASSERT_TRUE(undo_results_week(0, 9).done);
    // Equal bytes mean that week 9 itself is gone again, not left behind without games.
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");
}

TEST(SeasonResults, EveryBadFileIsReportedByLineAndChangesNothing) {
    Session s;
    schedule(s);
    ASSERT_TRUE(results(week1).done);  // week 1 entered; the Bees now have 99 wins
    const std::string head = "week,home,away,home score,away score\n";
    struct Case {
        std::string text;
        // The whole list in order, so a missing or an extra problem fails the case. Reading goes
        // on after the first bad value: the text with 256, x and -1 must give all three problems
        // at once.
        std::vector<std::string> problems;
    } cases[] = {
        {head + "2,Bb Bess,3,1,0\n",
         {"r.csv:2: home: no team 'Bb Bess' in league 1; did you mean Bb Bees?"}},
        {head + "2,Zz Zebras,3,1,0\n", {"r.csv:2: home: no team 'Zz Zebras' in league 1"}},
        {head + "2,99,3,1,0\n", {"r.csv:2: home: no team with tslot 99 in league 1"}},
        {head + "2,2,3,256,0\n2,4,5,x,-1\n",
         {"r.csv:2: home score: '256' is no score: a whole number from 0 to 255",
          "r.csv:3: home score: 'x' is no score: a whole number from 0 to 255",
          "r.csv:3: away score: '-1' is no score: a whole number from 0 to 255"}},
        {head + "2,2,3,1.5,0\n",
         {"r.csv:2: home score: '1.5' is no score: a whole number from 0 to 255"}},
        {head + "1,1,2,1,0\n",
         {"r.csv:2: week: week 1 of league 1 is already entered (results --undo-week 1 1 takes "
          "it back out)"}},
        {head + "3,2,3,1,0\n",
         {"r.csv:2: week: there is no week 3 of league 1 on the schedule (--unscheduled adds "
          "its games)"}},
        {head + "2,3,2,1,0\n",
         {"r.csv:2: home: Bb Bees at Cc Cats is not on the schedule of week 2 of league 1; it "
          "has Cc Cats at Bb Bees"}},
        {head + "2,1,4,1,0\n",
         {"r.csv:2: home: Dd Dogs at Aa Ants is not on the schedule of week 2 of league 1 "
          "(--unscheduled adds it)"}},
        {head + "2,4,5,1,0\n2,4,5,2,0\n",
         {"r.csv:3: home: Dd Dogs plays twice in week 2 (line 2 too)",
          "r.csv:3: away: Ee Eels plays twice in week 2 (line 2 too)"}},
        {head + "2,2,3,1,0\n",
         {"r.csv:2: home score: Bb Bees would have 100 games won; the team editor keeps each "
          "total to 99"}},
        {head + "2,7,3,1,0\n", {"r.csv:2: away: Cc Cats is in league 1, Gg Gulls in league 2"}},
        {head + "2,4,4,1,0\n", {"r.csv:2: away: a team cannot play itself"}},
        {"week,home,away,home score\n2,4,5,1\n",
         {"r.csv:1: no column \"away score\" in the header"}},
        {head + "2,4,5,1,\n", {"r.csv:2: away score: empty"}},
        {head + "2,\"4,5,1,0\n", {"r.csv:2: a quote that is never closed"}},
        {head + "0,4,5,1,0\n", {"r.csv:2: week: '0' is no week number from 1 to 99"}},
        {"{\"week\": 2}", {"r.csv:1: JSON must be an array of objects, one a game"}},
        {"[\n {\"week\": 2, \"home\": 4, \"away\": 5,\n  \"home_score\": 1, \"away_score\": 0},\n"
         " {\"week\": 2, \"home\": \"Ee Eels\", \"away\": 6,\n  \"home_score\": 300, "
         "\"away_score\": 0}\n]",
         {"r.csv:4: home score: '300' is no score: a whole number from 0 to 255"}},
        {"[\n {\"week\": 2, \"home\": 4, \"away\": 5,\n  \"home_score\": 1, \"away_score\": 0},\n"
         " {\"week\": 2, \"home\": \"Ee Eels\", \"away\": 6,\n  \"home_score\": 3, "
         "\"away_score\": 0}\n]",
         {"r.csv:4: home: Ff Foxes at Ee Eels is not on the schedule of week 2 of league 1 "
          "(--unscheduled adds it)"}},
        {"[{\"week\": 2,", {"r.csv:1: not valid JSON"}},
    };
    // Taken with week 1 already entered, which the cases on a repeated week and on the hundredth
    // win depend on.
    const test::Disk before = directory_bytes(s.dir());
    for (const Case& c : cases) {
        // A dry run must refuse a bad file with the same problems as a real run.
        for (const bool dry_run : {false, true}) {
            const SeasonOutcome out = results(c.text, dry_run);
            EXPECT_FALSE(out.done) << c.text;
            EXPECT_EQ(out.problems, c.problems) << c.text;
            // Compared after each run because the cases share one disk: a file that got partly
            // written would change what the next case meets.
            EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "") << c.text;
        }
    }
}

TEST(SeasonResults, ADryRunShowsTheStandingsAndWritesNothing) {
    Session s;
    schedule(s);
    const test::Disk before = directory_bytes(s.dir());
    const SeasonOutcome out = results(week1, true);
    ASSERT_TRUE(out.done);
    EXPECT_NE(out.report.find("3 games would be entered"), std::string::npos);
    // The 99 wins include the 98 the place had before, while the points 20 and 10 come from the
    // one game in week1. The spaces between the columns are part of the match.
    EXPECT_NE(out.report.find("Bb Bees                       99  0  0 1.000   20   10"),
              std::string::npos)
        << out.report;
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");
}

TEST(SeasonStandings, CountTheSeasonsGamesBesideThePlacesTotals) {
    Session s;
    schedule(s);
    ASSERT_TRUE(results(week1).done);
    // The Cats have to win the first game. The Bees stand at 99 after week1, so a win for them
    // would get this file refused.
    ASSERT_TRUE(results("week,home,away,home score,away score\n2,2,3,14,21\n2,4,5,0,6\n"
                        "2,6,1,13,13\n")
                    .done);
    load_league_table();
    load_team_name_cache();
    SeasonFile season;
    ASSERT_TRUE(load_season_file(season).ok());
    const std::vector<DivisionStandings> divisions = league_standings(0, season.find(0));
    // North, South and Coast: the divisions of both conferences come in one list, so Coast, the
    // first of West, is at index 2.
    ASSERT_EQ(divisions.size(), 3u);
    EXPECT_EQ(divisions[2].division_name, "Coast");
    // Eels: beat the Foxes at home, then the Dogs away.
    const StandingRow& eels = divisions[2].rows[0];
    EXPECT_EQ(eels.name, "Ee Eels");
    EXPECT_EQ(eels.won, 2);
    EXPECT_EQ(pct_text(eels.pct), "1.000");
    // 3 against the Foxes and 6 against the Dogs, with no points allowed in either game.
    EXPECT_EQ(eels.points_for, 9);
    EXPECT_EQ(eels.points_against, 0);
    EXPECT_EQ(eels.streak, "W2");
    // Only the Foxes share the Eels' division and conference; the Dogs play in East, so the second
    // win counts in neither record.
    EXPECT_EQ(eels.division.text(), "1-0-0");
    EXPECT_EQ(eels.conference.text(), "1-0-0");
    EXPECT_EQ(eels.home.text(), "1-0-0");
    EXPECT_EQ(eels.away.text(), "1-0-0");
    // Ants: lost to the Bees at home, tied the Foxes away; the place's 1-0 before counts.
    const StandingRow* ants = nullptr;
    for (const StandingRow& r : divisions[0].rows)
        if (r.tslot == 1) ants = &r;
    ASSERT_NE(ants, nullptr);
    EXPECT_EQ(ants->won, 1);
    EXPECT_EQ(ants->lost, 1);
    EXPECT_EQ(ants->tied, 1);
    // Rests on 1-1-1 with the place's earlier win in it; the season's own games, 0-1-1, hold no
    // win at all.
    EXPECT_EQ(pct_text(ants->pct), ".500");
    // 10-20 and 13-13 make 23 points for and 33 against.
    EXPECT_EQ(ants->difference(), -10);
    EXPECT_EQ(ants->streak, "T1");
    // Counts the games in the season file only, so the win the place had before is not among them.
    EXPECT_EQ(ants->last_five.text(), "0-1-1");
    // The tie with the Foxes is left out because they play in West.
    EXPECT_EQ(ants->conference.text(), "0-1-0");
    EXPECT_EQ(ants->away.text(), "0-0-1");
}

TEST(NewSeason, StartsTheLeagueAgainAndKeepsItsSeasonAsHistory) {
    Session s;
    schedule(s);
    ASSERT_TRUE(results(week1).done);
    // Read after week1 has re-sorted the North, so the order compared below is the one the old
    // season ended with.
    const std::vector<uint8_t> league_before = s.file("LEAGUE");
    const test::Disk before = directory_bytes(s.dir());
    EXPECT_TRUE(start_new_season({.league = 0, .dry_run = true}).done);
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");

    const SeasonOutcome out = start_new_season({.league = 0});
    ASSERT_TRUE(out.done) << out.error;
    EXPECT_EQ(out.report,
              "started season 2 of league 1: 6 teams back to 0-0-0, each team's year one on; "
              "season 1 kept as history\n");
    const std::vector<uint8_t> league = s.file("LEAGUE");
    const std::vector<uint8_t> teams = s.file("TEAMS");
    // Covers all eight places of each division, those without a team included, and also a second
    // division in West that the disk never names.
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 2; ++d)
            for (int p = 1; p <= 8; ++p)
                for (size_t k = 2; k < 8; ++k)
                    EXPECT_EQ(league[test::place_at(1, c, d, p) + k], 0) << c << d << p;
    // The order of the places stays; league 2 is untouched, its teams' years too.
    EXPECT_EQ(league[test::place_at(1, 1, 1, 1)], league_before[test::place_at(1, 1, 1, 1)]);
    // Stops short of the first byte of league 3, so exactly league 2 is compared. ASSERT_EQ ends
    // the test at the first difference.
    for (size_t i = test::league_at(2); i < test::league_at(3); ++i)
        ASSERT_EQ(league[i], league_before[i]) << i;
    // The year is stored low byte first at bytes 30 and 31 of the team's record: 200 + 256 * 7 =
    // 1992, one more than the Bees' 1991.
    EXPECT_EQ(teams[test::team_record_at(2) + 30] + 256 * teams[test::team_record_at(2) + 31],
              1992);
    EXPECT_EQ(teams[test::team_record_at(7) + 30] + 256 * teams[test::team_record_at(7) + 31],
              1990);

    SeasonFile season;
    ASSERT_TRUE(load_season_file(season).ok());
    // Seasons are kept oldest first: index 0 is the one just ended, and current() is the new one,
    // still without weeks.
    ASSERT_EQ(season.find(0)->seasons.size(), 2u);
    EXPECT_TRUE(season.find(0)->seasons[0].week(1)->entered);
    EXPECT_TRUE(season.find(0)->current()->weeks.empty());
    // The new season takes a schedule; --year sets every year.
    EXPECT_TRUE(schedule_league({.league = 0, .from_name = "s.csv", .from_text = two_weeks}).done);
    // With one year added the Eels would come to 1992, so 2001 can only come from the given year.
    ASSERT_TRUE(start_new_season({.league = 0, .year = 2001}).done);
    EXPECT_EQ(s.file("TEAMS")[test::team_record_at(5) + 30] +
                  256 * s.file("TEAMS")[test::team_record_at(5) + 31],
              2001);
}

TEST(SeasonChanges, EachRefusesADamagedSeasonFileWithItsLine) {
    Session s;
    schedule(s);
    std::vector<uint8_t> season = s.file("SEASON");
    const std::string extra = "week 0\n";
    season.insert(season.end(), extra.begin(), extra.end());
    s.write_file("SEASON", season);
    const test::Disk before = directory_bytes(s.dir());
    const std::string says =
        "SEASON.001:12: \"week N\" needs a week number from 1 to 99; nothing "
        "was changed";
    // With replace set, the refusal cannot come from the schedule that is already there.
    EXPECT_EQ(schedule_league({.league = 0, .replace = true}).error, says);
    EXPECT_EQ(results(week1).error, says);
    // Week 1 was never entered, yet the damage is what gets reported, so the season file is
    // checked before the week is.
    EXPECT_EQ(undo_results_week(0, 1).error, says);
    EXPECT_EQ(start_new_season({.league = 0}).error, says);
    EXPECT_EQ(test::differences(directory_bytes(s.dir()), before), "");
}

TEST(SeasonChanges, AScheduleStaysUnlessReplacedAndOnceAScoreIsIn) {
    Session s;
    schedule(s);
    EXPECT_EQ(schedule_league({.league = 0}).error,
              "league 1 has a schedule already (--replace makes a new one); nothing was changed");
    // Six teams play three games a week, so 6 weeks make the 18 games in the report.
    const SeasonOutcome made =
        schedule_league({.league = 0, .rules = {.weeks = 6}, .replace = true});
    EXPECT_TRUE(made.done) << made.error;
    EXPECT_EQ(made.report,
              "schedule of 6 weeks and 18 games for league 1 (6 teams) written to SEASON.001\n");
    SeasonFile season;
    ASSERT_TRUE(load_season_file(season).ok());
    // The maker chooses the pairings, so a game is read back from the file instead of being
    // written out here.
    const Game g = season.find(0)->current()->weeks[0].games[0];
    // One score out of the week's three games is enough to keep the schedule from being replaced.
    ASSERT_TRUE(results("week,home,away,home score,away score\n1," + std::to_string(g.home) + "," +
                        std::to_string(g.away) + ",3,0\n")
                    .done);
    EXPECT_NE(schedule_league({.league = 0, .replace = true}).error.find("already has scores"),
              std::string::npos);
    EXPECT_NE(schedule_league({.league = 1, .rules = {.weeks = 1}}).error, "");  // two teams: fine
    EXPECT_EQ(schedule_league({.league = 3}).error,
              "there is no league 4 on this disk; nothing was changed");
}

}  // namespace
}  // namespace td
