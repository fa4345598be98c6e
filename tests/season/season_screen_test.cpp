#include "season/season_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "season/season_changes.h"
#include "support/directory_bytes.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

const Keystroke Tab{9, 0x0F};
const Keystroke BackTab{0, 0x0F};

// League 1, conference East: North (Aa Ants 1, Bb Bees 2) and South (Cc Cats 3, Dd Dogs 4);
// the Ants have won `ants_won`. Two weeks: 1 v 2 and 3 v 4, then 2 v 3 and 4 v 1.
void season_disk(Session& s, int ants_won = 3) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East");
    b.division(1, 1, 1, "North").division(1, 1, 2, "South");
    b.team(1, 1, 1, "Aa", "Ants", ants_won, 0, 0);
    b.team(1, 1, 1, "Bb", "Bees", 1, 2, 0);
    b.team(1, 1, 2, "Cc", "Cats");
    b.team(1, 1, 2, "Dd", "Dogs");
    b.write(s);
    const SeasonOutcome out =
        schedule_league({.league = 0,
                         .from_name = "s.csv",
                         .from_text = "week,home,away\n1,1,2\n1,3,4\n2,2,3\n2,4,1\n"});
    ASSERT_TRUE(out.done) << out.error;
}

std::string season_text(const Session& s) {
    const std::vector<uint8_t> bytes = s.file("SEASON");
    return {bytes.begin(), bytes.end()};
}

RunResult run_screen(Session& s, const std::vector<Keystroke>& keys) {
    push(s, keys);
    return s.run([] { season_screen(); });
}

