/*
 * Checks the generated league report by building it in memory from a scratch disk and searching
 * its pages for expected text. Several tests also run the program's own screens on the same disk
 * and compare what they display with the page's table cells, so the report is held to the screens
 * as well as to fixed strings. A test sets up a session, lays a disk over it, changes its bytes or
 * players if needed, and only then builds, because the report shows the disk as it is at that
 * moment. Others damage the files first, write the site to a temporary directory, or plug in an
 * extra page maker.
 */
#include "report/report_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "draft/draft_screen.h"
#include "league/team_picker.h"
#include "platform/dos.h"
#include "report/html_text.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "units/unit_editor.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

// The draft tests' disk: the Boise Bats (7-3-1) with ADAMS, BAKER and CLARK on places
// 1-3. ADAMS has a card with every kind of figure: a RUN/PASS/KICK row, rushing and
// passing records, sacks, and a slot in the Standard Offense.
struct CardDisk {
    // The roster holds pindexes 2, 4 and 5 on places 1, 2 and 3. Pindexes count from 1 and the
    // vector from 0, so place 1 is pindex 2, which is players.at(1) here and player-2.html in the
    // report.
    DraftDisk disk;
    explicit CardDisk(Session& s) : disk(s, {2, 4, 5}) {
        TestPlayer& adams = disk.players.at(1);
        adams.number = 42;
        adams.injury = -2;
        adams.grade = 10;
        adams.v_p = 3;
        adams.v_r = 0;
        adams.specialties = {{7, 2}, {1, 0}};
        adams.rpkcol = {1, 1, 1};
        adams.stats = {1, 0, 1, 0, 0, 0, 0, 0};
        adams.sacks = 4;
        // The vector is only a copy in memory: a change to a player reaches the disk, and so the
        // report, through this call. Tests that alter a player afterwards have to call it again.
        write_players(s, disk.players);
        std::vector<uint8_t> rpkcol;
        // Gives the values -3 to 32, each stored in one byte. The negative ones wrap, -3 to 253,
        // so a reader has to take the bytes as signed to get them back.
        for (int i = 1; i <= 36; ++i) rpkcol.push_back(static_cast<uint8_t>(i - 4));
        s.write_file("RPKCOL", rpkcol);
        s.write_file("ST_RUSH", word_bytes({7, 23, 1, 9, 0}));
        // 20 attempts, 12 completions, 1 interception, 150 yards, 1 touchdown, longest 30,
        // sacked 3 times for 12 yards.
        s.write_file("ST_PASS", word_bytes({20, 12, 1, 150, 1, 30, 3, 12, 0}));
        std::vector<uint8_t> teams = s.file("TEAMS");
        // A slot takes 26 bytes, two for each of 13 units, and the slots start at byte 44 of the
        // team record. Slot 7 of unit 1 is therefore at 44 + 26 * 6 = 200.
        const size_t slot7 = team_record_at(disk.tslot) + 44 + 26 * 6;  // TE of unit 1
        // The first byte is the roster place and the second the number of the player's position
        // entry, both counted from 1: ADAMS, at his first position.
        teams[slot7] = 1;
        teams[slot7 + 1] = 1;
        s.write_file("TEAMS", teams);
    }
};

// Keys the built files by name so that a test can ask for a page with at(), which throws and fails
// the test if the page is absent. Should a name occur twice, the later text wins.
std::map<std::string, std::string> report_files() {
    std::map<std::string, std::string> files;
    for (auto& [name, text] : build_report().files) files[name] = text;
    return files;
}

// The flag is set before the character is tested and cleared after it, so both angle brackets go
// with the tag. Entities such as &amp; stay as written, which means that callers compare escaped
// text.
std::string strip_tags(const std::string& html) {
    std::string out;
    bool in_tag = false;
    for (const char c : html) {
        if (c == '<') in_tag = true;
        if (!in_tag) out += c;
        if (c == '>') in_tag = false;
    }
    return out;
}

// The cells (th or td, tags taken out) of the first table row after `from` that holds
// the text.
std::vector<std::string> row_cells(const std::string& html, const std::string& holding,
                                   const std::string& from = "") {
    // An empty `from` searches the whole page. A marker or text that is not there gives an empty
    // vector, so a caller that indexes the cells should assert their number first.
    const size_t start = from.empty() ? 0 : html.find(from);
    if (start == std::string::npos) return {};
    const size_t at = html.find(holding, start);
    if (at == std::string::npos) return {};
    // The text may stand anywhere in the row, even inside a link's address, so the row's start is
    // looked for backwards from it. Leaving the bracket open lets a row tag with attributes match
    // too.
    const size_t begin = html.rfind("<tr", at);
    const size_t end = html.find("</tr>", at);
    const std::string row = html.substr(begin, end - begin);
    std::vector<std::string> cells;
    // The lazy group stops at the first closing tag, which keeps neighbouring cells apart. A dot
    // does not match a line break here, so a cell has to stand on one line to be found.
    static const std::regex cell("<t[hd][^>]*>(.*?)</t[hd]>");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator();
         ++it)
        cells.push_back(strip_tags((*it)[1].str()));
    return cells;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Used on the result of words() to reduce the padding of a screen field to single blanks: "TE2
