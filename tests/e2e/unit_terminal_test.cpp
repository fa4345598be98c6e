// The unit editor in a real terminal, through main-menu item 3.
#include <fstream>
#include <iterator>

#include "e2e/pty_terminal.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace {

using namespace td::e2e;

// From the title through item 3 and the disk's first team to the unit-type menu.
bool open_unit_menu(Terminal& t) {
    // Each key is sent after the screen that takes it has appeared. A timeout returns false
    // instead of asserting, so the calling test can stop itself and print the screen.
    if (!t.wait_text(15, 35, "Version 1.0")) return false;
    t.send(" ");
    if (!t.wait_text(12, 26, "1.  Create Teams & Leagues")) return false;
    t.send("3");
    // The three Returns go out together; only the menu they lead to is waited for.
    t.send("\r\r\r");
    return t.wait_text(7, 27, " Choose Unit Type ");
}

TEST(UnitTerminal, SubstituteFillAndLeaveThroughItemThree) {
    td::test::Session disk;  // only for its directory and builders
    // The twelve numbers put players 1 to 12 on the team.
    td::test::DraftDisk team(disk, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Options o;
    o.dir = disk.dir();
    Terminal t(o);

    ASSERT_TRUE(open_unit_menu(t)) << t.dump();
    EXPECT_TRUE(t.colours(7, 27, 18, 5, 0));
    t.send("\x1b[A");  // Up is no unit
    t.send("a");
    // That the first unit opens shows the arrow before it was ignored.
    ASSERT_TRUE(t.wait_text(4, 1, "Standard Offense")) << t.dump();
    EXPECT_EQ(t.text(6, 1, 3), "╔══");
    EXPECT_TRUE(t.colours(6, 1, 19, 1, 0));
    EXPECT_EQ(t.text(7, 2, 16), "WR0 -           ");
    EXPECT_TRUE(t.colours(7, 2, 16, 15, 6));
    EXPECT_TRUE(t.colours(8, 2, 16, 14, 0));
    EXPECT_EQ(t.text(25, 1, 18), "║  [D]rop player ║");
    EXPECT_EQ(t.text(25, 72, 9), "║        ") << "F is listed in the help window only";
    EXPECT_TRUE(t.colours(25, 1, 72, 15, 4));

    // Two Downs take the cursor from slot 1 on row 7 to slot 3 on row 9, which is where the
    // substitute must appear.
    t.send("\x1b[B\x1b[B");
    t.send("s");
    ASSERT_TRUE(t.wait_text(2, 3, "Sub Plyr#: ")) << t.dump();
    // Background 12 sets the attribute's blink bit: light grey on red, blinking.
    EXPECT_TRUE(t.colours(2, 3, 11, 7, 4)) << t.fg(2, 3) << " " << t.bg(2, 3);
    // The leading zero is accepted: 07 is player 7.
    t.send("07\r");
    ASSERT_TRUE(t.wait_text(9, 2, "LG7 - EVANS Q   ")) << t.dump();
    EXPECT_TRUE(t.colours(9, 2, 16, 15, 6));
    t.send("f");
    ASSERT_TRUE(t.wait_text(8, 2, "LT6 - TURNER J  ")) << t.dump();

    // Escape is also the first byte of the arrow keys sent above, so a bare one has its own
    // helper.
    t.send_lone_escape();
    ASSERT_TRUE(t.wait_text(11, 11, " WARNING: 13 units are not complete")) << t.dump();
    EXPECT_TRUE(t.colours(11, 11, 20, 15, 1));
    t.send(" ");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    EXPECT_FALSE(t.shows("Sub Plyr")) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));

    // Read after the program has exited, so the bytes are what the session left on the disk.
    const std::vector<uint8_t> teams = disk.file("TEAMS");
    // The unit table starts 44 bytes into the team's record. It runs slot by slot, 26 bytes each:
    // 13 units of two bytes. Unit 1 thus has its slot 3 at 26 * 2 = 52 and its slot 2 at 26, with
    // the player's number in the first byte of the entry.
    const size_t unit_table = td::test::team_record_at(team.tslot) + 44;
    EXPECT_EQ(teams.at(unit_table + 26 * 2), 7) << "slot 3 of unit 1";
    EXPECT_EQ(teams.at(unit_table + 26 * 2 + 1), 1);
    EXPECT_EQ(teams.at(unit_table + 26 * 1), 6) << "slot 2 of unit 1, filled";
}

