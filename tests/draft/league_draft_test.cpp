// The draft's league keys on a disk of two teams that share one pool: owner marks (O),
// the free agents alone (V), the card's row of teams, the roster by position (P) and a
// player moved to the other team (M).
#include "draft/league_draft.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "disk/journal.h"
#include "disk/own_files.h"
#include "disk/undo_history.h"
#include "draft/draft_screen.h"
#include "platform/dos.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// Boise Bats (ADAMS 2, BAKER 4, CLARK 5) and Houston Rockets (BROWN 27, GREEN 8, MILLER 1)
// in one division; the pool of draft_pool(). In unit 1, Boise has CLARK in slot 1 and
// BAKER in slot 2, Houston GREEN in slot 1 and BROWN in slot 2. CLARK kicks and BAKER
// punts.
struct LeagueDisk {
    int boise = 0, houston = 0;
    explicit LeagueDisk(const Session& s, const std::vector<int>& boise_roster = {2, 4, 5},
                        const std::vector<int>& houston_roster = {27, 8, 1}) {
        DiskBuilder b;
        b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
        boise = b.team(1, 1, 1, "Boise", "Bats", 7, 3, 1, 1991);
        houston = b.team(1, 1, 1, "Houston", "Rockets", 5, 5, 0, 1991);
        const auto roster = [&](int tslot, const std::vector<int>& players) {
            const size_t record = team_record_at(tslot);
            b.teams_bytes[record + 33] = static_cast<uint8_t>(players.size());
            for (size_t k = 0; k < players.size(); ++k) {
                b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(players[k] & 0xFF);
                b.teams_bytes[record + 427 + 2 * k] = static_cast<uint8_t>(players[k] >> 8);
            }
        };
        roster(boise, boise_roster);
        roster(houston, houston_roster);
        unit_place(b, boise, 1, 3);
        unit_place(b, boise, 2, 2);
        unit_place(b, houston, 1, 2);
        unit_place(b, houston, 2, 1);
        b.write(s);
        std::vector<TestPlayer> players = draft_pool();
        players[4].specialties = {{1, 0}};  // CLARK: KO
        players[3].specialties = {{4, 0}};  // BAKER: PA
        write_players(s, players);
        s.write_file("SRT_ALP", index_bytes(alphabetical_pindexes()));
        s.write_file("SRT_EB", index_bytes({1, 16, 13}));  // MILLER, QUINN, NELSON
        s.write_file("RPKCOL", {});
    }
    static void unit_place(DiskBuilder& b, int tslot, int slot, int place) {
        b.teams_bytes[team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1)] =
            static_cast<uint8_t>(place);
    }
};

RunResult open_draft(Session& s, std::initializer_list<KeyItem> keys) {
    push(s, pick_first_team());
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
}

std::vector<int> saved_roster(const Session& s, int tslot) {
    const std::vector<uint8_t> teams = s.file("TEAMS");
    std::vector<int> players;
    for (size_t k = 1; k <= 44; ++k) {
        const int pindex = le16_at(teams, team_record_at(tslot) + 424 + 2 * k);
        if (pindex != 0) players.push_back(pindex);
    }
    return players;
}
int saved_unit_place(const Session& s, int tslot, int slot) {
    return s.file("TEAMS").at(team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1));
}

// The mark cell of each of the first `lines` pool lines.
std::string marks(const Session& s, int lines) {
    std::string m;
    for (int line = 1; line <= lines; ++line) m += s.text(line + 4, 15, 1);
    return m;
}

// Every cell of the screen, characters and colours.
std::vector<uint8_t> cells(const Session& s) {
    std::vector<uint8_t> all;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            all.push_back(static_cast<uint8_t>(s.text(r, c, 1)[0]));
            all.push_back(s.attr(r, c));
        }
    return all;
}

