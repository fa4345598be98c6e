/*
 * Checks the statistics arithmetic first on its own and then on the screen. The arithmetic tests
 * turn short word lists into records and compare the formatted results. The page tests write stat
 * files and a player to a session's disk, run draft_players on scripted keys, and read the text
 * and colours left behind, so the disk has to be built before the page is opened. The last test
 * checks that a values line splits into one figure for each column.
 */
#include "draft/player_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "draft/draft_screen.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// A list index is also the word index in the record, since the encoded words go in from the first
// byte on. The copy checks no bound, so a list must not encode to more bytes than r.bytes holds.
StatRecord record_of(const std::vector<int>& words) {
    StatRecord r;
    const std::vector<uint8_t> b = word_bytes(words);
    std::copy(b.begin(), b.end(), r.bytes.begin());
    return r;
}

TEST(PlayerStats, FormatTenths) {
    // The sign has its own column before a whole part padded to two places, so -7 has a blank
    // between sign and digit. Zero is the exception, a bare "0.0" with no padding.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0.0"},     {45, "  4.5"},   {5, "  0.5"},     {123, " 12.3"}, {-7, "- 0.7"},
        {-10, "- 1.0"}, {-123, "-12.3"}, {1000, " 100.0"}, {-25, "- 2.5"}, {32767, " 3276.7"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_tenths(c.value), c.text) << c.value;
}

TEST(PlayerStats, AveragesAndPercentages) {
    // Averages: amount x 10 / count, truncated toward zero, 0 for no count.
    EXPECT_EQ(format_tenths(tenths_average(23, 7)), "  3.2");
    EXPECT_EQ(format_tenths(tenths_average(0, 0)), "0.0");
    EXPECT_EQ(format_tenths(tenths_average(50, 0)), "0.0");
    // -50 / 3 truncates to -16; rounding down would print "- 1.7".
    EXPECT_EQ(format_tenths(tenths_average(-5, 3)), "- 1.6");
    EXPECT_EQ(tenths_average(32767, 1), 327670) << "in 32 bits";

    const struct {
        std::vector<int> pass;  // attempts, completions, interceptions, yards
        const char* percentage;
        const char* average;
    } passes[] = {
        {{20, 12, 2, 150}, " 54.5", "  6.8"},  // both divide by attempts + interceptions
        {{20, 12, 0, 150}, " 60.0", "  7.5"}, {{0, 0, 0, 0}, "0.0", "0.0"},
        {{0, 0, 3, 0}, "0.0", "0.0"},         {{10, 10, 0, -12}, " 100.0", "- 1.2"},
    };
    for (const auto& c : passes) {
        const StatRecord r = record_of(c.pass);
        EXPECT_EQ(format_tenths(passing_percentage(r)), c.percentage) << c.pass[0];
        EXPECT_EQ(format_tenths(passing_average(r)), c.average) << c.pass[0];
    }

    // A field goal counts three and an extra point made counts one, so the first row gives 5 x 3 +
    // 3 = 18. An attempt count of zero or below gives 0.0 per cent, yet the goals made still
    // score.
    const struct {
        int fga, fgm, xpm;
        const char* percentage;
        int total;
    } kicks[] = {
        {5, 5, 3, " 100.0", 18},
        {3, 2, 0, " 66.6", 6},
        {0, 0, 7, "0.0", 7},
        {-1, 2, 0, "0.0", 6},
    };
    for (const auto& c : kicks) {
        std::vector<int> words(16, 0);
        words[14] = c.fga;
        words[15] = c.fgm;
        words[1] = c.xpm;
        words[0] = 40;  // extra points attempted count for nothing
        const StatRecord r = record_of(words);
        EXPECT_EQ(format_tenths(field_goal_percentage(r)), c.percentage) << c.fga;
        EXPECT_EQ(total_points(r), c.total) << c.fga;
    }
}