// QB2" becomes "TE2 QB2", the form in which the page writes it.
std::string spaced(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : " ") + i;
    return out;
}

// The keys are queued before the screen runs, since nothing can be typed once it has started. When
// they are used up the run ends with script_ended and leaves the card, or after T its statistics
// page, on the screen for s.text() to read.
RunResult card_of_place_1(Session& s, bool stats_page) {
    push(s, pick_first_team());
    s.keys({"X", "1", Enter});
    if (stats_page) s.keys({"T"});
    return s.run([] { draft_players(); });
}

TEST(ReportSite, StandingsAreThoseOfThePicker) {
    Session s;
    CardDisk d(s);
    const std::string index = report_files().at("index.html");
    s.run([] {
        load_league_table();
        load_team_name_cache();
        standings_view(0, 0, 0);
    });
    const std::string line = s.text(5, 1, 39);  // "%-24s %2d %2d %2d %c.%3s"
    const std::vector<std::string> cells = row_cells(index, "team-1.html");
    ASSERT_EQ(cells.size(), 5u) << index;
    EXPECT_EQ(cells[0], "Boise Bats");
    // Position 0 means that the name starts the 24-wide column; the rest of the column is padding,
    // so a test for equality would fail.
    EXPECT_EQ(line.substr(0, 24).find(cells[0]), 0u);
    // What follows the name column splits into wins, losses, ties and percentage, the same four
    // figures as cells 1 to 4 of the page's row.
    std::vector<std::string> figures = words(line.substr(24));
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end()), figures) << line;
    // 7-3-1 is 7.5 out of 11, or .6818. The expected .681 shows that the fourth digit is cut off,
    // not rounded.
    EXPECT_EQ(cells[4], ".681");
    EXPECT_NE(index.find("<caption>North</caption>"), std::string::npos);
    EXPECT_NE(index.find("<h2>Alpha</h2>"), std::string::npos);
    EXPECT_NE(index.find("<h3>East</h3>"), std::string::npos);
}

TEST(ReportSite, ARosterRowAndThePlayerPageShowWhatTheCardShows) {
    Session s;
    CardDisk d(s);
    // Reading the screen makes sense only if the script ran to its end with the card displayed, so
    // another outcome stops the test here.
    ASSERT_EQ(card_of_place_1(s, false).outcome, Outcome::script_ended);
    const auto files = report_files();
    const std::string positions = spaced(words(s.text(7, 15, 25)));
    const std::string specialties = spaced(words(s.text(7, 54, 26)));
    EXPECT_EQ(positions, "TE2 QB2") << s.screen_dump();
    EXPECT_EQ(specialties, "TB-K KO");
    const std::string grade = spaced(words(s.text(9, 15, 3)));
    const std::string v = spaced(words(s.text(9, 60, 10)));
    const std::string injury = spaced(words(s.text(11, 15, 5)));

    // The search starts at the roster table because the same player can be linked from other
    // tables of the team page, whose rows have different cells.
    const std::vector<std::string> row =
        row_cells(files.at("team-1.html"), "player-2.html", "class=\"roster\"");
    const std::vector<std::string> expected = {"1", "HOHN ADAMS", positions, specialties, grade,
                                               v,   injury,       "42"};
    EXPECT_EQ(row, expected);

    const std::string& page = files.at("player-2.html");
    EXPECT_NE(page.find("<h1>42 HOHN ADAMS</h1>"), std::string::npos);
    for (const auto& [term, value] :
         std::vector<std::pair<std::string, std::string>>{{"POSITIONS:", positions},
                                                          {"SPECIALTIES:", specialties},
                                                          {"RECEIVING:", grade},
                                                          {"V-RATINGS (P/R):", v},
                                                          {"INJURY:", injury}})
        EXPECT_NE(page.find("<dt>" + term + "</dt><dd>" + value + "</dd>"), std::string::npos)
            << term;
    // The RUN row's two lines of 18 values, as on the card's rows 13 and 14.
    const std::vector<std::string> run = row_cells(page, "<td>", "<caption>RUN</caption>");
    // The compared line is the first of the two, the file's values -3 to 14.
    EXPECT_EQ(run, words(s.text(13, 10, 54)));
    // Guards the sign: a byte of 253 read as unsigned would appear as 253 instead of -3.
    EXPECT_EQ(run.front(), "-3");
    EXPECT_NE(page.find("href=\"team-1.html\">Boise Bats</a>"), std::string::npos);
}

