/*
 * Holds the season's text form to an exact round trip, to refusals that name the faulty line, and
 * to the same answers when it is read from a disk. The first two tests pass strings straight to
 * parse_season and format_season. The last one goes through load_season_file and check_disk on a
 * session's disk, first with no season file and then with a damaged one, and expects both to give
 * the same line and reason.
 */
#include "season/season_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/session.h"
#include "upkeep/disk_check.h"

namespace td {
namespace {

// Each of the eight places on the before line reads TSLOT/WON/LOST/TIED: 7/1/2/0 is tslot 7 with
// one win and two losses, and 0/0/0/0 fills the places not used.
const char* const two_seasons =
    "teamdisk season 1\n"
    "league 1\n"
    "season 1\n"
    "week 1\n"
    "game 3 7 21 14\n"
    "game 5 9 0 0 added\n"
    "entered\n"
    "before 1 2 3/2/1/0 7/1/2/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0\n"
    "week 2\n"
    "game 7 3\n"
    "season 2\n"
    "league 4\n"
    "season 1\n"
    "week 17\n"
    "game 150 1\n";

TEST(SeasonFile, ReadsWhatItWritesAndWritesWhatItRead) {
    SeasonFile season;
    ASSERT_TRUE(parse_season(two_seasons, season).ok());
    EXPECT_EQ(format_season(season), two_seasons);

    ASSERT_EQ(season.leagues.size(), 2u);
    const LeagueSeason& first = season.leagues[0];
    ASSERT_EQ(first.seasons.size(), 2u);
    // The last season is the current one, even though season 2 has no weeks yet.
    EXPECT_EQ(first.current()->number, 2);
    const Week& week1 = first.seasons[0].weeks[0];
    EXPECT_TRUE(week1.entered);
    EXPECT_EQ(*week1.games[0].home_score, 21);
    EXPECT_TRUE(week1.games[1].added);
    ASSERT_EQ(week1.before.size(), 1u);
    EXPECT_EQ(week1.before[0].division, 1);  // 0-based in memory, 1-based in the file
    EXPECT_EQ(week1.before[0].places[1].lost, 2);
    EXPECT_FALSE(first.seasons[0].weeks[1].games[0].played());
    // find counts leagues from 0, so 3 is the file's "league 4".
    EXPECT_EQ(season.find(3)->seasons[0].weeks[0].games[0].home, 150);
}

TEST(SeasonFile, RefusesAFileItDidNotWriteWithTheLineOfTheFault) {
    const std::string head = "teamdisk season 1\nleague 1\nseason 1\nweek 1\n";
    // A number such as 03 or a second blank is refused though its meaning is plain: read as 3, it
    // could not be written back byte for byte.
    struct Case {
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {"", 1, "empty"},
        {"teamdisk season 2\n", 1, "version 2"},
        {"teamdisk roster 1\n", 1, "not a season file"},
        {head + "game 3 7 21 14", 5, "cut short"},
        {head + "game 3 3\n", 5, "plays itself"},
        {head + "game 3 7\ngame 7 4\n", 6, "plays twice in week 1"},
        {head + "game 3 151\n", 5, "tslot"},
        {head + "game 3 7 256 0\n", 5, "score"},
        {head + "game 3 7 -1 0\n", 5, "score"},
        {head + "game 3 7 21\n", 5, "expected"},
        {head + "game 3 7 added\n", 5, "expected"},
        {head + "game 3 7 1 0 extra\n", 5, "\"added\""},
        {head + "game 03 7\n", 5, "tslot"},
        {head + "game  3 7\n", 5, "one blank apart"},
        {head + "game 3 7\r\n", 5, "printable"},
        {head + "week 1\n", 5, "out of order"},
        {head + "league 1\n", 5, "out of order"},
        {head + "league 7\n", 5, "1 to 6"},
        {head + "before 1 1 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0\n", 5,
         "outside an entered week"},
        {head + "entered\nbefore 1 1 3/100/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 "
                "0/0/0/0\n",
         6, "TSLOT/WON/LOST/TIED"},
        {head + "entered\nbefore 1 5 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 0/0/0/0 "
                "0/0/0/0\n",
         6, "division from 1 to 4"},
        {head + "entered\ngame 3 7\n", 6, "after the week's \"entered\""},
        {"teamdisk season 1\nweek 1\n", 2, "before its season"},
        {"teamdisk season 1\nleague 1\nseason 2\nseason 1\n", 4, "out of order"},
        {"teamdisk season 1\nschedule\n", 2, "unknown line"},
    };
    for (const Case& c : cases) {
        SeasonFile season;
        season.leagues.push_back({});  // a refusal leaves nothing half read
        const SeasonError e = parse_season(c.text, season);
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << c.text << " -> " << e.message;
        // The league pushed before the call must be gone, so a refusal has to clear what the
        // caller passed in, not just add nothing.
        EXPECT_TRUE(season.leagues.empty()) << c.text;
    }
}

TEST(SeasonFile, ADiskWithoutOneHasNoSeasonAndCheckNamesTheLineOfADamagedOne) {
    test::Session s;
    SeasonFile season;
    EXPECT_TRUE(load_season_file(season).ok());
    EXPECT_TRUE(season.leagues.empty());
    for (const Finding& f : check_disk()) EXPECT_NE(f.file, "SEASON.001") << f.message;

    const std::string damaged = "teamdisk season 1\nleague 1\nseason x\n";
    s.write_file("SEASON", std::vector<uint8_t>(damaged.begin(), damaged.end()));
    const SeasonError e = load_season_file(season);
    EXPECT_EQ(season_error_line(e),
              "SEASON.001:3: \"season N\" needs a season number from 1 to 9999");
    // Without this flag the test would pass if check_disk said nothing of the file, as the
    // comparison in the loop would never run.
    bool reported = false;
    for (const Finding& f : check_disk())
        if (f.file == "SEASON.001") {
            reported = true;
            EXPECT_EQ(finding_line(f),
                      "SEASON.001: line 3: \"season N\" needs a season number from 1 to 9999");
        }
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace td
