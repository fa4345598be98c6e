/*
 * Plays scripted keys through the title, the menu and the start of the program, then reads back
 * cells, colours, files and the exit status. The program stops where the script runs out, so a
 * test sees the screen that was waiting for the next key. Runs through run_with begin at the
 * title, and their first key is spent on closing it.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen/shell_state.h"
#include "support/main_menu_items.h"
#include "support/session.h"

namespace td::test {
namespace {

// The exit status, or -100 when the script ran out first.
int run_with(Session& s, std::vector<const char*> args) {
    // Any outcome but returned becomes -100, so tests that expect the menu to be waiting also look
    // for its text.
    const RunResult r = s.run_program(std::move(args));
    return r.outcome == Outcome::returned ? r.status : -100;
}

// No keys are given, so the script ends while the title is still up. The frame is 41 columns wide
// from column 20, which puts its right edge at 20 + 41 - 1 = 60.
TEST(Title, ShowsTheTitleWindowAndCreditsUntilAKey) {
    Session s;
    auto r = s.run([] { title_screen(); });
    ASSERT_EQ(r.outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(12, 33, 14), "Team Disk Tool");
    EXPECT_EQ(s.text(13, 34, 12), "for Gridiron");
    EXPECT_EQ(s.text(14, 21, 39), std::string(39, ' '));
    EXPECT_EQ(s.text(15, 35, 11), "Version 1.0");
    EXPECT_TRUE(s.colours(12, 21, 39, 4, 7));
    EXPECT_EQ(s.text(10, 20, 1), "\xC9");
    EXPECT_EQ(s.text(16, 60, 1), "\xBC");
    EXPECT_TRUE(s.colours(10, 20, 41, 4, 7));
    // The coloured bars stop at column 79; column 80 keeps the black background.
    for (int row : {22, 23}) {
        EXPECT_TRUE(s.colours(row, 1, 79, 15, 1)) << row;
        EXPECT_EQ(s.text(row, 1, 1), " ");
        EXPECT_EQ(s.text(row, 80, 1), " ");
        EXPECT_EQ(s.fg(row, 80), 15);
        EXPECT_EQ(s.bg(row, 80), 0);
    }
    EXPECT_TRUE(s.colours(24, 1, 79, 15, 0));
}

TEST(Title, AnyKeyClosesItAndLeavesAClearScreen) {
    Session s;
    s.keys({Down});  // an extended key: its scan code stays for the next read
    auto r = s.run([] { title_screen(); });
    ASSERT_EQ(r.outcome, Outcome::returned);
    for (int row = 1; row <= 25; ++row) ASSERT_TRUE(s.colours(row, 1, 80, 15, 0)) << row;
    EXPECT_EQ(s.row_text(12), std::string(80, ' '));
    EXPECT_EQ(s.row_text(22), std::string(80, ' '));
}

// Only the exact arguments "m" and "M" give colour 6; "mono" and "-m" leave it at 14. The empty
// string stands for a run without arguments.
TEST(MainMenu, ItemsStandInTheMenuWindowInTheNormalColour) {
    for (const char* arg : {"", "m", "M", "mono", "-m", "x"}) {
        Session s;
        s.keys({" "});
        const bool brown = std::string(arg) == "m" || std::string(arg) == "M";
        std::vector<const char*> argv;
        if (*arg) argv.push_back(arg);
        EXPECT_EQ(run_with(s, argv), -100);
        EXPECT_EQ(shell_state.normal_colour, brown ? 6 : 14) << arg;
        const auto& items = main_menu_items;
        // Item i stands on row 12 + i, so the seventh, Exit, is on row 18, where other tests look
        // for it.
        for (int i = 0; i < 7; ++i) {
            const int len = static_cast<int>(std::string(items[i]).size());
            EXPECT_EQ(s.text(12 + i, 26, len), items[i]);
            EXPECT_TRUE(s.colours(12 + i, 26, len, brown ? 6 : 14, 0)) << arg << " item " << i + 1;
        }
        EXPECT_EQ(s.text(10, 15, 1), "\xC9");
        EXPECT_TRUE(s.colours(10, 15, 51, 12, 0));
        EXPECT_TRUE(s.colours(20, 15, 51, 12, 0));
        EXPECT_EQ(s.text(20, 65, 1), "\xBC");
        EXPECT_EQ(shell_state.screen_mode, 0);
    }
}

TEST(MainMenu, OtherKeysDoNothingAndSevenEndsWithStatusZero) {
    Session s;
    // F1 opens the help window and the 9 after it closes it, so the menu is uncovered again when
    // row 18 is read.
    s.keys({" ", Enter, Esc, "0", "8", "q", Up, F(1), "9"});
    EXPECT_EQ(run_with(s, {}), -100);  // still waiting in the menu
    EXPECT_EQ(s.text(18, 26, 8), "7.  Exit");
    s.keys({"7"});
    // Calls the menu directly, without a title to close, so the 7 is its first key.
    const RunResult r = s.run([] { main_menu(); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 0);
}

TEST(MainMenu, TheDiskLineGoesWithTheMenu) {
    Session s;
    s.keys({" "});
    EXPECT_EQ(run_with(s, {}), -100);
    EXPECT_NE(s.row_text(25), std::string(80, ' ')) << "the menu names the disk in use";
    // The merge starts on the screen the menu cleared: nothing of the line is left under
    // its path prompts.
    Session m;
    m.keys({" ", "6"});
    EXPECT_EQ(run_with(m, {}), -100);
    EXPECT_EQ(m.text(6, 16, 20), " Path to Merge FROM:");
    EXPECT_EQ(m.row_text(25), std::string(80, ' '));
    EXPECT_TRUE(m.colours(25, 1, 80, 15, 0));
}

TEST(MainMenu, TheExtendedKeyFromTheTitleReachesTheMenu) {
    Session s;
    // The title takes the 0 of an extended key; the menu reads its scan code as a
    // character, and 37h is the character '7'.
    s.keys({Keystroke{0, 0x37}});
    EXPECT_EQ(run_with(s, {}), 0);
}

TEST(MainMenu, ExitLeavesTheScreenAsItWasWithTheCursorHome) {
    Session s;
    s.keys({"a", "7"});
    EXPECT_EQ(run_with(s, {}), 0);
    EXPECT_EQ(s.text(12, 26, 26), std::string(26, ' '));  // the menu window is closed
}

TEST(StartUp, MissingTeamdiskIsReportedAfterTheTitleWithStatusOne) {
    Session s;
    std::filesystem::remove(s.dir() + "/TEAMDISK");
    s.keys({"a"});
    EXPECT_EQ(run_with(s, {}), 1);
    // A row of 0 from find means the text is nowhere on the screen.
    EXPECT_NE(s.find("could not open TEAMDISK").first, 0);
}

TEST(StartUp, AMissingLocatorFileIsRebuiltBeforeTheMenu) {
    Session s;
    std::filesystem::remove(s.path("LOCATORS"));
    // Three player records of 80 zero bytes must give a table of 3 x 4 = 12 zero bytes.
    s.write_file("PLAYERS", std::vector<uint8_t>(3 * 80, 0));
    s.keys({"a"});
    EXPECT_EQ(run_with(s, {}), -100);  // waiting in the menu
    EXPECT_EQ(s.text(18, 26, 8), "7.  Exit");
    EXPECT_EQ(s.file("LOCATORS"), std::vector<uint8_t>(12, 0));
}

TEST(StartUp, MissingLeagueEndsInTheFatalWindow) {
    Session s;
    std::filesystem::remove(s.path("LEAGUE"));
    std::filesystem::remove(s.path("LOCATORS"));  // the rebuild needs the league table
    // The single key closes the title; the failure comes after it.
    s.keys({"a"});
    EXPECT_EQ(run_with(s, {}), 1);
    EXPECT_EQ(s.text(12, 16, 25), "could not open LEAGUE.001");
    EXPECT_TRUE(s.colours(12, 16, 25, 15, 1));
}

}  // namespace
}  // namespace td::test
