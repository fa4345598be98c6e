// Drafting a player on the demo disk, in a real pseudo-terminal.
#include <fstream>
#include <iterator>
#include <memory>

#include "e2e/pty_terminal.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace {

using namespace td::e2e;

TEST(DraftInTheTerminal, AddAPlayerAndLeaveSavesHimOnTheRoster) {
    TempDir tmp;
    const fs::path disk = tmp.path / "disk";
    ASSERT_TRUE(make_demo_disk(disk, "--seed 7"));

    // The first team of the first division, and the player on the tenth line of the pool.
    const int tslot = word(bytes_of(disk / "LEAGUE.001"), 78);
    // Tslots count from 1 and a TEAMS record is 514 bytes long. Its byte 33 holds the number of
    // players on the roster.
    const size_t record = 514 * static_cast<size_t>(tslot - 1);
    const std::vector<uint8_t> before = bytes_of(disk / "TEAMS.001");
    const int count = before.at(record + 33);
    // A roster has 44 places, and the draft needs one of them free.
    ASSERT_LT(count, 44);
    // Index entries are two bytes long, so the tenth starts at byte 18.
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
    // The column is padded with blanks, while the roster is searched for the bare name.
    name.erase(name.find_last_not_of(' ') + 1);
    const int place = count + 1;
    // The roster is shown in two columns of 22 from row 3 down: place 22 is at row 24, column 23,
    // and place 23 at row 3, column 53.
    const int row = place <= 22 ? place + 2 : place - 20;
    const int col = place <= 22 ? 23 : 53;
    t.send("a");
    ASSERT_TRUE(t.wait_text(row, col, name)) << name << "\n" << t.dump();
    EXPECT_TRUE(t.colours(row, col, static_cast<int>(name.size()), 10, 0));

    t.send_lone_escape();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    // Read after the program has exited, so this is what it saved.
    const std::vector<uint8_t> after = bytes_of(disk / "TEAMS.001");
    EXPECT_EQ(after.at(record + 33), count + 1);
    int found = 0;
    // Place p is the word at 424 + 2 * p, so place 1 is at byte 426. The player's number must
    // occur once more than it did before the draft.
    for (int p = 1; p <= 44; ++p)
        if (word(after, record + 424 + 2 * static_cast<size_t>(p)) == pindex) ++found;
    int found_before = 0;
    for (int p = 1; p <= 44; ++p)
        if (word(before, record + 424 + 2 * static_cast<size_t>(p)) == pindex) ++found_before;
    EXPECT_EQ(found, found_before + 1) << "the roster holds him";
}

// The draft screen of a team with players on places 1-22, so that the next one added
// goes to the right-hand column.
struct DraftTerminal {
    td::test::Session disk;
    td::test::DraftDisk team{
        disk, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}};
    std::unique_ptr<Terminal> t;
    bool open() {
        Options o;
        o.dir = disk.dir();
        t = std::make_unique<Terminal>(o);
        if (!t->wait_text(15, 35, "Version 1.0")) return false;
        t->send("x");
        if (!t->wait_text(12, 26, "1.  Create Teams & Leagues")) return false;
        t->send("2");
        return pick_highlighted_team(*t) && t->wait_for([&] { return t->shows("[E]xpand"); });
    }
    // The collapsed pool's frame, whole: its right edge is column 19.
    bool collapsed_frame() const {
        if (t->text(4, 1, 19) != "╔" + repeat("═", 17) + "╗") return false;
        if (t->text(24, 1, 19) != "╚" + repeat("═", 17) + "╝") return false;
        for (int row = 5; row <= 23; ++row)
            if (t->text(row, 1, 1) != "║" || t->text(row, 19, 1) != "║") return false;
        return true;
    }
    // Finds the one player of the pool with a fourteen-letter name and adds him: place 23.
    bool add_long_name() {
        t->send("f");
        if (!t->wait_for([&] { return t->shows("FIND - Player Last Name: "); })) return false;
        t->send("WASHINGTONSMIT\r");
        t->send("a");
        return t->wait_text(3, 53, "WASHINGTONSMIT");
    }
    static std::string repeat(const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    }
};

// A fourteen-letter name added to place 23 is printed whole; once the batch is settled
// the roster shows its twelve letters and nothing of the rest.
TEST(DraftInTheTerminal, ALongNameLeavesNothingBesideTheRosterOnceSettled) {
    DraftTerminal d;
    ASSERT_TRUE(d.open()) << d.t->dump();
    Terminal& t = *d.t;
    ASSERT_TRUE(d.add_long_name()) << t.dump();
    t.send("r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Remove P#: "); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return !t.shows("Remove P#: "); })) << t.dump();
    EXPECT_TRUE(t.shows("WASHINGTONSM ")) << "settled in name order\n" << t.dump();
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.text(row, 65, 1), " ") << row;
}

// The wide pool covers the whole of the roster's left column, its position window too;
// narrowed, the positions show again and the cursor is where narrowing leaves it.
TEST(DraftInTheTerminal, TheWidePoolCoversTheRostersLeftPositions) {
    DraftTerminal d;
    ASSERT_TRUE(d.open()) << d.t->dump();
    Terminal& t = *d.t;
    const std::string positions = t.text(5, 37, 11);  // place 3's
    ASSERT_NE(positions, std::string(11, ' ')) << t.dump();
    t.send("e");
    ASSERT_TRUE(t.wait_text(4, 40, "╗")) << t.dump();
    for (int row = 4; row <= 24; ++row)
        EXPECT_EQ(t.text(row, 41, 7), std::string(7, ' ')) << row << "\n" << t.dump();
    t.send("e");
    ASSERT_TRUE(t.wait_text(4, 19, "╗")) << t.dump();
    EXPECT_EQ(t.text(5, 37, 11), positions) << t.dump();
    EXPECT_TRUE(d.collapsed_frame()) << t.dump();
    // Printing them again leaves the cursor where raising the column windows puts it,
    // in the right-hand one, not after the last position printed.
    EXPECT_EQ(t.cursor(), std::make_pair(4, 67));
}

// R or M with the pool wide settles the batch of additions and redraws the roster: the
// pool narrows beside it with its whole frame, whatever place number follows.
TEST(DraftInTheTerminal, SettlingWithTheWidePoolNarrowsItWithItsFrame) {
    for (const char* key : {"r", "m"}) {
        SCOPED_TRACE(key);
        DraftTerminal d;
        ASSERT_TRUE(d.open()) << d.t->dump();
        Terminal& t = *d.t;
        ASSERT_TRUE(d.add_long_name()) << t.dump();
        t.send("e");
        ASSERT_TRUE(t.wait_text(4, 40, "╗")) << t.dump();
        t.send(key);
        ASSERT_TRUE(t.wait_for([&] { return t.shows(" P#: "); })) << t.dump();
        t.send("\r");  // no place
        ASSERT_TRUE(t.wait_for([&] { return !t.shows(" P#: "); })) << t.dump();
        EXPECT_TRUE(d.collapsed_frame()) << t.dump();
        EXPECT_EQ(t.text(5, 20, 2), " 3") << "the roster shows beside it\n" << t.dump();
    }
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
