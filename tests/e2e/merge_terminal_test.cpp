// Merging a team between two demo disks, in a real pseudo-terminal.
#include "e2e/pty_terminal.h"
#include "support/disk_builder.h"
#include "support/other_program.h"

namespace {

using namespace td::e2e;

// The program runs in the FROM disk's directory and is driven screen by screen: each key is sent
// only after the screen it answers has appeared, since an early key could land on the screen
// before. The target's files are measured once the program has ended.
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
    // Enter with nothing typed leaves the FROM path empty, and the program takes the directory it
    // was started in, disk 1001.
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
    // The target side asks for three choices: Enter takes the highlighted league, Enter the
    // highlighted conference, and 1 the first division.
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("to leagues"); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TARGET division"); })) << t.dump();
    t.send("1");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    EXPECT_TRUE(t.shows("Team disk 1002 in " + to.string())) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    // 33 records of 514 bytes, 16962 in all: the 32 teams of a demo disk and the merged one.
    EXPECT_EQ(fs::file_size(to / "TEAMS.002"), 33u * 514);
    EXPECT_GT(fs::file_size(to / "PLAYERS.002"), players_before);
    // A player takes 80 bytes in PLAYERS and 2 in SRT_ALP, hence the factor 40: 1000 players give
    // 80000 and 2000 bytes. The sizes agree only if the index grew with the players.
    EXPECT_EQ(fs::file_size(to / "SRT_ALP.002") * 40, fs::file_size(to / "PLAYERS.002"));
}

// The program starts on disk A and merges from B with an empty TO path. Leaving at B's
// league list brings it back to A, still A's holder; the TO prompt then names A's
// directory, and on A a league whose first conference is empty takes the team in its
// second.
TEST(MergeInTheTerminal, TheStartDiskIsTheOneAnEmptyPathAndAnEarlyEndComeBackTo) {
    TempDir tmp;
    const fs::path a = tmp.path / "a", b = tmp.path / "b";
    ASSERT_TRUE(make_demo_disk(a, "--number 1001 --seed 3"));
    ASSERT_TRUE(make_demo_disk(b, "--number 1002 --seed 4"));
    {
        // League 3 of A: conference 1 empty, conference 2 with one division.
        td::test::DiskBuilder layout;
        std::ifstream in(a / "LEAGUE.001", std::ios::binary);
        layout.league_bytes.assign(std::istreambuf_iterator<char>(in), {});
        // The write below copies 6168 bytes out of this buffer, so a shorter file has to stop the
        // test here.
        ASSERT_EQ(layout.league_bytes.size(), 6168u);
        layout.league(3, "Third").conference(3, 2, "West").division(3, 2, 1, "Coast");
        // Both streams close at the end of this block, so the changed bytes are in the file before
        // the program starts.
        std::ofstream out(a / "LEAGUE.001", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(layout.league_bytes.data()), 6168);
    }
    const auto players_before = fs::file_size(a / "PLAYERS.001");
    // The words take 18 characters, so the path may have at most 62 for the comparison to match on
    // an 80-column row.
    const std::string on_a = "Team disk 1001 in " + a.string();

    Options o;
    o.dir = a.string();
    Terminal t(o);
    // The main menu, its bottom row naming disk A.
    auto menu_on_a = [&] {
        return t.wait_for([&] {
            return t.shows("7.  Exit") && t.text(25, 1, static_cast<int>(on_a.size())) == on_a;
        });
    };
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(menu_on_a()) << t.dump();

    // Esc on the FROM disk.
    t.send("6");
    ASSERT_TRUE(t.wait_text(6, 16, " Path to Merge FROM: ")) << t.dump();
    t.send(b.string() + "\r");
    ASSERT_TRUE(t.wait_text(11, 16, " Path to Merge TO: ")) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Make sure your FROM team disk"); })) << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("LEAGUES"); })) << t.dump();
    t.send_lone_escape();
    ASSERT_TRUE(menu_on_a()) << t.dump();
    // Leaving the merge gives B up but keeps A. The second merge below names B again and needs it
    // free.
    EXPECT_EQ(td::test::lock_from_another_process(a.string()), td::DiskLock::Outcome::in_use);
    EXPECT_EQ(td::test::lock_from_another_process(b.string()), td::DiskLock::Outcome::taken);

    // B's highlighted team onto A, league 3.
    t.send("6");
    ASSERT_TRUE(t.wait_text(6, 16, " Path to Merge FROM: ")) << t.dump();
    t.send(b.string() + "\r");
    ASSERT_TRUE(t.wait_text(11, 16, " Path to Merge TO: ")) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Make sure your FROM team disk"); })) << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TEAM for MERGE"); })) << t.dump();
    ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Make sure your TARGET/TO team disk"); }))
        << t.dump();
    // The directory does not fit after the words: it has the line below.
    EXPECT_EQ(t.text(11, 6, 49), "Make sure your TARGET/TO team disk is located in ") << t.dump();
    // The words fill columns 6 to 54, which leaves at most 26 columns of the 80, so the path is
    // looked for from column 6 of the next row.
    EXPECT_EQ(t.text(12, 6, static_cast<int>(a.string().size())), a.string()) << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TARGET league/conf/div"); })) << t.dump();
    // Both keys go in one write: 3 moves to league 3 and Enter takes it.
    t.send("3\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("to leagues") && t.shows("Coast"); })) << t.dump();
    EXPECT_EQ(t.text(15, 38, 4), "West") << t.dump();
    EXPECT_TRUE(t.colours(15, 38, 4, 15, 6)) << "the one conference is highlighted";
    // With a single conference to choose from, the space before Enter must not move the choice off
    // West; the division list that follows still has to offer Coast.
    t.send(" \r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select TARGET division"); })) << t.dump();
    EXPECT_TRUE(t.shows(" 1)  Coast ")) << t.dump();
    t.send("1");
    ASSERT_TRUE(menu_on_a()) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    std::ifstream in(a / "LEAGUE.001", std::ios::binary);
    const std::vector<uint8_t> league(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(league.size(), 6168u);
    // The byte after the offset that division_at gives for league 3, conference 2, division 1
    // reads 1 once the merged team is in. The size check above keeps this index inside the buffer.
    EXPECT_EQ(league[td::test::division_at(3, 2, 1) + 1], 1) << "the team is in Coast";
    EXPECT_GT(fs::file_size(a / "PLAYERS.001"), players_before);
}

}  // namespace