// Alphabetical pool lines 1..10: ADAMS+ BAKER+ BROWN* CARTER CLARK+ DAVIS ELLIS EVANS
// FOSTER GREEN*; the cursor on GREEN.
TEST(LeagueDraft, OwnerMarksAreOffUntilOAndFollowAddRemoveAndSettle) {
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_draft(s, {}).outcome, Outcome::script_ended);
    EXPECT_EQ(marks(s, 10), std::string(10, ' '));

    Session on;
    LeagueDisk on_disk(on);
    ASSERT_EQ(open_draft(on, {"o"}).outcome, Outcome::script_ended);
    EXPECT_EQ(marks(on, 10), "++* +    *");
    EXPECT_TRUE(on.colours(14, 15, 1, 15, 6));  // the cursor line's colours
    EXPECT_TRUE(on.colours(5, 15, 1, 14, 0));
    EXPECT_EQ(on.text(5, 2, 17), "ADAMS H      +TE2");

    // FOSTER added, the additions settled by R and ADAMS (place 1) removed, the removal
    // settled by adding EVANS.
    struct Step {
        std::initializer_list<KeyItem> keys;
        const char* marks;
    };
    const Step steps[] = {
        {{"O", Up, "A"}, "++* +   +*"},
        {{"O", Up, "A", "R", "1", Enter}, " +* +   +*"},
        {{"O", Up, "A", "R", "1", Enter, Up, "A"}, " +* +  ++*"},
        {{"O", Up, "A", "R", "1", Enter, Up, "A", "O"}, "          "},
    };
    for (const Step& step : steps) {
        Session t;
        LeagueDisk t_disk(t);
        ASSERT_EQ(open_draft(t, step.keys).outcome, Outcome::script_ended);
        EXPECT_EQ(marks(t, 10), step.marks) << t.screen_dump();
    }
}

TEST(LeagueDraft, MarksAndTheViewHoldWhenTheScreenIsOpenedAgain) {
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_draft(s, {"o", "v", Esc}).outcome, Outcome::returned);
    ASSERT_EQ(open_draft(s, {}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 3, 13), " FREE AGENTS ");
    EXPECT_EQ(s.text(5, 2, 13), "CARTER H     ");
    ASSERT_EQ(open_draft(s, {"v", Esc}).outcome, Outcome::returned);
    ASSERT_EQ(open_draft(s, {}).outcome, Outcome::script_ended);
    EXPECT_EQ(marks(s, 10), "++* +    *");
}