// League 1, week 1 and the four scores typed field after field.
std::vector<Keystroke> week1(const char* a, const char* b, const char* c, const char* d) {
    return key_script({Enter, Enter, a, Tab, b, Tab, c, Tab, d});
}
std::vector<Keystroke> then(std::vector<Keystroke> keys, std::initializer_list<KeyItem> more) {
    const std::vector<Keystroke> tail = key_script(more);
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

TEST(SeasonScreen, AWeekSavedIsWhatResultsWritesForTheSameScores) {
    std::vector<uint8_t> league, season;
    {
        Session s;
        season_disk(s);
        const RunResult r = run_screen(s, then(week1("10", "20", "7", "7"), {Enter, "y"}));
        ASSERT_EQ(r.outcome, Outcome::script_ended) << s.screen_dump();
        // The standings as they now are, in the program's colours.
        EXPECT_EQ(s.text(1, 36, 8), " Season ");
        EXPECT_TRUE(s.colours(1, 36, 8, 4, 7));
        EXPECT_EQ(s.text(2, 38, 5), "Alpha");
        EXPECT_TRUE(s.colours(2, 38, 5, 14, 2));
        EXPECT_EQ(s.text(4, 2, 11), "East, North");
        EXPECT_EQ(s.text(5, 3, 74),
                  "Aa Ants                   3  1  0  .750   10   20   -10   L1 0-1-0  0-1-0 ");
        EXPECT_EQ(s.text(6, 3, 44), "Bb Bees                   2  2  0  .500   20");
        EXPECT_TRUE(s.colours(5, 3, 70, 14, 0));
        EXPECT_EQ(s.text(8, 2, 11), "East, South");
        EXPECT_EQ(s.text(9, 3, 33), "Cc Cats                   0  0  1");
        EXPECT_TRUE(s.colours(25, 14, 40, 15, 1));
        league = s.file("LEAGUE");
        season = s.file("SEASON");

        // Back on the weeks, the first is played.
        ASSERT_EQ(run_screen(s, key_script({Enter})).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(5, 24, 26), "Week  1   played    2 game");
        EXPECT_EQ(s.text(6, 24, 26), "Week  2   to play   2 game");
        EXPECT_TRUE(s.colours(5, 24, 33, 15, 6));
        EXPECT_TRUE(s.colours(6, 24, 33, 14, 0));
    }
    Session filed;
    season_disk(filed);
    const SeasonOutcome out = enter_results_file(
        {.file_name = "w.csv",
         .text = "week,home,away,home score,away score\n1,1,2,10,20\n1,3,4,7,7\n"});
    ASSERT_TRUE(out.done) << out.error;
    EXPECT_EQ(league, filed.file("LEAGUE"));
    EXPECT_EQ(season, filed.file("SEASON"));
    const std::string text(season.begin(), season.end());
    EXPECT_NE(text.find("game 1 2 10 20\n"), std::string::npos) << text;
}

// Tab, the arrows and Backspace move and mend; a digit that would pass 255 is not taken.
TEST(SeasonScreen, FieldsAreReachedByTabAndTheArrowsAndHoldAScoreOfAByte) {
    Session s;
    season_disk(s);
    const std::vector<Keystroke> keys =
        key_script({Enter, Enter, "256", Down, "9", Backspace, "3", Right, "14", BackTab, BackTab,
                    "10", Up, Left, Backspace, "5", Down, Right, Enter});
    const RunResult shown = run_screen(s, keys);
    ASSERT_EQ(shown.outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(6, 6, 7), "Aa Ants");
    EXPECT_EQ(s.text(6, 40, 7), "Bb Bees");
    EXPECT_EQ(s.text(6, 35, 3), " 25");
    EXPECT_EQ(s.text(6, 69, 3), " 10");
    EXPECT_EQ(s.text(7, 35, 3), "  3");
    EXPECT_EQ(s.text(7, 69, 3), " 14");
    EXPECT_TRUE(s.colours(6, 35, 3, 15, 1));
    // The last field has the highlight, and Enter on it asks.
    EXPECT_TRUE(s.colours(7, 69, 3, 15, 6));
    EXPECT_NE(s.find("Save week 1? (Y/N)").first, 0) << s.screen_dump();

    const RunResult saved = run_screen(s, then(keys, {"Y"}));
    ASSERT_EQ(saved.outcome, Outcome::script_ended);
    EXPECT_NE(season_text(s).find("game 1 2 25 10\ngame 3 4 3 14\n"), std::string::npos)
        << season_text(s);
}

// Whatever leaves the week before a Y writes nothing, and a week that cannot go in is
// refused in a box saying why, the disk as it was.
TEST(SeasonScreen, LeavingOrARefusedWeekWritesNothing) {
    struct Case {
        const char* what;
        int ants_won;
        std::vector<Keystroke> keys;
        const char* shown;  // on the last screen, or nullptr
    };
    const Case cases[] = {
        {"Esc while typing", 3, then(week1("1", "2", "3", ""), {Esc}), "WEEKS"},
        {"N at the question", 3, then(week1("1", "2", "3", "4"), {Enter, "n"}), "GAMES OF WEEK 1"},
        {"Esc at the question", 3, then(week1("1", "2", "3", "4"), {Enter, Esc, Esc}), "WEEKS"},
        {"a score left out", 3, key_script({Enter, Enter, "1", Tab, "2", Tab, Tab, "4", Enter}),
         "Game 2 has no home score yet"},
        {"a total past 99", 99, then(week1("30", "0", "3", "4"), {Enter, "y"}), "Game 1: "},
    };
    for (const Case& c : cases) {
        Session s;
        season_disk(s, c.ants_won);
        const Disk before = directory_bytes(s.dir());
        const RunResult r = run_screen(s, c.keys);
        EXPECT_EQ(r.outcome, Outcome::script_ended) << c.what;
        EXPECT_EQ(differences(directory_bytes(s.dir()), before), "") << c.what;
        EXPECT_NE(s.find(c.shown).first, 0) << c.what << "\n" << s.screen_dump();
    }
}

// A week already played shows its scores and takes none; a write-protected disk is
// refused before a score is typed; a damaged season file is refused with its line.
TEST(SeasonScreen, PlayedWeeksProtectedDisksAndDamagedFilesTakeNoTyping) {
    {
        Session s;
        season_disk(s);
        ASSERT_EQ(run_screen(s, then(week1("10", "20", "7", "7"), {Enter, "y", Esc})).outcome,
                  Outcome::script_ended);
        const Disk before = directory_bytes(s.dir());
        ASSERT_EQ(run_screen(s, key_script({Enter, Enter, "5", Tab, "5", Enter})).outcome,
                  Outcome::script_ended);
        EXPECT_EQ(s.text(3, 33, 15), "Week 1, played ");
        EXPECT_EQ(s.text(6, 35, 3), " 10");
        EXPECT_EQ(s.text(6, 69, 3), " 20");
        EXPECT_TRUE(s.colours(6, 35, 3, 14, 0));
        EXPECT_EQ(s.find("Save week"), std::make_pair(0, 0));
        EXPECT_EQ(differences(directory_bytes(s.dir()), before), "");
    }
    {
        Session s;
        season_disk(s);
        const std::string league = s.path("LEAGUE");
        chmod(league.c_str(), 0444);
        const RunResult r = run_screen(s, key_script({Enter, Enter}));
        chmod(league.c_str(), 0644);
        ASSERT_EQ(r.outcome, Outcome::script_ended);
        EXPECT_NE(s.find(" is write-protected").first, 0) << s.screen_dump();
        EXPECT_EQ(s.find("GAMES OF WEEK"), std::make_pair(0, 0));
    }
    {
        Session s;
        season_disk(s);
        std::string text = season_text(s);
        text.insert(text.find("week 2"), "game 1 1\n");
        s.write_file("SEASON", {text.begin(), text.end()});
        const RunResult r = run_screen(s, {});
        ASSERT_EQ(r.outcome, Outcome::script_ended);
        EXPECT_NE(s.find("SEASON.").first, 0) << s.screen_dump();
        EXPECT_EQ(s.find("LEAGUES"), std::make_pair(0, 0));
    }
}

// LEAGUE damaged after the schedule was made: the screen shows what it can, and a week goes
// in whole or not at all, LEAGUE and the season file together.
TEST(SeasonScreen, ADamagedLeagueTableNeverBreaksTheWeekOrSplitsIt) {
    struct Case {
        const char* what;
        size_t at;
        int width;
        int value;
    };
    const Case cases[] = {
        {"the Ants' place names tslot 151", place_at(1, 1, 1, 1), 2, 151},
        {"the Ants' place names tslot 65535", place_at(1, 1, 1, 1), 2, 65535},
        {"the Ants' won total is 32767", place_at(1, 1, 1, 1) + 2, 2, 32767},
        {"the North counts 255 teams", division_at(1, 1, 1) + 1, 1, 255},
        {"the South no longer exists", division_at(1, 1, 2), 1, 0},
    };
    for (const Case& c : cases) {
        Session s;
        season_disk(s);
        std::vector<uint8_t> league = s.file("LEAGUE");
        league.at(c.at) = static_cast<uint8_t>(c.value & 0xFF);
        if (c.width == 2) league.at(c.at + 1) = static_cast<uint8_t>(c.value >> 8);
        s.write_file("LEAGUE", league);
        const std::string season = season_text(s);
        const RunResult r = run_screen(
            s, then(week1("10", "20", "7", "7"), {Enter, "y", " ", Esc, "S", PgDn, Down, Esc}));
        EXPECT_EQ(r.outcome, Outcome::script_ended) << c.what << "\n" << s.screen_dump();
        const bool entered = season_text(s) != season;
        EXPECT_EQ(entered, s.file("LEAGUE") != league) << c.what;
    }
}

// F1 on each screen of the season lists its keys, and the screen comes back as it was.
TEST(SeasonScreen, EachScreenHasItsHelpWindow) {
    struct Case {
        const char* screen;
        std::vector<Keystroke> keys;
        const char* line;
    };
    const Case cases[] = {
        {"weeks", key_script({Enter}), "S          The division standings"},
        {"a week to play", key_script({Enter, Enter, "1"}), "Tab Right  Next field"},
        {"standings", key_script({Enter, "S"}), "PgUp PgDn  Scroll a page"},
    };
    for (const Case& c : cases) {
        Session s;
        season_disk(s);
        ASSERT_EQ(run_screen(s, c.keys).outcome, Outcome::script_ended);
        const std::string before = s.screen_dump();
        ASSERT_EQ(run_screen(s, then(c.keys, {F(1)})).outcome, Outcome::script_ended);
        EXPECT_NE(s.find(c.line).first, 0) << c.screen << "\n" << s.screen_dump();
        ASSERT_EQ(run_screen(s, then(c.keys, {F(1), "x"})).outcome, Outcome::script_ended);
        EXPECT_EQ(s.screen_dump(), before) << c.screen;
    }
}

// The main menu takes S to the season, and Esc from the leagues comes back to it.
TEST(SeasonScreen, SOnTheMainMenuOpensItAndEscGoesBack) {
    Session s;
    season_disk(s);
    push(s, key_script({" ", "s", Esc}));
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_NE(s.find("1.  Create Teams & Leagues").first, 0) << s.screen_dump();
    push(s, key_script({" ", "S"}));
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_NE(s.find("Season: choose a league").first, 0) << s.screen_dump();
    EXPECT_EQ(s.text(1, 36, 8), " Season ");
}

}  // namespace
}  // namespace td::test
