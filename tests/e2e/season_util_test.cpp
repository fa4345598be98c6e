// teamdisk-util's season as a user runs it: the schedule, a week's results from a file and
// back out, the exports, a damaged season file, a new season.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/csv_reader.h"

namespace {

using namespace td::e2e;
using td::test::csv_records;
using td::test::read_csv;

// Each test makes its own demo disk and runs the util's season commands on it, checking exit
// status, exact messages and file bytes. The first test is one chain in which every step needs the
// one before: the exported schedule supplies the results file, and the bytes saved before the
// results go in are what undoing the week must bring back. The other two cover refusals. There,
// status 2 stands for arguments that cannot be accepted, and status 1 for a well-formed command
// that the disk or a file does not allow.
TEST(TeamdiskUtilSeason, FromTheFirstScheduleToANewSeason) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const std::string d = disk.string();

    const UtilResult made = run_util("schedule " + d + " --league 1 --seed 4");
    ASSERT_EQ(made.status, 0) << made.output;
    // 32 teams make 16 games a week, and 17 weeks of 16 games are 272.
    EXPECT_EQ(made.output,
              "schedule of 17 weeks and 272 games for league 1 (32 teams) written to SEASON.001\n");
    // A schedule is already there and --replace is not given, so the second run is refused.
    EXPECT_EQ(run_util("schedule " + d + " --league 1").status, 1);

    // Week 1 of the exported schedule, by name, as the results file.
    const UtilResult exported = run_util("export " + d + " schedule");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const auto games = csv_records(read_csv(exported.output));
    ASSERT_EQ(games.size(), 272u);
    const fs::path week1 = t.path / "week1.csv";
    {
        // The block closes the stream at its end, so the whole file is on disk before the util
        // reads it.
        std::ofstream out(week1);
        out << "week,home,away,home score,away score\n";
        // n counts only the games of week 1, so the home scores run 0, 3, 6 and so on up to 39,
        // then 2 and 5, against 10 for every away team.
        int n = 0;
        for (const auto& g : games)
            if (g.at("week") == "1")
                out << "1," << g.at("home") << "," << g.at("away") << "," << (n++ * 3) % 40
                    << ",10\n";
    }
    const std::vector<uint8_t> league = bytes_of(disk / "LEAGUE.001");
    const std::vector<uint8_t> season = bytes_of(disk / "SEASON.001");

    const UtilResult dry = run_util("results " + d + " " + week1.string() + " --dry-run");
    ASSERT_EQ(dry.status, 0) << dry.output;
    EXPECT_EQ(dry.output.rfind("16 games would be entered; the standings would be:\n", 0), 0u);
    EXPECT_EQ(bytes_of(disk / "SEASON.001"), season);

    const UtilResult in = run_util("results " + d + " " + week1.string());
    ASSERT_EQ(in.status, 0) << in.output;
    // The league file has to differ here, or the later check that undo restores it would pass even
    // if no result had been stored.
    EXPECT_NE(bytes_of(disk / "LEAGUE.001"), league);
    const UtilResult again = run_util("results " + d + " " + week1.string());
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find(week1.string() + ":2: week: week 1 of league 1 is already entered"),
              std::string::npos)
        << again.output;

    const UtilResult standings = run_util("export " + d + " standings --format json");
    ASSERT_EQ(standings.status, 0);
    int points = 0;
    // A game that ends 3 to 10 adds -7 for one team and +7 for the other, so the sum over all the
    // rows is 0.
    for (const auto& row : nlohmann::json::parse(standings.output))
        points += row["points_for"].get<int>() - row["points_against"].get<int>();
    EXPECT_EQ(points, 0);  // every point scored is a point let in

    const UtilResult out = run_util("results " + d + " --undo-week 1 1");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output, "week 1 of league 1 taken back out\n");
    EXPECT_EQ(bytes_of(disk / "LEAGUE.001"), league);
    EXPECT_EQ(bytes_of(disk / "SEASON.001"), season);

    // The week is entered once more so that the teams have records for the new season to set back
    // to 0-0-0.
    ASSERT_EQ(run_util("results " + d + " " + week1.string()).status, 0);
    const UtilResult next = run_util("new-season " + d + " --league 1");
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.output,
              "started season 2 of league 1: 32 teams back to 0-0-0, each team's year one on; "
              "season 1 kept as history\n");
    EXPECT_EQ(run_util("check " + d).status, 0);
}

TEST(TeamdiskUtilSeason, ADamagedSeasonFileIsNamedByItsLineAndRefused) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const std::string d = disk.string();
    // The unnamed stream closes at the end of this statement, before any command reads the file.
    // Its fifth line gives team 3 as both sides of a game.
    std::ofstream(disk / "SEASON.001")
        << "teamdisk season 1\nleague 1\nseason 1\nweek 1\ngame 3 3\n";
    const std::vector<uint8_t> league = bytes_of(disk / "LEAGUE.001");

    const UtilResult check = run_util("check " + d);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.output, "SEASON.001: line 5: team 3 plays itself\n");
    // Even --replace, which would put a new schedule in place of the old one, is refused while the
    // existing file cannot be read.
    for (const std::string& args :
         {"schedule " + d + " --league 1 --replace", "results " + d + " --undo-week 1 1",
          "new-season " + d + " --league 1"}) {
        const UtilResult r = run_util(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.output,
                  "teamdisk-util: SEASON.001:5: team 3 plays itself; nothing was changed\n")
            << args;
    }
    // The export is stopped by the same damage, but its message ends in "nothing was written"
    // where the commands above say "nothing was changed".
    const UtilResult exported = run_util("export " + d + " standings");
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.output,
              "teamdisk-util: SEASON.001:5: team 3 plays itself; nothing was written\n");
    // None of the refused commands may have touched the league file on the way to its error.
    EXPECT_EQ(bytes_of(disk / "LEAGUE.001"), league);
}

TEST(TeamdiskUtilSeason, BadArguments) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const std::string d = disk.string();
    // The list mixes missing options, values out of range and options that exclude each other,
    // such as --from with --seed, or --undo-week with --dry-run.
    for (const std::string& args :
         {"schedule " + d, "schedule " + d + " --league 7",
          "schedule " + d + " --league 1 --weeks 0",
          "schedule " + d + " --league 1 --from x.csv --seed 3", "results " + d,
          "results " + d + " --undo-week 1", "results " + d + " --undo-week 1 1 --dry-run",
          "results " + d + " --undo-week 9 1", "new-season " + d,
          "new-season " + d + " --league 1 --year 10000"}) {
        const UtilResult r = run_util(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
    }
    // The arguments are in order here and only the file is missing, so the status is 1 and not 2.
    EXPECT_EQ(run_util("results " + d + " " + (t.path / "missing.csv").string()).status, 1);
    // League 6 is an acceptable number that this disk does not have, which gives status 1, while
    // league 7 in the list above is refused as an argument with status 2.
    const UtilResult no_league = run_util("schedule " + d + " --league 6");
    EXPECT_EQ(no_league.status, 1);
    EXPECT_EQ(no_league.output,
              "teamdisk-util: there is no league 6 on this disk; nothing was changed\n");
}

}  // namespace