TEST(PlayerStats, PasserRatingInSinglePrecision) {
    static_assert(std::is_same_v<decltype(passer_rating(StatRecord{})), float>);
    // Unlike the percentage and average above, the rating divides by attempts alone: 12 / 20 gives
    // the 1.5 part in the first row. With no attempts it is 0, whatever the other words hold.
    const struct {
        std::vector<int> pass;  // attempts, completions, interceptions, yards, touchdowns
        const char* shown;
    } cases[] = {
        {{20, 12, 1, 150, 1}, " 79.2"},  // (1.5 + 1.0 + 1.125 + 1.125) / 0.06
        {{0, 0, 0, 0, 0}, "  0.0"},
        {{0, 5, 2, 80, 1}, "  0.0"},
        {{20, 20, 0, 400, 10}, "158.3"},  // every part at its 2.375 top
        {{10, 0, 5, 0, 0}, "  0.0"},      // every part at its floor
        {{20, 12, 2, 150, 1}, " 60.4"},   // the interception part floored
        // 46.25 exactly in reals: single precision lands above it, double below.
        {{5, 0, 0, 23, 0}, " 46.3"},
    };
    for (const auto& c : cases) {
        char text[16];
        // Widening a float to double is exact, so the rounding here acts on the single-precision
        // value itself, which the 46.25 row depends on.
        std::snprintf(text, sizeof text, "%5.1f",
                      static_cast<double>(passer_rating(record_of(c.pass))));
        EXPECT_EQ(std::string(text), c.shown) << c.pass[0] << " " << c.pass[3];
    }
}

// The statistics page of GREEN, the player under the pool cursor. Each kind's record
// is the second of its file, after one that must not be shown.
constexpr int green = 8;
// Rows are indexed by kind, in step with files below. A row's length also sets the record length
// in its file, and so where the second record starts.
const std::vector<std::vector<int>> records = {
    {7, 23, 1, 9, 0},
    {12, 140, 2, 35, 0},
    {20, 12, 1, 150, 1, 44, 3, 21, 0},
    {4, 2, 37, 0, 15, 0},
    {3, 66, 0, 30, 0},
    {2, -5, 0, 3, 0},
    {5, 210, 2, 1, 0, 55, 0},
    {10, 9, 48, 1, 1, 3, 2, 4, 3, 2, 1, 1, 0, 0, 11, 7},
};
const char* const files[] = {"ST_RUSH", "ST_REC", "ST_PASS", "ST_PRET",
                             "ST_KRET", "ST_INT", "ST_PUNT", "ST_PK"};

// refs: the stat_ref of each kind 0..7.
struct StatsDisk {
    DraftDisk disk;
    // A filler record of 99s, as long as the real one, goes first in each file. References count
    // from 1, so 2 reaches the real record and 0 means the player has none of that kind.
    StatsDisk(Session& s, const std::array<int, 8>& refs, int sacks) : disk(s) {
        for (size_t k = 0; k < 8; ++k) {
            std::vector<int> words(records[k].size(), 99);
            words.insert(words.end(), records[k].begin(), records[k].end());
            s.write_file(files[k], word_bytes(words));
        }
        TestPlayer& p = disk.players.at(green - 1);
        p.number = 42;
        p.stats = refs;
        p.sacks = sacks;
        write_players(s, disk.players);
    }
};

