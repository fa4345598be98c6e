// The trade screen, opened by W on the draft screen, on a disk of two teams of one league:
// what it shows, the trade made as a batch of both teams, the trades it refuses, and a kill
// at each of its writes.
#include "rosters/trade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk/journal.h"
#include "draft/draft_screen.h"
#include "platform/dos.h"
#include "support/directory_bytes.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/kill_points.h"
#include "support/league_disk.h"
#include "support/session.h"
#include "upkeep/disk_check.h"

namespace td::test {
namespace {

// The picker starts at Boise's own place: Down is Houston.
const std::initializer_list<KeyItem> pick_houston = {"w", Enter, Enter, Down, Enter};

RunResult open_trade(Session& s, std::initializer_list<KeyItem> keys,
                     std::initializer_list<KeyItem> pick = pick_houston) {
    push(s, pick_first_team());
    push(s, key_script(pick));
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
}

// BAKER (Boise's place 2) for GREEN (Houston's place 2).
const std::initializer_list<KeyItem> baker_for_green = {Down, " ", "\t", Down, " "};

TEST(Trade, TheScreenShowsBothRostersTheMarksAndWhatTheTradeLeaves) {
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_trade(s, baker_for_green).outcome, Outcome::script_ended);
    std::vector<std::string> rows = {
        "            1991 Boise Bats                      1991 Houston Rockets           ",
        " #  Name             Positions         | #  Name             Positions          ",
        " 1  ADAMS H          TE2 QB2           | 1  BROWN A          ML6 SS2            ",
        " 2 *BAKER V          FB4  G2           | 2 *GREEN X           C1 LB2            ",
        " 3  CLARK C          QB5  C2           | 3  MILLER A         WR1 FB2            ",
    };
    for (int place = 4; place <= 18; ++place) {
        char line[81];
        std::snprintf(line, sizeof line, "%2d%37s|%2d%38s", place, "", place, "");
        rows.push_back(line);
    }
    // Boise: ADAMS TE, CLARK QB and kicker, GREEN C; Houston: BROWN ML, MILLER WR, BAKER FB
    // and punter.
    const std::vector<std::string> after = {
        "After the trade: 3 players             |After the trade: 3 players              ",
        "QB  1 HB  0 FB  0 WR  0 TE  1 T   0    |QB  0 HB  0 FB  1 WR  1 TE  0 T   0     ",
        "G   0 C   1 DE  0 DT  0 LB  0 ML  0    |G   0 C   0 DE  0 DT  0 LB  0 ML  1     ",
        "CB  0 FS  0 SS  0 K   1 P   0          |CB  0 FS  0 SS  0 K   0 P   1           ",
        " [Space] Mark | [Tab] Other team | [Y] Make the trade | [Esc] Back              ",
    };
    rows.insert(rows.end(), after.begin(), after.end());
    for (int r = 1; r <= 25; ++r) {
        std::string expected = rows[static_cast<size_t>(r - 1)];
        for (char& ch : expected)
            if (ch == '|') ch = '\xBA';
        EXPECT_EQ(s.row_text(r), expected) << "row " << r << "\n" << s.screen_dump();
    }
    const struct {
        int row, column, length, fg, bg;
    } colours[] = {
        {1, 13, 15, 13, 0}, {1, 50, 20, 13, 0},  // the teams
        {2, 1, 39, 0, 3},   {2, 41, 39, 0, 3},   // the headings
        {3, 1, 39, 14, 0},  {4, 1, 39, 11, 0},   // a line, a marked line
        {4, 41, 39, 15, 6}, {3, 41, 39, 14, 0},  // the cursor on the side it is on
        {10, 40, 1, 15, 0}, {21, 1, 39, 11, 0}, {22, 1, 39, 14, 0}, {25, 1, 67, 15, 1},
    };
    for (const auto& c : colours)
        EXPECT_TRUE(s.colours(c.row, c.column, c.length, c.fg, c.bg))
            << c.row << "," << c.column << "\n"
            << s.screen_dump();

