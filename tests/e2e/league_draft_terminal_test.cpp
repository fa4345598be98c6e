// The draft's owner marks, the free-agent view and the help window in a real
// pseudo-terminal, on the demo disk.
#include <fstream>
#include <iterator>
#include <set>

#include "e2e/draft_demo.h"

namespace {

using namespace td::e2e;

// Gives 80 columns of text for each of the 25 rows, followed by two bytes of colour per cell, so
// two results are equal only if text and colours both match. pc_colour returns -3 to 15; adding 4
// makes that 1 to 19.
std::vector<std::string> screen_rows(const Terminal& t) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) {
        std::string row = t.text(r, 1, 80);
        for (int c = 1; c <= 80; ++c)
            row += static_cast<char>(t.fg(r, c) + 4) +
                   std::string(1, static_cast<char>(t.bg(r, c) + 4));
        rows.push_back(row);
    }
    return rows;
}

TEST(LeagueDraftInTheTerminal, MarksFreeAgentsAndHelp) {
    const DraftDemo demo;
    ASSERT_TRUE(demo.made);
    // The highlighted team is the first of the first division; the others hold the rest.
    std::set<int> ours, theirs;
    // A team record is 514 bytes, and one with 0 at byte 32 is skipped. Place 1 is the word at
    // byte 426 and place 44 the one at 512, the record's last; a zero word is an empty place.
    for (size_t record = 0; record + 514 <= demo.teams.size(); record += 514) {
        if (demo.teams[record + 32] == 0) continue;
        for (size_t p = 1; p <= 44; ++p) {
            const int pindex = word(demo.teams, record + 424 + 2 * p);
            if (pindex == 0) continue;
            (demo.teams[record + 32] == demo.tslot ? ours : theirs).insert(pindex);
        }
    }
    std::string expected_marks;
    std::vector<int> free_agents;
    for (size_t k = 0; 2 * k + 1 < demo.alphabetical.size(); ++k) {
        const int pindex = word(demo.alphabetical, 2 * k);
        // Only the first 19 entries have a line on the screen. A player in both sets gets '+', as
        // ours is looked up first.
        if (k < 19) expected_marks += ours.count(pindex) ? '+' : theirs.count(pindex) ? '*' : ' ';
        if (!ours.count(pindex) && !theirs.count(pindex)) free_agents.push_back(pindex);
    }
    // Without both marks among these lines, the comparison after O would leave one kind untested.
    ASSERT_NE(expected_marks.find('+'), std::string::npos);
    ASSERT_NE(expected_marks.find('*'), std::string::npos);
    // The loop over the free-agent view reads entries 0 to 18 unchecked.
    ASSERT_GE(free_agents.size(), 19u);

    Options o;
    o.dir = demo.disk.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Draft Players for a Team"); })) << t.dump();
    t.send("2");
    ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();
    const auto marks = [&] { return pool_marks(t); };
    EXPECT_EQ(marks(), std::string(19, ' '));

    t.send("o");
    ASSERT_TRUE(t.wait_for([&] { return marks() == expected_marks; })) << expected_marks << "\n"
                                                                       << t.dump();
    EXPECT_TRUE(t.colours(14, 15, 1, 15, 6));  // on the cursor's line

    t.send("v");
    ASSERT_TRUE(t.wait_text(4, 3, " FREE AGENTS ")) << t.dump();
    for (int line = 1; line <= 19; ++line)
        EXPECT_EQ(t.text(line + 4, 2, 13), pool_name(demo.players, free_agents[line - 1])) << line;
    // The marks are still switched on here, so the blanks come from the view itself.
    EXPECT_EQ(marks(), std::string(19, ' '));  // free agents carry no mark

    // Taken before F1 so that closing the help must bring back every cell, colours included.
    const std::vector<std::string> before = screen_rows(t);
    t.send("\x1bOP");  // F1
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Draft screen keys"); })) << t.dump();
    EXPECT_TRUE(t.shows("Owner marks on or off"));
    t.send("x");
    EXPECT_TRUE(t.wait_for([&] { return screen_rows(t) == before; })) << t.dump();

    t.send_lone_escape();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
}

}  // namespace