// D opens the player under the pool cursor and T switches from his ratings to his statistics. No
// key follows, so a good run ends as script_ended with the page still on the screen.
RunResult open_stats(Session& s) {
    push(s, pick_first_team());
    s.keys({"D", "T"});
    return s.run([] { draft_players(); });
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

const char* const yards_header = "                      Num    Yards    TD     Lg      Avg";

TEST(PlayerStats, ThreeKindsOnTheFirstThreeLines) {
    Session s;
    // Kinds 2 and 3 are absent and leave no gap: the blocks present are packed in kind order,
    // three rows apart, with each header one row above its values.
    StatsDisk disk(s, {2, 2, 0, 0, 2, 0, 0, 0}, 0);
    ASSERT_EQ(open_stats(s).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 33, 15), " 42 XOHN GREEN ") << s.screen_dump();
    EXPECT_TRUE(s.colours(4, 34, 13, 15, 1));
    EXPECT_EQ(trimmed(s.row_text(6)), "                      Att    Yards    TD     Lg      Avg");
    EXPECT_EQ(trimmed(s.row_text(7)), "Rushing                 7       23     1      9      3.2");
    EXPECT_EQ(trimmed(s.row_text(9)), yards_header);
    EXPECT_EQ(trimmed(s.row_text(10)), "Receiving              12      140     2     35     11.6");
    EXPECT_EQ(trimmed(s.row_text(12)), yards_header);
    EXPECT_EQ(trimmed(s.row_text(13)), "Kickoff Returns         3       66     0     30     22.0");
    for (int row : {6, 9, 12}) EXPECT_TRUE(s.colours(row, 1, 56, 14, 0)) << row;
    for (int row : {7, 10, 13}) {
        EXPECT_TRUE(s.colours(row, 1, 22, 14, 0)) << row;
        EXPECT_TRUE(s.colours(row, 23, 34, 15, 0)) << row;
    }
    for (int row : {5, 8, 11, 14, 15, 16, 22, 24}) EXPECT_EQ(trimmed(s.row_text(row)), "") << row;
    EXPECT_EQ(s.text(25, 1, 54), "[T]oggle to show player ratings  [ESC] to draft screen");
    EXPECT_TRUE(s.colours(25, 1, 54, 15, 1));
}

TEST(PlayerStats, AllNineShowTheFirstSixAndOpenNoFileOfTheRest) {
    Session s;
    // Eight references and the sacks make nine blocks, but six blocks of three rows already reach
    // row 22. The disk must be built before the two files are removed, because building it writes
    // them.
    StatsDisk disk(s, {2, 2, 2, 2, 2, 2, 2, 2}, 4);
    // Opening either file would end the program.
    std::filesystem::remove(s.path("ST_PUNT"));
    std::filesystem::remove(s.path("ST_PK"));
    ASSERT_EQ(open_stats(s).outcome, Outcome::script_ended) << s.screen_dump();
    // The passing line uses both divisors: 12000 / 21 gives 57.1 with the interception counted,
    // while the 79.2 rating rests on 20 attempts.
    const struct {
        int row;
        const char* text;
    } rows[] = {
        {7, "Rushing                 7       23     1      9      3.2"},
        {10, "Receiving              12      140     2     35     11.6"},
        {12, "                      Att  Comp  Int   Pct  Yards  Avg  Lg  TD   Tk/Yl    Rate"},
        {13, "Passing                20    12   1   57.1   150   7.1  44   1    3/21    79.2"},
        {15, "                      Num    Yards    TD     Lg    FC      Avg"},
        {16, "Punt Returns            4       37     0     15     2      9.2"},
        {18, yards_header},
        {19, "Kickoff Returns         3       66     0     30     22.0"},
        {21, yards_header},
        {22, "Interceptions           2       -5     0      3    - 2.5"},
        {23, ""},
        {24, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(trimmed(s.row_text(r.row)), r.text) << r.row;
    EXPECT_EQ(s.find("Punting").first, 0);
    EXPECT_EQ(s.find("Sacks").first, 0);
}

TEST(PlayerStats, PuntingFieldGoalsAndSacks) {
    // The stored number is the count of half sacks plus one, which leaves 0 free to mean no block
    // at all. So 4 is three halves, shown as 1 and the one-half sign (0xAB in code page 437), and
    // 1 shows a count of 0.
    struct Case {
        int sacks;
        const char* shown;
    };
    for (const Case c :
         {Case{4, "Sacks                  1\xAB"}, Case{1, "Sacks                  0 "},
          Case{8, "Sacks                  3\xAB"}}) {
        Session s;
        StatsDisk disk(s, {0, 0, 0, 0, 0, 0, 2, 2}, c.sacks);
        ASSERT_EQ(open_stats(s).outcome, Outcome::script_ended);
        EXPECT_EQ(trimmed(s.row_text(6)),
                  "                      Att    Yards    TB    Lg    Blk  in20     Avg");
        EXPECT_EQ(trimmed(s.row_text(7)),
                  "Punting                 5      210     1    55     0     2     42.0");
        EXPECT_EQ(trimmed(s.row_text(9)),
                  "            1-19  20-29  30-39  40-49  50+++  lg   Pct fga  fgm  xpa  xpm  tot");
        // The record holds each distance as attempted, then made, and the line turns the pair
        // round: 3, 2 becomes 2-3. The last figures are derived: 7000 / 11 gives 63.6 and 7 x 3 +
        // 9 gives 30.
        EXPECT_EQ(trimmed(s.row_text(10)),
                  "Field Goals 1-1    2-3    3-4    1-2    0-1   48  63.6  11    7   10    9   30");
        EXPECT_TRUE(s.colours(10, 1, 11, 14, 0));
        EXPECT_TRUE(s.colours(10, 12, 67, 15, 0));
        EXPECT_EQ(trimmed(s.row_text(12)), "                      Num");
        EXPECT_EQ(s.text(13, 1, 25), c.shown) << c.sacks;
        EXPECT_TRUE(s.colours(13, 23, 3, 15, 0));
    }
}

TEST(PlayerStats, ReferencesPastTheEndOfTheirFilesCountAsNotPresent) {
    Session s;
    // Rushing asks for a third record in a file of two, and -1 names none. Only kickoff returns
    // can be read, so it takes the first block and the sacks take the second.
    StatsDisk disk(s, {3, 2, 0, -1, 2, 0, 0, 0}, 1);
    std::vector<uint8_t> rec = s.file("ST_REC");
    rec.resize(15);  // the second record only half there
    s.write_file("ST_REC", rec);
    ASSERT_EQ(open_stats(s).outcome, Outcome::script_ended);
    EXPECT_EQ(trimmed(s.row_text(6)), yards_header);
    EXPECT_EQ(trimmed(s.row_text(7)), "Kickoff Returns         3       66     0     30     22.0");
    EXPECT_EQ(s.text(10, 1, 25), "Sacks                  0 ");
    for (int row = 11; row <= 24; ++row) EXPECT_EQ(trimmed(s.row_text(row)), "") << row;
}

}  // namespace
}  // namespace td::test