    // The lists scroll with the cursor, each side on its own; an empty place takes no mark.
    Session t;
    LeagueDisk t_disk(t);
    ASSERT_EQ(open_trade(t, {End, " ", "\t", PgDn}).outcome, Outcome::script_ended);
    EXPECT_EQ(t.text(3, 1, 2), "27");
    EXPECT_EQ(t.text(20, 1, 4), "44  ");
    EXPECT_EQ(t.text(3, 41, 2), " 2");
    EXPECT_EQ(t.text(20, 41, 2), "19");
    EXPECT_TRUE(t.colours(20, 41, 39, 15, 6)) << t.screen_dump();
    EXPECT_EQ(t.text(21, 1, 26), "After the trade: 3 players");
    // A roster past 44 after the trade shows its count in red.
    Session u;
    std::vector<int> full(44, 1);
    for (int k = 0; k < 25; ++k) full[static_cast<size_t>(k)] = 6 + k;
    LeagueDisk u_disk(u, {2, 4, 5}, full);
    ASSERT_EQ(open_trade(u, {" "}).outcome, Outcome::script_ended);
    EXPECT_EQ(u.text(21, 41, 27), "After the trade: 45 players");
    EXPECT_TRUE(u.colours(21, 41, 39, 12, 0));
}

TEST(Trade, AMadeTradeSettlesBothTeamsAsABatchIs) {
    struct Case {
        const char* what;
        std::initializer_list<KeyItem> keys;
        const char* message;
        std::vector<int> boise, houston;
        int boise_slots[2], houston_slots[2];  // unit 1, slots 1 and 2
    };
    const Case cases[] = {
        // CLARK moves up from place 3 to 2, BAKER's slot is vacant; GREEN's slot is vacant,
        // BROWN moves from place 1 to 2.
        {"one for one",
         baker_for_green,
         " Traded: 1 to Boise Bats, 1 to Houston Rockets ",
         {2, 5, 8},
         {4, 27, 1},
         {2, 0},
         {0, 2}},
        // Two to Houston, none back: ADAMS and CLARK go in name order among Houston's.
        {"two for none",
         {" ", Down, Down, " "},
         " Traded: 0 to Boise Bats, 2 to Houston Rockets ",
         {4},
         {2, 27, 5, 8, 1},
         {0, 1},
         {4, 2}},
    };
    for (const Case& c : cases) {
        Session s;
        LeagueDisk disk(s);
        std::vector<KeyItem> keys(c.keys);
        keys.push_back("y");
        push(s, pick_first_team());
        push(s, key_script(pick_houston));
        for (const KeyItem& k : keys) push(s, key_script({k}));
        ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended) << c.what;
        EXPECT_NE(s.find(c.message).first, 0) << c.what << "\n" << s.screen_dump();
        EXPECT_NE(s.find("CAUTION: some UNITS now have VACANT spots").first, 0) << c.what;
        EXPECT_EQ(saved_roster(s, disk.boise), c.boise) << c.what;
        EXPECT_EQ(saved_roster(s, disk.houston), c.houston) << c.what;
        const std::vector<uint8_t> teams = s.file("TEAMS");
        EXPECT_EQ(teams.at(team_record_at(disk.boise) + 33), c.boise.size()) << c.what;
        EXPECT_EQ(teams.at(team_record_at(disk.houston) + 33), c.houston.size()) << c.what;
        for (int slot = 1; slot <= 2; ++slot) {
            EXPECT_EQ(saved_unit_place(s, disk.boise, slot), c.boise_slots[slot - 1]) << c.what;
            EXPECT_EQ(saved_unit_place(s, disk.houston, slot), c.houston_slots[slot - 1]) << c.what;
        }
        // The locator summaries agree with LOCATORS.
        std::vector<Finding> found;
        s.run([&] { found = check_disk(); });
        for (const Finding& f : found)
            EXPECT_EQ(f.message.find("locator"), std::string::npos) << finding_line(f);
    }

    // Back on the draft screen, Boise's roster is read again; leaving cautions about the
    // slot BAKER left.
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_trade(s, {Down, " ", "\t", Down, " ", "y", " "}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(3, 20, 15), " 1 ADAMS H     ");
    EXPECT_EQ(s.text(4, 20, 15), " 2 CLARK C     ");
    EXPECT_EQ(s.text(5, 20, 15), " 3 GREEN X     ");
    EXPECT_NE(s.find("[E]xpand").first, 0);
    Session t;
    LeagueDisk t_disk(t);
    ASSERT_EQ(open_trade(t, {Down, " ", "\t", Down, " ", "y", " ", Esc}).outcome,
              Outcome::script_ended);
    EXPECT_NE(t.find("CAUTION: some UNITS now have VACANT spots").first, 0) << t.screen_dump();
}