// F in the kickoff unit of a team without a second cornerback or a strong safety: the
// safeties take those slots, and the punter, first on the roster, stays out.
TEST(UnitTerminal, FillGivesLeftoverSlotsSuitedPlayers) {
    td::test::Session disk;
    td::test::DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    const int tslot = b.team(1, 1, 1, "Boise", "Bats");
    // The order of the rows gives the players their numbers, from PUNTER as 1 to BACKERB as 12.
    // PUNTER has no position and comes first, so a fill that merely took the next free man would
    // pick him.
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> positions, specialties;
    } roster[] = {
        {"PUNTER", {}, {{4, 0}}},   {"KICKER", {}, {{1, 0}}},   {"SAFETYA", {{14, 3}}, {}},
        {"SAFETYB", {{14, 6}}, {}}, {"CORNER", {{13, 4}}, {}},  {"ENDA", {{9, 4}}, {}},
        {"ENDB", {{9, 3}}, {}},     {"TACKLEA", {{6, 4}}, {}},  {"TACKLEB", {{6, 3}}, {}},
        {"MIDDLE", {{12, 4}}, {}},  {"BACKERA", {{11, 4}}, {}}, {"BACKERB", {{11, 3}}, {}},
    };
    std::vector<td::test::TestPlayer> players;
    const size_t record = td::test::team_record_at(tslot);
    for (const auto& r : roster) {
        td::test::TestPlayer p;
        p.last = r.name;
        p.first = "JOE";
        p.positions = r.positions;
        p.specialties = r.specialties;
        players.push_back(p);
        // The size is read after push_back, so it is the player's number counted from 1: PUNTER
        // goes to 424 + 2 = 426, KICKER to 428. Entries are two bytes apart and the low byte is
        // enough for twelve players.
        b.teams_bytes[record + 424 + 2 * players.size()] = static_cast<uint8_t>(players.size());
    }
    // Byte 33 holds the number of players on the roster, here 12. It and the entries above must be
    // set before b.write puts the bytes on the disk.
    b.teams_bytes[record + 33] = static_cast<uint8_t>(players.size());
    b.write(disk);
    td::test::write_players(disk, players);

    Options o;
    o.dir = disk.dir();
    Terminal t(o);
    ASSERT_TRUE(open_unit_menu(t)) << t.dump();
    t.send("i");
    ASSERT_TRUE(t.wait_text(4, 1, "Kickoff Unit")) << t.dump();
    t.send("f");
    // Row 17 is the last of the eleven slots, so waiting for it lets the rows above be read at
    // once.
    ASSERT_TRUE(t.wait_text(17, 8, "KICKER J")) << t.dump();
    // The digit after the slot's name is the second number of the player's pair, not his number on
    // the roster: SAFETYB is player 4 with {14, 6} and shows as CB6.
    EXPECT_EQ(t.text(15, 2, 15), "CB6 - SAFETYB J") << t.dump();
    EXPECT_EQ(t.text(16, 2, 15), "SS3 - SAFETYA J");
    for (int row = 7; row <= 17; ++row)
        EXPECT_EQ(t.text(row, 1, 19).find("PUNTER"), std::string::npos) << t.dump();
}

// The demo teams come with every unit filled: a slot dropped and filled again is the same
// player, and leaving gives no warning.
TEST(UnitTerminal, TheDemoDisksTeamsAreComplete) {
    TempDir tmp;
    const fs::path dir = tmp.path / "demo";
    ASSERT_TRUE(make_demo_disk(dir));
    // Opens the file anew at each call, so the same lambda serves before and after the session.
    auto teams_bytes = [&] {
        std::ifstream in(dir / "TEAMS.001", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<uint8_t> before = teams_bytes();

    Options o;
    o.dir = dir.string();
    Terminal t(o);
    ASSERT_TRUE(open_unit_menu(t)) << t.dump();
    t.send("a");
    ASSERT_TRUE(t.wait_text(4, 1, "Standard Offense")) << t.dump();
    // Sixteen columns: six for the slot's label, such as "WR0 - ", and ten for the name. The blank
    // check below therefore starts at the sixth character.
    const std::string first_slot = t.text(7, 2, 16);
    EXPECT_NE(first_slot.substr(6), std::string(10, ' ')) << "slot 1 holds a player";
    t.send("d");
    // Column 7 is the space before the name, so ten blanks from there mean the name is gone.
    // Without this wait the next one could match the old text before the drop was drawn.
    ASSERT_TRUE(t.wait_text(7, 7, std::string(10, ' '))) << t.dump();
    t.send("f");
    ASSERT_TRUE(t.wait_text(7, 2, first_slot)) << t.dump();

    t.send_lone_escape();
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    EXPECT_FALSE(t.shows("WARNING")) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
    // Dropping and filling must give back the whole file byte for byte, beyond the name on the
    // screen.
    EXPECT_EQ(teams_bytes(), before);
}

}  // namespace