TEST(LeagueDraft, FreeAgentViewFiltersMovesFindsAddsAndSorts) {
    // Free agents in name order: CARTER DAVIS ELLIS EVANS FOSTER HALL IRWIN JONES KING ...
    // GREEN was under the cursor; HALL, the next free agent after him, takes the line.
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_draft(s, {"v"}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 3, 13), " FREE AGENTS ");
    EXPECT_EQ(s.text(5, 2, 13), "CARTER H     ");
    EXPECT_EQ(s.text(10, 2, 13), "HALL E       ");
    EXPECT_TRUE(s.colours(10, 2, 13, 15, 6));
    for (int row = 5; row <= 23; ++row) {
        const std::string name = s.text(row, 2, 6);
        for (const char* owned : {"ADAMS ", "BAKER ", "BROWN ", "CLARK ", "GREEN ", "MILLER"})
            EXPECT_NE(name, owned) << row;
    }

    struct Case {
        const char* what;
        std::initializer_list<KeyItem> keys;
        int row;
        const char* name;  // on the cursor's line
    };
    const Case cases[] = {
        {"adding HALL takes him out", {"v", "a"}, 10, "IRWIN F      "},
        {"removing ADAMS keeps the cursor's line",
         {"v", "a", "r", "1", Enter},
         10,
         "IRWIN F      "},
        {"End", {"v", End}, 15, "ROBINSON M   "},
        {"Home", {"v", End, Home}, 15, "MOORE V      "},
        {"find an owned player: the next free agent",
         {"v", "f", "GREEN", Enter},
         10,
         "HALL E       "},
        {"find a free agent", {"v", "f", "PARKER", Enter}, 15, "PARKER U     "},
        {"the sort menu: QUINN and NELSON", {"v", "s", "a"}, 6, "NELSON G     "},
        {"V again shows everyone, HALL still under the cursor", {"v", "v"}, 10, "HALL E       "},
    };
    for (const Case& c : cases) {
        Session t;
        LeagueDisk t_disk(t);
        ASSERT_EQ(open_draft(t, c.keys).outcome, Outcome::script_ended) << c.what;
        EXPECT_EQ(t.text(c.row, 2, 13), c.name) << c.what << "\n" << t.screen_dump();
        EXPECT_TRUE(t.colours(c.row, 2, 13, 15, 6)) << c.what << "\n" << t.screen_dump();
    }

    // ADAMS, removed, is a free agent again: the first of them.
    Session back;
    LeagueDisk back_disk(back);
    ASSERT_EQ(open_draft(back, {"v", "a", "r", "1", Enter, Home}).outcome, Outcome::script_ended);
    EXPECT_EQ(back.text(5, 2, 13), "ADAMS H      ");

    // After an add and a removal under the filter, the settled roster is as chosen; off
    // again, the frame's top edge is whole.
    Session t;
    LeagueDisk t_disk(t);
    ASSERT_EQ(open_draft(t, {"v", "a", "r", "1", Enter, "a", "v", Esc}).outcome, Outcome::returned);
    EXPECT_EQ(saved_roster(t, t_disk.boise), (std::vector<int>{4, 5, 9, 24}));  // and IRWIN
    Session u;
    LeagueDisk u_disk(u);
    ASSERT_EQ(open_draft(u, {"v", "v"}).outcome, Outcome::script_ended);
    EXPECT_EQ(u.text(4, 3, 13), std::string(13, '\xCD'));
    EXPECT_EQ(u.text(5, 2, 13), "DAVIS R      ");  // HALL keeps his line
    // Everyone taken: the view is empty and adds nothing.
    Session full;
    std::vector<int> all(30);
    for (int k = 0; k < 30; ++k) all[static_cast<size_t>(k)] = k + 1;
    LeagueDisk taken(full, std::vector<int>(all.begin(), all.begin() + 15),
                     std::vector<int>(all.begin() + 15, all.end()));
    ASSERT_EQ(open_draft(full, {"v", Down, "a", "v", Esc}).outcome, Outcome::returned);
    EXPECT_EQ(saved_roster(full, taken.boise).size(), 15u);
}

TEST(LeagueDraft, TheCardNamesTheTeamsOfItsPlayerWhileMarksAreOn) {
    struct Case {
        std::initializer_list<KeyItem> keys;
        const char* row;
    };
    const Case cases[] = {
        {{"d"}, ""},  // as described until a league key is pressed
        {{"o", "d"}, "On: Houston Rockets (2)"},
        {{"o", Up, "d"}, "Free agent"},
        {{"v", "x", "1", Enter}, "On: Boise Bats (1), Houston Rockets (4)"},
    };
    for (const Case& c : cases) {
        Session s;
        LeagueDisk disk(s, {2, 4, 5}, {27, 8, 1, 2});  // ADAMS on both
        ASSERT_EQ(open_draft(s, c.keys).outcome, Outcome::script_ended);
        std::string row = c.row;
        row.resize(79, ' ');
        EXPECT_EQ(s.text(22, 1, 79), row) << s.screen_dump();
    }
    // Cut to fit.
    Session s;
    LeagueDisk disk(s, {2, 4, 5}, {27, 8, 1, 2});
    ASSERT_EQ(open_draft(s, {}).outcome, Outcome::script_ended);
    EXPECT_EQ(owner_line(2, 16), "On: Boise Bats (");
}

TEST(LeagueDraft, PositionCountsWindowCountsTheRosterAndClosesOnAnyKey) {
    Session before;
    LeagueDisk before_disk(before);
    ASSERT_EQ(open_draft(before, {"a"}).outcome, Outcome::script_ended);

    // ADAMS TE, BAKER FB and punter, CLARK QB and kicker, GREEN (added) his first position.
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_draft(s, {"a", "p"}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(6, 31, 20), " Roster by position ");
    const std::pair<const char*, std::pair<int, int>> shown[] = {
        {"QB     1", {8, 30}},  {"HB     0", {9, 30}},  {"FB     1", {10, 30}},
        {"WR/EB  0", {11, 30}}, {"TE     1", {12, 30}}, {"C      1", {15, 30}},
        {"K      1", {14, 43}}, {"P      1", {15, 43}},
    };
    for (const auto& [text, at] : shown)
        EXPECT_EQ(s.text(at.first, at.second, 8), text) << s.screen_dump();
    EXPECT_EQ(s.text(18, 29, 24), "Players on the roster  4");

    Session after;
    LeagueDisk after_disk(after);
    ASSERT_EQ(open_draft(after, {"a", "p", "z"}).outcome, Outcome::script_ended);
    EXPECT_EQ(cells(after), cells(before));
}

