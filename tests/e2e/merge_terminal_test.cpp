// Merging a team between two demo disks, in a real pseudo-terminal.
#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

TEST(MergeInTheTerminal, ATeamGoesFromOneDemoDiskToTheOtherAndTheMenuNamesIt) {
    TempDir tmp;
    const fs::path from = tmp.path / "from", to = tmp.path / "to";
    ASSERT_TRUE(make_demo_disk(from, "--number 1001 --seed 3"));
    ASSERT_TRUE(make_demo_disk(to, "--number 1002 --seed 4"));
    const auto players_before = fs::file_size(to / "PLAYERS.002");

    Options o;
    o.dir = from.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    EXPECT_EQ(t.text(25, 1, 19), "Team disk 1001 in /") << t.dump();
    EXPECT_TRUE(t.colours(25, 1, 19, 14, 0));
    t.send("6");
    ASSERT_TRUE(t.wait_text(2, 16, "  Choose Paths to merge FROM and TO:")) << t.dump();
    EXPECT_TRUE(t.colours(2, 16, 20, 9, 0));
    ASSERT_TRUE(t.wait_text(6, 16, " Path to Merge FROM: ")) << t.dump();
    EXPECT_TRUE(t.colours(6, 16, 20, 14, 5));
    t.send("\r");
    ASSERT_TRUE(t.wait_text(11, 16, " Path to Merge TO: ")) << t.dump();
    t.send(to.string() + "\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Make sure your FROM team disk"); })) << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TEAM for MERGE"); })) << t.dump();
    ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Make sure your TARGET/TO team disk"); }))
        << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TARGET league/conf/div"); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("to leagues"); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TARGET division"); })) << t.dump();
    t.send("1");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    EXPECT_TRUE(t.shows("Team disk 1002 in " + to.string())) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    EXPECT_EQ(fs::file_size(to / "TEAMS.002"), 33u * 514);
    EXPECT_GT(fs::file_size(to / "PLAYERS.002"), players_before);
    EXPECT_EQ(fs::file_size(to / "SRT_ALP.002") * 40, fs::file_size(to / "PLAYERS.002"));
}

}  // namespace