TEST(ReportSite, StatisticsBlocksHoldTheFiguresOfTheStatsPage) {
    Session s;
    CardDisk d(s);
    ASSERT_EQ(card_of_place_1(s, true).outcome, Outcome::script_ended);
    const std::string page = report_files().at("player-2.html");
    // Rushing on rows 6-7, passing on 9-10, sacks on 12-13; the label is 22 wide.
    const struct {
        int row;
        const char* caption;
    } blocks[] = {{6, "Rushing"}, {9, "Passing"}, {12, "Sacks"}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.caption);
        // Each search starts at the block's own caption. All blocks use the same heading and
        // figure markup, so without it the first table's rows would be returned for every block.
        const std::string from = std::string("<caption>") + b.caption + "</caption>";
        ASSERT_NE(page.find(from), std::string::npos) << page;
        EXPECT_EQ(row_cells(page, "<th class", from), words(s.text(b.row, 1, 80)));
        // The figures are on the screen row below the headings. The label takes columns 1 to 22,
        // so they start in column 23 and the remaining 58 columns reach the edge at 80.
        std::string values = s.text(b.row + 1, 23, 58);
        const std::vector<std::string> figures = row_cells(page, "<td class", from);
        // The one-half sign is the PC's character 171; the page has it in UTF-8.
        if (values.find('\xAB') != std::string::npos)
            values.replace(values.find('\xAB'), 1, "\xC2\xBD");
        EXPECT_EQ(spaced(figures), spaced(words(values)));
    }
    const std::vector<std::string> pass =
        row_cells(page, "<td class", "<caption>Passing</caption>");
    // Makes the indexes below valid; a block with fewer figures fails here instead of being read
    // past its end.
    ASSERT_EQ(pass.size(), 10u);
    EXPECT_EQ(pass[3], "57.1");  // 12 000 / (20 + 1)
    EXPECT_EQ(pass[8], "3/12");
    // The terms come from the 20 attempts: 60% completed gives 1.5, 5% touchdowns 1.0, 5%
    // interceptions 1.125 and 7.5 yards an attempt 1.125. Their sum 4.75 over 0.06 is 79.17,
    // displayed as 79.2.
    EXPECT_EQ(pass[9], "79.2");  // (1.5 + 1.0 + 1.125 + 1.125) / 0.06
    // 23 yards on 7 rushes is 3.28 a rush, and rounding would give 3.3, so the average is cut off
    // after one decimal.
    EXPECT_EQ(row_cells(page, "<td class", "<caption>Rushing</caption>").back(), "3.2");
    EXPECT_EQ(row_cells(page, "<td class", "<caption>Sacks</caption>"),
              std::vector<std::string>{"1\xC2\xBD"});
}

// A group's strength is the mean of its best players, as many as start there: three
// receivers rated 2, 7 and 5 give 6.0 (the best two), two quarterbacks 3 and 8 give 8.0.
TEST(ReportSite, GroupStrengthTakesTheBestStarters) {
    Session s;
    DraftDisk disk(s, {1, 2, 3, 4, 5});
    // One list of (position code, rating) pairs for each player. Code 1 counts as a receiver and
    // code 5 as a quarterback, so the five players fill two groups and leave the others empty.
    const std::vector<std::pair<int, int>> positions[] = {
        {{1, 2}}, {{1, 7}}, {{1, 5}}, {{5, 3}}, {{5, 8}}};
    for (size_t i = 0; i < std::size(positions); ++i) disk.players.at(i).positions = positions[i];
    write_players(s, disk.players);
    const std::string team = report_files().at("team-" + std::to_string(disk.tslot) + ".html");
    // The leading bracket pins the start of the number, so that 16.0 cannot pass for 6.0. The
    // search covers the whole page; the label only tells which group to look at when it fails.
    EXPECT_NE(team.find(">6.0 (league "), std::string::npos) << "WR";
    EXPECT_NE(team.find(">8.0 (league "), std::string::npos) << "QB";
}

TEST(ReportSite, DepthChartSlotsAreThoseOfTheUnitEditor) {
    Session s;
    CardDisk d(s);
    const std::string team = report_files().at("team-1.html");
    push(s, pick_first_team());
    s.keys({"A"});
    ASSERT_EQ(s.run([] { unit_editor(); }).outcome, Outcome::script_ended);
    const std::string from = "<caption>A) Standard Offense</caption>";
    // Slot 7: "TE2 - ADAMS H" on the editor's line.
    const std::string line = s.text(7 + 6, 2, 16);
    EXPECT_EQ(line.substr(0, 13), "TE2 - ADAMS H") << s.screen_dump();
    const std::vector<std::string> slot7 = row_cells(team, "<td class=\"n\">7</td>", from);
    const std::vector<std::string> expected7 = {"7", "TE", "1", "HOHN ADAMS", "TE2"};
    EXPECT_EQ(slot7, expected7);
    EXPECT_EQ(line.substr(0, 2), slot7[1]);
    EXPECT_EQ(line.substr(0, 3), slot7[4]);
    // Slot 1 is vacant: the editor shows no name.
    EXPECT_EQ(s.text(1 + 6, 7, 10), std::string(10, ' '));
    const std::vector<std::string> slot1 = row_cells(team, "<td class=\"n\">1</td>", from);
    // A vacant slot's row has three cells instead of five, since there is no place, name or rating
    // to give.
    const std::vector<std::string> expected1 = {"1", "WR", "vacant"};
    EXPECT_EQ(slot1, expected1);
    // M is the thirteenth letter, so finding this caption shows that the charts go on to the last
    // of the 13 units.
    EXPECT_NE(team.find("<caption>M) Punt Return Unit</caption>"), std::string::npos);
}

