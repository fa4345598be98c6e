// Drafting a player on the demo disk, in a real pseudo-terminal.
#include <fstream>
#include <iterator>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

TEST(DraftInTheTerminal, AddAPlayerAndLeaveSavesHimOnTheRoster) {
    TempDir tmp;
    const fs::path disk = tmp.path / "disk";
    ASSERT_TRUE(make_demo_disk(disk, "--seed 7"));

    // The first team of the first division, and the player on the tenth line of the pool.
    const int tslot = word(bytes_of(disk / "LEAGUE.001"), 78);
    const size_t record = 514 * static_cast<size_t>(tslot - 1);
    const std::vector<uint8_t> before = bytes_of(disk / "TEAMS.001");
    const int count = before.at(record + 33);
    ASSERT_LT(count, 44);
    const int pindex = word(bytes_of(disk / "SRT_ALP.001"), 2 * 9);

    Options o;
    o.dir = disk.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Draft Players for a Team"); })) << t.dump();
    t.send("2");
    ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();

    // The tenth line of the pool is the cursor, white on brown.
    EXPECT_TRUE(t.colours(14, 2, 13, 15, 6)) << t.dump();
    std::string name = t.text(14, 2, 13);
    name.erase(name.find_last_not_of(' ') + 1);
    const int place = count + 1;
    const int row = place <= 22 ? place + 2 : place - 20;
    const int col = place <= 22 ? 23 : 53;
    t.send("a");
    ASSERT_TRUE(t.wait_text(row, col, name)) << name << "\n" << t.dump();
    EXPECT_TRUE(t.colours(row, col, static_cast<int>(name.size()), 10, 0));

    t.send_lone_escape();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    const std::vector<uint8_t> after = bytes_of(disk / "TEAMS.001");
    EXPECT_EQ(after.at(record + 33), count + 1);
    int found = 0;
    for (int p = 1; p <= 44; ++p)
        if (word(after, record + 424 + 2 * static_cast<size_t>(p)) == pindex) ++found;
    int found_before = 0;
    for (int p = 1; p <= 44; ++p)
        if (word(before, record + 424 + 2 * static_cast<size_t>(p)) == pindex) ++found_before;
    EXPECT_EQ(found, found_before + 1) << "the roster holds him";
}

// An empty place highlighted in item 1 is remembered; the team picker then highlights the
// division's last team instead, and Enter takes that team to the draft.
TEST(DraftInTheTerminal, TheTeamPickerHighlightsATeamAfterAnEmptyPlace) {
    TempDir tmp;
    const fs::path disk = tmp.path / "disk";
    ASSERT_TRUE(make_demo_disk(disk, "--seed 7"));
    Options o;
    o.dir = disk.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    t.send("1");
    for (const char* shown : {"LEAGUES", "CONFERENCES", "DIVISIONS"}) {
        ASSERT_TRUE(t.wait_for([&] { return t.shows(shown); })) << shown << t.dump();
        t.send("\r");
    }
    ASSERT_TRUE(t.wait_for([&] { return t.shows(" TEAMS "); })) << t.dump();
    t.send("8");  // the division's last place, empty on the demo disk
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[ENTER] to menu"); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    t.send("2");
    for (const char* shown : {"LEAGUES", "to leagues"}) {
        ASSERT_TRUE(t.wait_for([&] { return t.shows(shown); })) << t.dump();
        t.send("\r");
    }
    ASSERT_TRUE(t.wait_for([&] { return t.shows(".PCT"); })) << t.dump();
    // The division's teams fill rows 5 on; the last of them is highlighted.
    int last = 5;
    while (last < 12 && t.text(last + 1, 1, 1) != " ") ++last;
    std::string team = t.text(last, 1, 24);
    team.erase(team.find_last_not_of(' ') + 1);
    EXPECT_TRUE(t.colours(last, 1, 39, 0, 7)) << t.dump();
    EXPECT_TRUE(t.colours(5, 1, 39, 15, 0)) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();
    EXPECT_NE(t.text(1, 1, 80).find(team), std::string::npos) << team << "\n" << t.dump();
}

}  // namespace