// BAKER (Boise's place 2) moves to Houston.
const std::initializer_list<KeyItem> move_baker = {"m", "2", Enter, Enter, Enter, Down, Enter};

// The move is logged in a commissioner's words and undone as one change: both rosters back.
TEST(LeagueDraft, AMoveIsLoggedAndUndoneWhole) {
    Session s;
    LeagueDisk disk(s);
    install_change_history();
    struct Uninstall {
        ~Uninstall() { set_pre_commit_hook({}); }
    } uninstall;
    const std::vector<uint8_t> teams = s.file("TEAMS");
    ASSERT_EQ(open_draft(s, move_baker).outcome, Outcome::script_ended);
    ASSERT_NE(s.file("TEAMS"), teams);
    const std::vector<uint8_t> log = s.file(log_file_base);
    EXPECT_NE(
        std::string(log.begin(), log.end())
            .find("\tdraft move\tmoved BAKER V (player 4) from Boise Bats to Houston Rockets\n"),
        std::string::npos)
        << std::string(log.begin(), log.end());
    const UndoOutcome undone = undo_last_change();
    EXPECT_TRUE(undone.possible) << undone.refusal;
    EXPECT_EQ(s.file("TEAMS"), teams);
}

TEST(LeagueDraft, MovingAPlayerSettlesBothTeamsWithTheirUnits) {
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_draft(s, move_baker).outcome, Outcome::script_ended);
    EXPECT_NE(s.find("BAKER V moved").first, 0) << s.screen_dump();
    EXPECT_NE(s.find("from Boise Bats").first, 0);
    EXPECT_NE(s.find("to Houston Rockets").first, 0);
    // Saved before the message: Boise closes up behind him, Houston takes him in name order.
    EXPECT_EQ(saved_roster(s, disk.boise), (std::vector<int>{2, 5}));
    EXPECT_EQ(saved_roster(s, disk.houston), (std::vector<int>{4, 27, 8, 1}));
    EXPECT_EQ(s.file("TEAMS").at(team_record_at(disk.boise) + 33), 2);
    EXPECT_EQ(s.file("TEAMS").at(team_record_at(disk.houston) + 33), 4);
    EXPECT_EQ(saved_unit_place(s, disk.boise, 1), 2);    // CLARK, from place 3
    EXPECT_EQ(saved_unit_place(s, disk.boise, 2), 0);    // BAKER's slot is vacant
    EXPECT_EQ(saved_unit_place(s, disk.houston, 1), 3);  // GREEN, from place 2
    EXPECT_EQ(saved_unit_place(s, disk.houston, 2), 2);  // BROWN, from place 1

    // The draft screen is back with Boise's roster and the marks follow; Esc cautions
    // about the vacant slot.
    Session t;
    LeagueDisk t_disk(t);
    ASSERT_EQ(open_draft(t, {"m", "2", Enter, Enter, Enter, Down, Enter, " ", "o"}).outcome,
              Outcome::script_ended);
    EXPECT_EQ(t.text(3, 20, 15), " 1 ADAMS H     ");
    EXPECT_EQ(t.text(4, 20, 15), " 2 CLARK C     ");
    EXPECT_EQ(t.text(5, 20, 15), " 3             ");
    EXPECT_EQ(marks(t, 3), "+**");
    Session u;
    LeagueDisk u_disk(u);
    ASSERT_EQ(open_draft(u, {"m", "2", Enter, Enter, Enter, Down, Enter, " ", Esc}).outcome,
              Outcome::script_ended);
    EXPECT_NE(u.find("CAUTION: some UNITS now have VACANT spots").first, 0) << u.screen_dump();
}