TEST(ReportSite, HostileNamesAreEscapedAndFileNamesComeFromNumbers) {
    Session s;
    CardDisk d(s);
    TestPlayer& adams = d.disk.players.at(1);
    adams.last = "<script>&x";
    adams.first = "J\x81'\"";  // u with diaeresis in code page 437
    write_players(s, d.disk.players);
    std::vector<uint8_t> teams = s.file("TEAMS");
    const size_t record = team_record_at(d.disk.tslot);
    const std::string city = "R&D <b>";
    // The name is stored as a length byte followed by its characters. Setting the length to 7 ends
    // the new city there, whatever the old one leaves behind it.
    teams[record] = static_cast<uint8_t>(city.size());
    std::copy(city.begin(), city.end(), teams.begin() + static_cast<long>(record) + 1);
    s.write_file("TEAMS", teams);

    const auto files = report_files();
    // The full set of names the report may use. Team and player pages carry only a number, so no
    // text from the disk can get into a path. A new kind of page has to be added here.
    static const std::regex name_rule(
        "index\\.html|pool\\.html|report\\.css|season\\.html|schedule\\.html|transactions\\.html|"
        "(team|player)-[0-9]+\\.html");
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::regex_match(name, name_rule));
        // This and the next check cover whole pages, so the report's own markup must not use these
        // two tags either, or the test could not tell it from a name that was left unescaped.
        EXPECT_EQ(text.find("<script"), std::string::npos);
        EXPECT_EQ(text.find("<b>"), std::string::npos);
    }
    // Byte 0x81 becomes the two UTF-8 bytes C3 BC, and the quotes, angle brackets and ampersand
    // become entities. The same string is expected in the roster and in the heading.
    const std::string escaped = "J\xC3\xBC&#39;&quot; &lt;script&gt;&amp;x";
    EXPECT_NE(files.at("team-1.html").find(escaped), std::string::npos);
    EXPECT_NE(files.at("player-2.html").find("<h1>42 " + escaped + "</h1>"), std::string::npos);
    EXPECT_NE(files.at("index.html").find("R&amp;D &lt;b&gt; Bats"), std::string::npos);
    // Codes below 32 and 127 have pictures in code page 437, so 1 turns into a smiling face and
    // 127 into a house instead of being dropped. The explicit length gives the string exactly
    // these four bytes.
    EXPECT_EQ(html_text(std::string("A\x01\x7F\xAB", 4)), "A\xE2\x98\xBA\xE2\x8C\x82\xC2\xBD");
    // The length of 5 is what carries the NUL and the letters behind it into the string; without
    // it the literal would end at the NUL and the check would prove nothing.
    EXPECT_EQ(html_text(std::string("AB\0CD", 5)), "AB") << "a name ends at a NUL, as on the card";
}

TEST(ReportSite, ThePoolListsTheFreeAgentsInTheOrderOfTheSortIndexEachWithAPage) {
    Session s;
    CardDisk d(s);
    const auto files = report_files();
    const std::string& pool = files.at("pool.html");
    std::vector<std::string> names;
    // Group 1 is the linked file and group 3 the name as displayed. The pattern is tied to the
    // start of a row, so links elsewhere on the page are not counted as free agents.
    static const std::regex row("<tr><td><a href=\"(player-([0-9]+)\\.html)\">([^<]*)</a></td>");
    for (auto it = std::sregex_iterator(pool.begin(), pool.end(), row);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[3].str());
        SCOPED_TRACE((*it)[1].str());
        ASSERT_EQ(files.count((*it)[1].str()), 1u);
        const std::string& page = files.at((*it)[1].str());
        EXPECT_NE(page.find("</h1>"), std::string::npos);
        EXPECT_NE(page.find(names.back() + "</h1>"), std::string::npos);
        EXPECT_NE(page.find("A free agent, on no team's roster"), std::string::npos);
    }
    // The expected list is the sort index without the three rostered players. Comparing whole
    // vectors checks the order as well as who is listed, and a player left out or listed twice
    // also fails.
    std::vector<std::string> expected;
    for (const int pindex : alphabetical_pindexes()) {
        if (pindex == 2 || pindex == 4 || pindex == 5) continue;  // on the roster
        const TestPlayer& p = d.disk.players.at(static_cast<size_t>(pindex - 1));
        expected.push_back(p.first + " " + p.last);
    }
    EXPECT_EQ(names, expected);
    EXPECT_NE(pool.find("<figure class=\"chart\""), std::string::npos);
}

