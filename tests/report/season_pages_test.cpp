#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "report/report_site.h"
#include "season/season_changes.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// League Alpha, one conference East: North (Aa Ants 1 at 9-0, Bb Bees 2 at 4-4, Cc Cats 3
// at 3-4) and South (Dd Dogs 4 at 9-0, Ee Eels 5 at 4-5, Ff Foxes 6 at 4-5). After the three
// weeks played below, the Bees, Cats and Eels stand at 5-5: the Bees and the Cats each 1-1
// in the division, the Bees having beaten the Cats by one though the Cats have by far the
// better point difference; the Eels 1-0 in theirs. Week 4 is still to play.
const char* const weeks = "week,home,away\n1,2,3\n1,5,6\n2,1,2\n2,3,4\n3,3,1\n4,1,5\n";
const char* const scores =
    "week,home,away,home score,away score\n"
    "1,2,3,1,0\n1,5,6,30,0\n"
    "2,1,2,21,14\n2,3,4,40,0\n"
    "3,3,1,10,0\n";

void season_disk(Session& s) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East");
    b.division(1, 1, 1, "North").division(1, 1, 2, "South");
    b.team(1, 1, 1, "Aa", "Ants", 9, 0, 0);
    b.team(1, 1, 1, "Bb", "Bees", 4, 4, 0);
    b.team(1, 1, 1, "Cc", "Cats", 3, 4, 0);
    b.team(1, 1, 2, "Dd", "Dogs", 9, 0, 0);
    b.team(1, 1, 2, "Ee", "Eels", 4, 5, 0);
    b.team(1, 1, 2, "Ff", "Foxes", 4, 5, 0);
    b.write(s);
    SeasonOutcome out = schedule_league({.league = 0, .from_name = "s.csv", .from_text = weeks});
    ASSERT_TRUE(out.done) << out.error;
    out = enter_results_file({.file_name = "r.csv", .text = scores});
    ASSERT_TRUE(out.done) << out.error << (out.problems.empty() ? "" : out.problems[0]);
}

std::map<std::string, std::string> site_files() {
    const ReportSite site = build_report();
    return {site.files.begin(), site.files.end()};
}

// The cells' texts of the first table row of the text that links to the page.
std::vector<std::string> row_cells(const std::string& text, const std::string& link) {
    const size_t at = text.find("href=\"" + link + "\"");
    if (at == std::string::npos) return {};
    const size_t start = text.rfind("<tr>", at), end = text.find("</tr>", at);
    const std::string row = text.substr(start, end - start);
    std::vector<std::string> cells;
    static const std::regex cell("<td[^>]*>(.*?)</td>");
    static const std::regex tag("<[^>]*>");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator();
         ++it)
        cells.push_back(std::regex_replace((*it)[1].str(), tag, ""));
    return cells;
}

TEST(SeasonPages, TheStandingsShowEveryColumnFromTheGames) {
    Session s;
    season_disk(s);
    const std::map<std::string, std::string> files = site_files();
    ASSERT_EQ(files.count("season.html"), 1u);
    const std::string& page = files.at("season.html");
    EXPECT_EQ(row_cells(page, "team-1.html"),
              (std::vector<std::string>{"Aa Ants", "10", "1", "0", ".909", "21", "24",
                                        "\xE2\x88\x92"
                                        "3",
                                        "L1", "1-1-0", "1-1-0", "1-1-0", "1-0-0", "0-1-0"}));
    EXPECT_EQ(row_cells(page, "team-4.html"),
              (std::vector<std::string>{"Dd Dogs", "9", "1", "0", ".900", "0", "40",
                                        "\xE2\x88\x92"
                                        "40",
                                        "L1", "0-1-0", "0-0-0", "0-1-0", "0-0-0", "0-1-0"}));
    EXPECT_NE(page.find("<caption>East, North</caption>"), std::string::npos);
    // Every page links to it.
    EXPECT_NE(files.at("index.html").find("<a href=\"season.html\">Season</a>"), std::string::npos);
}