namespace td::test {
namespace {

// The report's tables take the stats page's values line apart by its columns: every
// kind gives one figure a column, negative tenths ("- 0.7") and joined pairs ("3/12",
// "1-2") included.
TEST(PlayerStats, FiguresStandOneToAColumnOfTheHeader) {
    const std::vector<int> plain = {7, 23, 1, 9, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::vector<int> negative = {3, -2, -1, -7, -4, -5, -6, -7, -8, -9, -1, -1, 0, 0, 3, -2};
    for (const auto& words : {plain, negative, std::vector<int>(16, 0)}) {
        StatRecord r = record_of(words);
        for (int kind = 0; kind < stat_block_kinds; ++kind) {
            SCOPED_TRACE(kind);
            const std::vector<std::string> figures = stat_block_figures(kind, r, words[0]);
            EXPECT_EQ(figures.size(), stat_block_columns(kind).size())
                << stat_block_values(kind, r, words[0]);
            // Blanks are dropped on both sides because a figure such as "- 0.7" has one inside it.
            // The size check is needed too, since a figure split in two would still join to the
            // same text.
            std::string joined;
            for (const std::string& f : figures) joined += f;
            std::string line = stat_block_values(kind, r, words[0]);
            line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
            joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
            EXPECT_EQ(joined, line) << "nothing of the line is lost or added";
        }
    }
    // -1500 / 21 truncates to -71, hence "- 7.1" as the sixth figure.
    StatRecord pass = record_of({20, 12, 1, -150, 1, 30, 3, 12});
    const std::vector<std::string> figures = stat_block_figures(2, pass, 0);
    ASSERT_EQ(figures.size(), 10u);
    EXPECT_EQ(figures[5], "- 7.1");
    EXPECT_EQ(figures[8], "3/12");
}

}  // namespace
}  // namespace td::test