TEST(ReportSite, ADamagedDiskIsNamedBeforeAnythingIsBuilt) {
    struct Case {
        const char* base;
        size_t size;  // the file cut or grown to this many bytes; 0 removes it
        std::string message;
    };
    // The sizes are chosen to break different rules. LEAGUE must have one exact length, while
    // PLAYERS must be a whole number of 80-byte records: 30 * 80 + 7 = 2407 leaves 7 bytes over.
    const Case cases[] = {
        {"ST_PASS", 0, "ST_PASS.001 is missing"},
        {"LEAGUE", 100, "LEAGUE.001 is 100 bytes long, not 6168"},
        {"PLAYERS", 30 * 80 + 7, "PLAYERS.001 ends in part of a record (2407 bytes)"},
        {"TEAMS", 513, "TEAMS.001 ends in part of a record (513 bytes)"},
        {"SRT_ALP", 0, "SRT_ALP.001 is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Session s;
        CardDisk d(s);
        // Establishes that the disk is accepted before the damage, so the message below can only
        // come from the change made to this one file. Each case starts with a fresh session, so
        // damage does not add up.
        EXPECT_EQ(report_blocker(), "");
        if (c.size == 0) {
            fs::remove(s.path(c.base));
        } else {
            std::vector<uint8_t> bytes = s.file(c.base);
            bytes.resize(c.size);
            s.write_file(c.base, bytes);
        }
        EXPECT_EQ(report_blocker(), c.message);
    }
}

// Damaged bytes anywhere in the files the report reads: lengths of 255, counts, places,
// slots, references and codes out of range. Whatever the disk holds, the report is built
// whole or refused, never read past a record (the sanitizer build watches that).
TEST(ReportSite, ADamagedDiskNeverBreaksAPage) {
    const char* const bases[] = {"LEAGUE",  "TEAMS",   "PLAYERS", "RPKCOL",
                                 "ST_RUSH", "ST_PASS", "SRT_ALP"};
    // A fixed seed makes each run damage the same bytes every time, so the run number in a
    // failure's trace is enough to reproduce it.
    std::mt19937 rng(2026);
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        Session s;
        CardDisk d(s);
        // One to four damaged bytes, going round with the run number. Two hits may fall on the
        // same file, which is why its bytes are read again each time.
        for (int hit = 0; hit < 1 + run % 4; ++hit) {
            const std::string base = bases[rng() % std::size(bases)];
            std::vector<uint8_t> bytes = s.file(base);
            // An empty file has no byte to change, and the remainder by its size below would
            // divide by zero.
            if (bytes.empty()) continue;
            const uint8_t values[] = {0, 1, 44, 45, 127, 128, 255, static_cast<uint8_t>(rng())};
            // In an assignment the right side is evaluated first, so the value is drawn before the
            // position. This fixed order is part of what keeps the runs repeatable.
            bytes[rng() % bytes.size()] = values[rng() % std::size(values)];
            s.write_file(base, bytes);
        }
        // A refusal is a valid answer to damage; only disks that are accepted have to give
        // complete pages.
        if (!report_blocker().empty()) continue;
        const ReportSite site = build_report();
        ASSERT_GE(site.files.size(), 3u);
        for (const auto& [name, text] : site.files) {
            if (name == "report.css") continue;
            // "</html>\n" is 8 characters long. A page that was broken off part-way would not end
            // with it, and one shorter than 8 characters makes substr throw, which fails the test
            // as well.
            EXPECT_EQ(text.substr(text.size() - 8), "</html>\n") << name;
            EXPECT_EQ(text.find("<script"), std::string::npos) << name;
        }
    }
}

