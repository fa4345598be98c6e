// The season screen in a real pseudo-terminal: the main menu as it always was until S, a
// week's scores typed and saved, the standings shown, and the disk then as results leaves
// it for the same scores.
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_terminal.h"
#include "support/csv_reader.h"
#include "support/main_menu_items.h"

namespace {

using namespace td::e2e;
using td::test::csv_records;
using td::test::read_csv;

// The main menu, rows 1 to 24: its double frame in light red and the seven items in
// yellow, every other cell blank.
void expect_described_menu(const Terminal& term) {
    const auto& items = td::test::main_menu_items;
    for (int row = 1; row <= 24; ++row) {
        std::string expected(80, ' ');
        std::string line;
        if (row == 10 || row == 20) {
            line = std::string(row == 10 ? "\u2554" : "\u255A");
            // Columns 16 to 64 are the 49 cells between the corners at 15 and 65. With 14 blanks
            // before and 15 after, the row comes to 14 + 51 + 15 = 80 cells.
            for (int c = 16; c < 65; ++c) line += "\u2550";
            line += row == 10 ? "\u2557" : "\u255D";
            line = std::string(14, ' ') + line + std::string(15, ' ');
        } else if (row > 10 && row < 20) {
            std::string inside(49, ' ');
            if (row >= 12 && row <= 18) {
                // Row 12 takes item 0 and row 18 takes item 6, while rows 11 and 19 stay empty
                // inside the frame.
                const std::string item = items[row - 12];
                // Offset 10 inside a frame whose first inner column is 16 puts the item at column
                // 26. Replacing as many blanks as the item is long keeps the inside 49 cells wide.
                inside.replace(10, item.size(), item);
            }
            line = std::string(14, ' ') + "\u2551" + inside + "\u2551" + std::string(15, ' ');
        } else {
            line = expected;
        }
        EXPECT_EQ(term.text(row, 1, 80), line) << "row " << row << "\n" << term.dump();
    }
    EXPECT_TRUE(term.colours(10, 15, 51, 12, 0));
    EXPECT_TRUE(term.colours(20, 15, 51, 12, 0));
    // Eight cells are the whole of "7.  Exit", the item on row 18.
    for (int row = 12; row <= 18; ++row) EXPECT_TRUE(term.colours(row, 26, 8, 14, 0)) << row;
}

TEST(TerminalSeason, AWeekTypedSavedAndTheStandingsShownTheMenuUnchangedUntilS) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const std::string d = disk.string();
    ASSERT_EQ(run_util("schedule " + d + " --league 1 --seed 4").status, 0);

    // The same scores through results on a copy of the disk: home (3 x game) mod 40, away 10.
    const fs::path copy = t.path / "copy";
    // The copy is taken after the schedule is written and before any score is entered, so both
    // disks start from the same season and league files. Otherwise the byte comparison at the end
    // would mean nothing.
    fs::copy(disk, copy, fs::copy_options::recursive);
    const UtilResult exported = run_util("export " + d + " schedule");
    ASSERT_EQ(exported.status, 0) << exported.output;
    std::vector<int> home_scores;
    {
        std::ofstream out(t.path / "week1.csv");
        out << "week,home,away,home score,away score\n";
        for (const auto& g : csv_records(read_csv(exported.output)))
            if (g.at("week") == "1") {
                // The size before the push is the number of the game, counted from 0: game 1 gets
                // 3, game 13 gets 39, and game 14 wraps to 42 mod 40 = 2.
                home_scores.push_back(static_cast<int>(home_scores.size()) * 3 % 40);
                out << "1," << g.at("home") << "," << g.at("away") << "," << home_scores.back()
                    << ",10\n";
            }
    }
    ASSERT_EQ(home_scores.size(), 16u);
    const UtilResult filed =
        run_util("results " + copy.string() + " " + (t.path / "week1.csv").string());
    ASSERT_EQ(filed.status, 0) << filed.output;

    Options o;
    o.dir = d;
    Terminal term(o);
    ASSERT_TRUE(term.wait_text(15, 35, "Version 1.0")) << term.dump();
    term.send(" ");
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();
    // The full check is made before S is sent and again after the season screens are left, so
    // anything they leave behind on the menu shows up.
    expect_described_menu(term);

    term.send("S");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Season: choose a league"); }))
        << term.dump();
    EXPECT_EQ(term.text(1, 36, 8), " Season ");
    EXPECT_TRUE(term.colours(1, 36, 8, 4, 7));
    term.send("\r");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Week  1   to play  16 games"); }))
        << term.dump();
    EXPECT_TRUE(term.colours(5, 24, 33, 15, 6));
    term.send("\r");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("GAMES OF WEEK 1"); })) << term.dump();
    std::string typed;
    // A tab moves from one score to the next, so the text begins "0\t10\t3\t10\t". The last score
    // has no tab after it, which leaves the cursor on that field. The games are typed in the order
    // of the export; if the screen listed them in another order, the files compared at the end
    // would differ.
    for (size_t g = 0; g < home_scores.size(); ++g)
        typed += std::to_string(home_scores[g]) + "\t10" + (g + 1 < home_scores.size() ? "\t" : "");
    term.send(typed);
    // The last score appearing in its three cells shows that all the typed keys have been taken
    // in, before Enter is sent.
    ASSERT_TRUE(term.wait_for([&] { return term.text(21, 69, 3) == " 10"; })) << term.dump();
    EXPECT_TRUE(term.colours(21, 69, 3, 15, 6));
    term.send("\r");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Save week 1? (Y/N)"); })) << term.dump();
    term.send("y");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("LAST 5"); })) << term.dump();
    EXPECT_EQ(term.text(3, 3, 9), "Standings");
    EXPECT_TRUE(term.shows("Liberty Conference, Seaboard")) << term.dump();
    EXPECT_TRUE(term.colours(5, 3, 70, 14, 0));

    // Back out to the menu, which is as it was.
    term.send_lone_escape();
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Week  1   played   16 games"); }))
        << term.dump();
    term.send_lone_escape();
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Season: choose a league"); }))
        << term.dump();
    term.send_lone_escape();
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();
    expect_described_menu(term);
    term.send("7");
    EXPECT_TRUE(exited_with(term.wait_exit(), 0));

    // The program has ended by now, so its files are final. Equal bytes show that typing the
    // scores and importing them from a file leave the same league and season data.
    EXPECT_EQ(bytes_of(disk / "LEAGUE.001"), bytes_of(copy / "LEAGUE.001"));
    EXPECT_EQ(bytes_of(disk / "SEASON.001"), bytes_of(copy / "SEASON.001"));
}

}  // namespace