// Leaders first by record, then the two best others: the Eels on division record, the
// Bees over the Cats head-to-head, before division record and point difference.
TEST(SeasonPages, ThePlayoffPictureFollowsTheRuleItStates) {
    Session s;
    season_disk(s);
    const std::string page = site_files().at("season.html");
    const size_t picture = page.find("<h3>Playoff picture</h3>");
    ASSERT_NE(picture, std::string::npos) << page;
    const std::string table = page.substr(picture, page.find("</table>", picture) - picture);
    const std::pair<int, std::vector<std::string>> seeds[] = {
        {1, {"1", "Aa Ants", "10-1-0", "Division leader"}},
        {4, {"2", "Dd Dogs", "9-1-0", "Division leader"}},
        {5, {"3", "Ee Eels", "5-5-0", "Wild card"}},
        {2, {"4", "Bb Bees", "5-5-0", "Wild card"}},
    };
    for (const auto& [tslot, cells] : seeds)
        EXPECT_EQ(row_cells(table, "team-" + std::to_string(tslot) + ".html"), cells) << tslot;
    EXPECT_LT(table.find("team-1.html"), table.find("team-4.html"));
    EXPECT_LT(table.find("team-4.html"), table.find("team-5.html"));
    EXPECT_LT(table.find("team-5.html"), table.find("team-2.html"));
    EXPECT_EQ(table.find("team-3.html"), std::string::npos) << table;
    EXPECT_NE(page.find("ordered by their head-to-head results this season, then by their division "
                        "record, then by point difference"),
              std::string::npos);
}

// The schedule holds every week, played or not, and past seasons after a new one; a team
// page lists the team's own games.
TEST(SeasonPages, TheScheduleKeepsPastSeasonsAndATeamPageItsGames) {
    Session s;
    season_disk(s);
    std::map<std::string, std::string> files = site_files();
    const std::string& ants = files.at("team-1.html");
    const size_t games = ants.find("<h2>Games</h2>");
    ASSERT_NE(games, std::string::npos);
    EXPECT_GT(games, ants.find("<h2>Strength by position"));
    EXPECT_EQ(row_cells(ants.substr(games), "team-2.html"),
              (std::vector<std::string>{"2", "vs Bb Bees",
                                        "W 21\xE2\x80\x93"
                                        "14"}));
    EXPECT_EQ(row_cells(ants.substr(games), "team-5.html"),
              (std::vector<std::string>{"4", "vs Ee Eels", "to play"}));
    EXPECT_EQ(row_cells(ants.substr(games), "team-3.html"),
              (std::vector<std::string>{"3", "at Cc Cats",
                                        "L 0\xE2\x80\x93"
                                        "10"}));
    EXPECT_EQ(files.at("team-6.html").find("team-1.html\">Aa Ants</a></td><td>"),
              std::string::npos);

    ASSERT_TRUE(start_new_season({.league = 0}).done);
    files = site_files();
    const std::string& schedule = files.at("schedule.html");
    const size_t current = schedule.find("<h3>Season 2 (current)</h3>");
    const size_t past = schedule.find("<h3>Season 1</h3>");
    ASSERT_NE(current, std::string::npos) << schedule;
    ASSERT_LT(current, past);
    EXPECT_NE(schedule.find("No schedule yet", current), std::string::npos);
    const std::string season1 = schedule.substr(past);
    EXPECT_EQ(row_cells(season1, "team-3.html"), (std::vector<std::string>{"Bb Bees", "Cc Cats",
                                                                           "1\xE2\x80\x93"
                                                                           "0"}));
    EXPECT_NE(season1.find("<caption>Week 4, to play</caption>"), std::string::npos);
    // The new season has no games for a team page yet.
    EXPECT_NE(files.at("team-1.html").find("No games on this season's schedule."),
              std::string::npos);
}

// A season file this program would refuse is named with its line on every season page,
// the rest of the report as before.
TEST(SeasonPages, ADamagedSeasonFileIsNamedNotShown) {
    Session s;
    season_disk(s);
    std::vector<uint8_t> bytes = s.file("SEASON");
    const std::string bad = "game 9 9\n";
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    s.write_file("SEASON", bytes);
    const std::map<std::string, std::string> files = site_files();
    for (const char* name : {"season.html", "schedule.html", "team-1.html"}) {
        EXPECT_TRUE(std::regex_search(
            files.at(name),
            std::regex("The season file cannot be shown: SEASON\\.[0-9]+:[0-9]+: ")))
            << name;
        EXPECT_EQ(files.at(name).find("21\xE2\x80\x93"
                                      "14"),
                  std::string::npos)
            << name;
    }
    // The standings still show the records the places hold.
    EXPECT_EQ(row_cells(files.at("season.html"), "team-1.html")[1], "10");
}

}  // namespace
}  // namespace td::test