// Binary mode keeps line ends as they are, so the result can be compared byte for byte with the
// text in memory. A file that cannot be opened reads as an empty string.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReportSite, OutIsMadeReplacedWholeOrRefused) {
    Session s;
    CardDisk d(s);
    const ReportSite site = build_report();
    TempDir t;
    const fs::path out = t.path / "site";
    std::string error;
    ASSERT_TRUE(write_report(site, out, error)) << error;
    // Relies on the index being the first file of the site.
    EXPECT_EQ(read_text(out / "index.html"), site.files.front().second);
    EXPECT_TRUE(fs::exists(out / report_marker));

    // An earlier report is replaced whole: a page it had and the new one lacks is gone.
    std::ofstream(out / "player-999.html") << "old";
    // The directory now holds a file that the report did not write, yet it is accepted, as it
    // still has the marker from the first write. The directories refused further down have no
    // marker.
    ASSERT_TRUE(write_report(site, out, error)) << error;
    EXPECT_FALSE(fs::exists(out / "player-999.html"));
    EXPECT_TRUE(fs::exists(out / "team-1.html"));
    size_t beside = 0;
    // Each comparison adds 0 or 1, so this counts whatever is left next to the target, such as a
    // directory used while the old report was being exchanged.
    for (const auto& entry : fs::directory_iterator(t.path)) beside += entry.path() != out;
    EXPECT_EQ(beside, 0u) << "no directory is left beside OUT";

    // An empty directory is taken; one with anything else in it is left alone.
    const fs::path empty = t.path / "empty";
    fs::create_directory(empty);
    EXPECT_TRUE(write_report(site, empty, error)) << error;
    // index.html is a name the report itself uses, but having it does not make a directory an
    // earlier report.
    for (const char* stranger : {"notes.txt", "index.html"}) {
        SCOPED_TRACE(stranger);
        const fs::path other = t.path / (std::string("other-") + stranger);
        fs::create_directory(other);
        std::ofstream(other / stranger) << "mine";
        EXPECT_FALSE(write_report(site, other, error));
        EXPECT_NE(error.find(other.string()), std::string::npos) << error;
        EXPECT_EQ(read_text(other / stranger), "mine");
        // After the refusal the stranger must be the only entry: neither pages nor a marker may
        // have been added before the check failed.
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
    }
    const fs::path file = t.path / "plain";
    std::ofstream(file) << "x";
    EXPECT_FALSE(write_report(site, file, error));
    EXPECT_EQ(error, file.string() + " is not a directory");
}

// Two leagues, each with a "Boise Bats": Alpha's (tslot 1) holds players 2, 4 and 5, and
// beside it an empty team; Beta's (tslot 3) holds player 2 as well, and player 7.
struct TwoLeagues {
    std::vector<TestPlayer> players = draft_pool();
    explicit TwoLeagues(Session& s) {
        DiskBuilder b;
        b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
        b.league(2, "Beta").conference(2, 1, "West").division(2, 1, 1, "South");
        const int alpha = b.team(1, 1, 1, "Boise", "Bats");
        b.team(1, 1, 1, "Empty", "Hands");
        const int beta = b.team(2, 1, 1, "Boise", "Bats");
        // Fills in a roster directly: the number of players at byte 33 of the team record, then
        // two bytes a player from byte 426. Only the low byte is written, which is enough for
        // pindexes up to 255.
        auto roster = [&](int tslot, const std::vector<int>& pindexes) {
            const size_t record = team_record_at(tslot);
            b.teams_bytes[record + 33] = static_cast<uint8_t>(pindexes.size());
            for (size_t k = 0; k < pindexes.size(); ++k)
                b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(pindexes[k]);
        };
        roster(alpha, {2, 4, 5});
        roster(beta, {7, 2});
        // The rosters are set in the builder's own bytes, so they have to be complete before it
        // writes the disk.
        b.write(s);
        write_players(s, players);
        s.write_file("SRT_ALP", index_bytes(alphabetical_pindexes()));
    }
};

// The figures of a bar's note: "4.0 (league 3.5)" gives {"4.0", "3.5"}.
std::vector<std::string> chart_notes(const std::string& page) {
    // Each entry is one string with a slash between the two figures, the team's strength first and
    // the league average second: "4.0/3.5".
    std::vector<std::string> notes;
    static const std::regex note("<div class=\"note\">([-0-9.]+) \\(league ([-0-9.]+)\\)</div>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), note);
         it != std::sregex_iterator(); ++it)
        notes.push_back((*it)[1].str() + "/" + (*it)[2].str());
    return notes;
}

TEST(ReportSite, TheLeagueAverageIsOverTheTeamsOfTheOwnLeagueThatHavePlayers) {
    Session s;
    TwoLeagues d(s);
    const auto files = report_files();
    // Each league has one team with players: its average is that team's own strength,
    // neither lowered by the empty team nor mixed with the other league's.
    for (const char* page : {"team-1.html", "team-3.html"}) {
        SCOPED_TRACE(page);
        // With a single counted team in the league, both halves of each note must be the same
        // text.
        const std::vector<std::string> notes = chart_notes(files.at(page));
        ASSERT_EQ(notes.size(), 8u) << files.at(page);
        for (const std::string& n : notes)
            EXPECT_EQ(n.substr(0, n.find('/')), n.substr(n.find('/') + 1));
    }
    // Without this, two pages that both displayed the average of all leagues, or the same wrong
    // figures, could still pass the loop above.
    EXPECT_NE(chart_notes(files.at("team-1.html")), chart_notes(files.at("team-3.html")))
        << "the two rosters differ, so must their strengths";
    EXPECT_NE(files.at("team-1.html")
                  .find("The league average is the mean over the 1 team of Alpha with players "
                        "on its roster; a team without players is not counted."),
              std::string::npos);
    // The empty team is measured against its league, and shows no strength of its own.
    const std::vector<std::string> empty = chart_notes(files.at("team-2.html"));
    ASSERT_EQ(empty.size(), 8u);
    // substr(4) skips a strength and its slash, as in "4.0/", and leaves the average. This holds
    // while strengths have one digit before the point; 10.0 would need five characters skipped.
    for (size_t g = 0; g < empty.size(); ++g)
        EXPECT_EQ(empty[g], "0.0/" + chart_notes(files.at("team-1.html"))[g].substr(4));
}