TEST(Trade, RefusedTradesSayWhyAndWriteNothing) {
    std::vector<int> full(44, 1);  // 44 places taken
    for (int k = 0; k < 25; ++k) full[static_cast<size_t>(k)] = 6 + k;
    struct Case {
        const char* what;
        std::vector<int> houston;
        std::initializer_list<KeyItem> pick, keys;
        const char* message;
        bool screen_stays;
    };
    const Case cases[] = {
        {"nothing marked",
         {27, 8, 1},
         pick_houston,
         {"y"},
         " No player is marked: mark them with Space ",
         true},
        {"a roster past 44",
         full,
         pick_houston,
         {Down, " ", "y"},
         " Houston Rockets would have 45 players: 44 is the most ",
         true},
        {"a player on his new team twice",
         {27, 8, 1, 4},
         pick_houston,
         {Down, " ", "y"},
         " BAKER V would be on Houston Rockets twice ",
         true},
        {"twice by the trade itself: Boise holds BAKER on two places",
         {27, 8, 1},
         pick_houston,
         {Down, " ", Down, Down, " ", "y"},
         " BAKER V would be on Houston Rockets twice ",
         true},
        {"the same team on both sides",
         {27, 8, 1},
         {"w", Enter, Enter, Enter},
         {},
         " Boise Bats cannot trade with itself ",
         false},
    };
    for (const Case& c : cases) {
        Session s;
        const bool boise_twice = std::string(c.what).find("two places") != std::string::npos;
        LeagueDisk disk(s, boise_twice ? std::vector<int>{2, 4, 5, 4} : std::vector<int>{2, 4, 5},
                        c.houston);
        const Disk before = directory_bytes(s.dir());
        ASSERT_EQ(open_trade(s, c.keys, c.pick).outcome, Outcome::script_ended) << c.what;
        EXPECT_NE(s.find(c.message).first, 0) << c.what << "\n" << s.screen_dump();
        EXPECT_EQ(differences(before, directory_bytes(s.dir())), "") << c.what;
        // The message closed, the screen the trade was refused on is there again.
        Session t;
        LeagueDisk t_disk(t, boise_twice ? std::vector<int>{2, 4, 5, 4} : std::vector<int>{2, 4, 5},
                          c.houston);
        std::vector<KeyItem> keys(c.keys);
        push(t, pick_first_team());
        push(t, key_script(c.pick));
        for (const KeyItem& k : keys) push(t, key_script({k}));
        push(t, key_script({" "}));
        ASSERT_EQ(t.run([] { draft_players(); }).outcome, Outcome::script_ended) << c.what;
        EXPECT_EQ(t.find(c.screen_stays ? "[Y] Make the trade" : "[E]xpand").first, 25)
            << c.what << "\n"
            << t.screen_dump();
    }
    // A team whose record TEAMS does not hold whole, or whose own tslot byte names another
    // team (saved, it would be written over that team).
    for (const bool cut : {true, false}) {
        Session s;
        LeagueDisk disk(s);
        damage_houston_record(s, disk, cut);
        const Disk before = directory_bytes(s.dir());
        ASSERT_EQ(open_trade(s, {}).outcome, Outcome::script_ended);
        EXPECT_NE(s.find(" That team has no record in TEAMS: no trade ").first, 0)
            << s.screen_dump();
        EXPECT_EQ(differences(before, directory_bytes(s.dir())), "");
    }
    // Esc leaves the marks unmade.
    Session e;
    LeagueDisk e_disk(e);
    const Disk e_before = directory_bytes(e.dir());
    ASSERT_EQ(open_trade(e, {Down, " ", Esc}).outcome, Outcome::script_ended);
    EXPECT_EQ(differences(e_before, directory_bytes(e.dir())), "");
    EXPECT_EQ(e.find("[E]xpand").first, 25);
}

// A kill at each write of the trade: once the next start has recovered the disk, both teams
// are as they were before the trade or as they are after it.
TEST(Trade, AKillAtAnyWriteLeavesBothTeamsBeforeOrAfter) {
    const std::initializer_list<KeyItem> trade = {Down, " ", "\t", Down, " ", "y"};
    int writes = 0;
    Disk before, after;
    {
        Session s;
        LeagueDisk disk(s);
        before = directory_bytes(s.dir());
        writes = write_points([&] { open_trade(s, trade); }, true);
        after = directory_bytes(s.dir());
    }
    ASSERT_GE(writes, 3);  // the journal's, then the two teams
    ASSERT_NE(differences(before, after), "");
    for (int k = 1; k <= writes; ++k) {
        Session s;
        LeagueDisk disk(s);
        ASSERT_TRUE(killed_at(
            k, [&] { open_trade(s, trade); }, true))
            << "write " << k;
        ASSERT_EQ(s.run([] { recover_interrupted_change(); }).outcome, Outcome::returned);
        const Disk left = directory_bytes(s.dir());
        EXPECT_TRUE(differences(left, before).empty() || differences(left, after).empty())
            << "write " << k << ": " << differences(left, before) << " / "
            << differences(left, after);
    }
}

// On a write-protected TEAMS the trade is refused as its key is pressed, before any team is
// chosen, and the draft screen goes on.
TEST(Trade, AWriteProtectedTeamsFileRefusesItBeforeTheOtherTeamIsChosen) {
    Session s;
    LeagueDisk disk(s);
    const Disk before = directory_bytes(s.dir());
    const std::string teams = s.dir() + "/TEAMS.001";
    chmod(teams.c_str(), 0444);
    push(s, pick_first_team());
    push(s, key_script({"w"}));
    const RunResult r = s.run([] { draft_players(); });
    chmod(teams.c_str(), 0644);
    EXPECT_EQ(r.outcome, Outcome::script_ended);
    EXPECT_NE(s.find(" TEAMS.001 is write-protected ").first, 0) << s.screen_dump();
    EXPECT_EQ(differences(before, directory_bytes(s.dir())), "");
}

}  // namespace
}  // namespace td::test