TEST(LeagueDraft, RefusedMovesSayWhyAndWriteNothing) {
    std::vector<int> full_roster;
    for (int k = 6; k <= 30; ++k) full_roster.push_back(k);
    for (int k = 0; k < 19; ++k) full_roster.push_back(1);  // 44 places taken
    struct Case {
        const char* what;
        std::vector<int> houston;
        std::initializer_list<KeyItem> keys;
        const char* message;
    };
    const Case cases[] = {
        {"the same team",
         {27, 8, 1},
         {"m", "2", Enter, Enter, Enter, Enter},
         " BAKER V is on Boise Bats already "},
        {"a team that has him", {27, 8, 4}, move_baker, " Houston Rockets already has BAKER V "},
        {"a full team", full_roster, move_baker, " Houston Rockets is full: no place for BAKER V "},
    };
    for (const Case& c : cases) {
        Session s;
        LeagueDisk disk(s, {2, 4, 5}, c.houston);
        const std::vector<uint8_t> before = s.file("TEAMS");
        ASSERT_EQ(open_draft(s, c.keys).outcome, Outcome::script_ended) << c.what;
        EXPECT_NE(s.find(c.message).first, 0) << c.what << "\n" << s.screen_dump();
        EXPECT_EQ(s.file("TEAMS"), before) << c.what;
    }
    // A team whose record TEAMS does not hold.
    {
        Session s;
        LeagueDisk disk(s);
        std::vector<uint8_t> teams = s.file("TEAMS");
        teams.resize(team_record_at(disk.houston) + 100);
        s.write_file("TEAMS", teams);
        ASSERT_EQ(open_draft(s, move_baker).outcome, Outcome::script_ended);
        EXPECT_NE(s.find("That team has no record in TEAMS: BAKER V stays").first, 0)
            << s.screen_dump();
        EXPECT_EQ(s.file("TEAMS"), teams);
    }
    // Esc in the picker, and a place with nobody, move nothing and say nothing.
    for (std::initializer_list<KeyItem> keys :
         {std::initializer_list<KeyItem>{"m", "2", Enter, Esc, "o"},
          std::initializer_list<KeyItem>{"m", "9", Enter, "o"}}) {
        Session s;
        LeagueDisk disk(s);
        const std::vector<uint8_t> before = s.file("TEAMS");
        ASSERT_EQ(open_draft(s, keys).outcome, Outcome::script_ended);
        EXPECT_EQ(s.file("TEAMS"), before);
        EXPECT_EQ(marks(s, 3), "++*") << s.screen_dump();
    }
}

// A kill at each write of the move: once the next start has recovered the disk, both teams
// are as they were before the move or as they are after it, and BAKER is on a roster.
TEST(LeagueDraft, AKillAtAnyWriteOfAMoveKeepsThePlayerOnARoster) {
    int writes = 0;
    std::vector<uint8_t> before, after;
    {
        Session s;
        LeagueDisk disk(s);
        before = s.file("TEAMS");
        write_fault = {WriteFault::crash, 0, 0};  // counts only
        open_draft(s, move_baker);
        writes = write_fault.count;
        write_fault = {};
        after = s.file("TEAMS");
    }
    ASSERT_GE(writes, 2);  // the journal's, then the two teams
    ASSERT_NE(before, after);
    for (int k = 1; k <= writes; ++k) {
        Session s;
        LeagueDisk disk(s);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            write_fault = {WriteFault::crash, k, 0};
            open_draft(s, move_baker);
            _exit(0);  // the kill never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "write " << k;
        ASSERT_EQ(s.run([] { recover_interrupted_change(); }).outcome, Outcome::returned);
        const std::vector<uint8_t> left = s.file("TEAMS");
        EXPECT_TRUE(left == before || left == after) << "write " << k;
        const auto on = [&](int tslot) {
            for (int p : saved_roster(s, tslot))
                if (p == 4) return true;
            return false;
        };
        EXPECT_TRUE(on(disk.boise) || on(disk.houston)) << "write " << k;
        std::optional<std::string> open;
        s.run([&] { open = interrupted_change(); });
        EXPECT_FALSE(open) << "write " << k;
    }
}

}  // namespace
}  // namespace td::test