TEST(ReportSite, APlayerOnTeamsOfSeveralLeaguesNamesEachLeague) {
    // Both teams are called Boise Bats, so for player 2 the links alone would read the same and
    // the league is what tells them apart.
    Session s;
    TwoLeagues d(s);
    const auto files = report_files();
    EXPECT_NE(files.at("player-2.html")
                  .find("On the roster of <a href=\"team-1.html\">Boise Bats</a> (Alpha), <a "
                        "href=\"team-3.html\">Boise Bats</a> (Beta)</p>"),
              std::string::npos)
        << files.at("player-2.html");
    EXPECT_NE(files.at("player-7.html")
                  .find("On the roster of <a href=\"team-3.html\">Boise Bats</a></p>"),
              std::string::npos)
        << "a player of one league's teams needs no league named";
}

// Sets byte 0 (the roster place) and byte 1 (the entry) of a unit slot of the team.
void set_slot(Session& s, int tslot, int unit, int slot, int place, int entry) {
    std::vector<uint8_t> teams = s.file("TEAMS");
    // Slot and unit count from 1. Slot 11 of unit 9, for example, is 44 + 26 * 10 + 2 * 8 = 320
    // bytes into the team record.
    const size_t at = team_record_at(tslot) + 44 + 26 * (slot - 1) + 2 * (unit - 1);
    teams[at] = static_cast<uint8_t>(place);
    teams[at + 1] = static_cast<uint8_t>(entry);
    s.write_file("TEAMS", teams);
}

TEST(ReportSite, ASlotShowsWhatQualifiedItsPlayer) {
    Session s;
    CardDisk d(s);
    // Place 2 (BAKER) becomes a kicker: no position entries, two specialties.
    TestPlayer& kicker = d.disk.players.at(3);
    // With no positions left, the kicker can qualify only by his specialties. This makes the last
    // case, an entry he does not have, come out empty.
    kicker.positions = {};
    kicker.specialties = {{7, 2}, {1, 0}};
    write_players(s, d.disk.players);
    const struct {
        int unit, slot, place, entry;
        const char* position;
    } cases[] = {
        {9, 11, 2, 1, "TB-K KO"},   // the kickoff unit's K
        {10, 11, 2, 1, "TB-K KO"},  // the punting unit's P
        {9, 1, 1, 1, "TE2"},        // a player with positions, in a special-teams unit
        {1, 7, 1, 2, "QB2"},        // the entry the slot names, not the first
        {1, 8, 2, 1, ""},           // an entry the player does not have names no rating
    };
    for (const auto& c : cases) set_slot(s, d.disk.tslot, c.unit, c.slot, c.place, c.entry);
    const std::string team = report_files().at("team-1.html");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + "/" + std::to_string(c.slot));
        // Units are lettered from A, so unit 9 is looked up under "I) ". The bracket and blank
        // after the letter keep the search to the start of a chart's caption.
        const std::string from =
            std::string("<caption>") + static_cast<char>('A' + c.unit - 1) + ") ";
        const std::vector<std::string> row =
            row_cells(team, "<td class=\"n\">" + std::to_string(c.slot) + "</td>", from);
        // Holds for the case without a rating too: its last cell is there but empty, unlike a
        // vacant slot, whose row is shorter.
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[4], c.position);
    }
}

TEST(ReportSite, EveryPageIsDescribedHasAnIconAndItsScrollBoxesAreReachable) {
    Session s;
    CardDisk d(s);
    // Two patterns on purpose: the loose one finds every scroll box, and the strict one then has
    // to match the whole tag. Searching with the strict one alone would pass over a box that lacks
    // an attribute.
    static const std::regex box_open("<div class=\"scroll\"[^>]*>");
    static const std::regex reachable(
        "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"[^\"]+\">");
    for (const auto& [name, text] : report_files()) {
        if (name == "report.css") continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::regex_search(
            text, std::regex("<meta name=\"description\" content=\"[^\"]{20,}\">")));
        EXPECT_NE(text.find("<link rel=\"icon\" href=\"data:image/svg+xml,"), std::string::npos);
        int boxes = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), box_open);
             it != std::sregex_iterator(); ++it, ++boxes)
            EXPECT_TRUE(std::regex_match(it->str(), reachable)) << it->str();
        // A page's tables stand in such boxes (a disk without a schedule has none to show).
        if (name != "index.html" && text.find("<table") != std::string::npos) {
            EXPECT_GT(boxes, 0);
        }
    }
}

TEST(ReportSite, EachFileIsReadOnceWhateverThePlayers) {
    auto reads_of_report = [](size_t extra_players) {
        Session s;
        CardDisk d(s);
        std::vector<TestPlayer> players = d.disk.players;
        // Appends copies of players already there. The vector grows with i, so i stays below its
        // size; past the original pool the copies are of earlier copies.
        for (size_t i = 0; i < extra_players; ++i) players.push_back(players[i % players.size()]);
        write_players(s, players);
        std::vector<uint8_t> teams = s.file("TEAMS");
        const size_t record = team_record_at(d.disk.tslot);
        // The count and the list have to agree: three places are filled already, so the new
        // players take places 4 onwards. The first one appended after a pool of 30 has pindex 31.
        teams[record + 33] = static_cast<uint8_t>(3 + extra_players);
        for (size_t k = 0; k < extra_players; ++k)
            teams[record + 426 + 2 * (3 + k)] = static_cast<uint8_t>(31 + k);
        s.write_file("TEAMS", teams);
        // The counter is not reset between sessions or by the setup above, so only the difference
        // across the build is meaningful.
        const int before = write_fault.reads;
        const ReportSite site = build_report();
        // Makes sure that the added players really got into the report; otherwise an equal number
        // of reads would say nothing.
        EXPECT_EQ(site.players, static_cast<int>(3 + extra_players));
        return write_fault.reads - before;
    };
    const int few = reads_of_report(0);
    EXPECT_EQ(reads_of_report(40), few) << "a player more costs no read more";
}

// A page maker of a test: a page, a section of each team page and a link.
void test_pages(const ReportDisk& disk, std::vector<ReportPage>& out) {
    // What it was given of its files: SEASON's length, and whether LOG is there.
    const auto season = disk.files.find("SEASON");
    const std::string held =
        (season == disk.files.end() ? "no SEASON"
                                    : std::to_string(season->second.size()) + " bytes of SEASON") +
        (disk.files.count("LOG") ? ", a LOG" : ", no LOG");
    out.push_back({"games.html", report_page(disk, {"Games", "The games of the test.",
                                                    "<h1>Games</h1>\n<p>" + held + "</p>\n"})});
    // None of these three pages may get through: the test expects index.html to keep its own text
    // and the other two names to be absent.
    out.push_back({"index.html", "taken"});       // a name of the site's own
    out.push_back({"../games.html", "outside"});  // no name of a page
    out.push_back({"team-7.html", "taken"});
}
std::string test_section(const ReportDisk&, const ReportTeam& team) {
    return "<h2>Games of " + team.name + "</h2>\n";
}
// The link's file name is that of the page test_pages adds, and the list at the end names the
// files the maker wants to be given. The test writes SEASON and leaves LOG out, which covers both
// outcomes.
const ReportPageMaker test_maker = {
    test_pages, test_section, "games.html", "Games", {"SEASON", "LOG"}};

TEST(ReportSite, AMakerAddsItsPageItsTeamSectionAndItsLink) {
    Session s;
    CardDisk d(s);
    s.write_file("SEASON", std::vector<uint8_t>(7, 1));
    const ReportSite site = build_report({&test_maker});
    std::map<std::string, std::string> files(site.files.begin(), site.files.end());
    ASSERT_EQ(files.count("games.html"), 1u);
    EXPECT_NE(files.at("games.html").find("<h1>Games</h1>\n<p>7 bytes of SEASON, no LOG</p>"),
              std::string::npos)
        << files.at("games.html");
    EXPECT_EQ(files.count("../games.html") + files.count("team-7.html"), 0u);
    EXPECT_NE(files.at("index.html"), "taken");
    // The link has to be on every page, those made by the site as well as the maker's own, and
    // directly after the one to the free agents.
    for (const auto& [name, text] : files) {
        if (name == "report.css") continue;
        EXPECT_NE(
            text.find("<a href=\"pool.html\">Free agents</a> <a href=\"games.html\">Games</a>"),
            std::string::npos)
            << name;
    }
    const std::string& team = files.at("team-1.html");
    EXPECT_GT(team.find("<h2>Games of Boise Bats</h2>"), team.find("<h2>Strength by position"));
    // Without the maker, nothing of it.
    EXPECT_EQ(report_files().count("games.html"), 0u);

    // A report with the maker's page is an earlier report the next one replaces.
    TempDir t;
    std::string error;
    // Writes the version with the extra page first, so that the second write has something to
    // remove.
    ASSERT_TRUE(write_report(site, t.path / "site", error)) << error;
    EXPECT_TRUE(write_report(build_report({}), t.path / "site", error)) << error;
    EXPECT_FALSE(fs::exists(t.path / "site" / "games.html"));
}

}  // namespace
}  // namespace td::test
