// The draft's league keys on a disk of two teams that share one pool: owner marks (O),
// the free agents alone (V), the card's row of teams, the roster by position (P) and a
// player moved to the other team (M).
#include "draft/league_draft.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/sort_index.h"
#include "disk/team_slots.h"
#include "disk/undo_history.h"
#include "draft/draft_screen.h"
#include "draft/pool_list.h"
#include "dupe/duplicate_league.h"
#include "platform/dos.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/kill_points.h"
#include "support/league_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

RunResult open_draft(Session& s, std::initializer_list<KeyItem> keys) {
    push(s, pick_first_team());
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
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

// The demo disk with its league copied into league 2 by Duplicate Leagues, so that every
// drafted player is on a team of each league; then the first team of league 1 lets one of
// its players go (R, Esc), and he stays on that team's copy in league 2.
struct CopiedDemo {
    int team = 0, copy = 0, neighbour = 0;  // league 1's first and second teams, the copy
    int released = 0;                       // the pindex let go
    int neighbours = 0;                     // a player of the second team, and his place
    int neighbour_place = 0;
    std::string copy_name, neighbour_name;  // city and nickname

    explicit CopiedDemo(Session& s) {
        EXPECT_EQ(s.run([] {
                       fill_demo_disk({7, demo_default_players});
                   }).outcome,
                  Outcome::returned);
        s.keys({Enter, Down, Enter});  // league 1 into league 2
        EXPECT_EQ(s.run([] { duplicate_league(); }).outcome, Outcome::returned);
        const std::vector<uint8_t> league = s.file("LEAGUE");
        team = le16_at(league, static_cast<size_t>(team_place_offset(0, 0, 0, 0)));
        neighbour = le16_at(league, static_cast<size_t>(team_place_offset(0, 0, 0, 1)));
        copy = le16_at(league, static_cast<size_t>(team_place_offset(1, 0, 0, 0)));
        const std::vector<uint8_t> teams = s.file("TEAMS");
        const auto name_of = [&](int tslot) {
            TeamRecord record;
            std::copy_n(teams.begin() + static_cast<ptrdiff_t>(team_record_at(tslot)),
                        team_record_size, record.bytes.begin());
            return std::string(record.city()) + " " + std::string(record.nickname());
        };
        copy_name = name_of(copy);
        neighbour_name = name_of(neighbour);
        // Players who come first of their last name in SRT_ALP, so that F finds them.
        const std::vector<uint8_t> players = s.file("PLAYERS");
        const std::vector<uint8_t> alphabetical = s.file("SRT_ALP");
        std::map<std::string, int> first_of;
        for (size_t k = 0; k + 2 <= alphabetical.size(); k += 2) {
            const int pindex = le16_at(alphabetical, k);
            first_of.emplace(last_name(players, 80 * static_cast<size_t>(pindex - 1)), pindex);
        }
        const auto unique_on = [&](int tslot, int& place) {
            for (place = 1; place <= 44; ++place) {
                const int pindex = le16_at(teams, team_record_at(tslot) + 424 + 2 * place);
                if (pindex != 0 &&
                    first_of[last_name(players, 80 * static_cast<size_t>(pindex - 1))] == pindex)
                    return pindex;
            }
            return 0;
        };
        int place = 0;
        released = unique_on(team, place);
        neighbours = unique_on(neighbour, neighbour_place);
        EXPECT_NE(released, 0);
        EXPECT_NE(neighbours, 0);
        reset_selection();
        push(s, pick_first_team());
        const std::string number = std::to_string(place);
        s.keys({"r", number.c_str(), Enter, Esc, " "});  // the caution of a vacant slot
        EXPECT_EQ(s.run([] { draft_players(); }).outcome, Outcome::returned);
    }
    static std::string last_name(const std::vector<uint8_t>& players, size_t r) {
        return std::string(reinterpret_cast<const char*>(&players.at(r + 1)),
                           std::min<size_t>(players.at(r), 14));
    }
    std::string last(const Session& s, int pindex) const {
        return last_name(s.file("PLAYERS"), 80 * static_cast<size_t>(pindex - 1));
    }
    // The picker starts at league 1's first team again.
    static void reset_selection() {
        league_state.current_league = league_state.current_conference = 0;
        league_state.current_division = league_state.current_place = 0;
    }
    // Players on no roster of the teams of the leagues (1-based) given, the team itself aside.
    int free_agents(const Session& s, std::initializer_list<int> leagues) const {
        const std::vector<uint8_t> league = s.file("LEAGUE");
        const std::vector<uint8_t> teams = s.file("TEAMS");
        std::set<int> held;
        for (const int l : leagues)
            for (int c = 0; c < 2; ++c)
                for (int d = 0; d < 4; ++d)
                    for (int p = 0; p < 8; ++p) {
                        const int tslot =
                            le16_at(league, static_cast<size_t>(team_place_offset(l - 1, c, d, p)));
                        if (tslot == 0) continue;
                        for (size_t k = 1; k <= 44; ++k)
                            if (const int pindex =
                                    le16_at(teams, team_record_at(tslot) + 424 + 2 * k))
                                held.insert(pindex);
                    }
        return static_cast<int>(s.file("PLAYERS").size() / 80 - held.size());
    }
};

// The line the pool cursor is on.
int cursor_row(const Session& s) {
    for (int row = 5; row <= 23; ++row)
        if (s.colours(row, 2, 13, 15, 6)) return row;
    return 0;
}

TEST(LeagueDraft, FreeAgencyCountsTheTeamsLeagueAndLSwitchesToEveryLeague) {
    struct Case {
        const char* what;
        bool all_leagues;  // L pressed
        char mark;         // the released player's
        const char* scope;
        const char* card;  // the start of the card's row
    };
    const Case cases[] = {
        {"this league", false, ' ', " THIS LEAGUE ", "Free agent"},
        {"all leagues", true, '*', " ALL LEAGUES ", "On: "},
    };
    for (const Case& c : cases) {
        Session s;
        CopiedDemo demo(s);
        const std::string find = demo.last(s, demo.released);
        CopiedDemo::reset_selection();
        push(s, pick_first_team());
        if (c.all_leagues) s.keys({"l"});
        s.keys({"o", "f", find.c_str(), Enter});
        ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended) << c.what;
        ASSERT_EQ(index_entry(pool_list_state.pool_cursor), demo.released) << c.what;
        const int row = cursor_row(s);
        ASSERT_NE(row, 0) << c.what << "\n" << s.screen_dump();
        EXPECT_EQ(s.text(row, 15, 1), std::string(1, c.mark)) << c.what << "\n" << s.screen_dump();
        EXPECT_EQ(s.text(24, 3, 13), c.scope) << c.what;
        // The card's row.
        s.keys({"d"});
        ASSERT_EQ(s.run([] { draft_screen(); }).outcome, Outcome::script_ended);
        std::string card = c.card;
        if (c.all_leagues) card += demo.copy_name + " (";
        EXPECT_EQ(s.text(22, 1, card.size()), card) << c.what << "\n" << s.screen_dump();
    }

    // The view: the free agents of league 1 hold the released player; those of every
    // league do not.
    for (const bool all : {false, true}) {
        Session s;
        CopiedDemo demo(s);
        const std::string find = demo.last(s, demo.released);
        CopiedDemo::reset_selection();
        push(s, pick_first_team());
        if (all) s.keys({"l"});
        s.keys({"v", "f", find.c_str(), Enter});
        ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended);
        const int expected = all ? demo.free_agents(s, {1, 2}) : demo.free_agents(s, {1});
        EXPECT_EQ(sort_index_state.index_last, expected) << all;
        EXPECT_EQ(s.text(4, 3, 13), " FREE AGENTS ");
        EXPECT_EQ(index_entry(pool_list_state.pool_cursor) == demo.released, !all);
        // L in the view switches it on the spot.
        s.keys({"l"});
        ASSERT_EQ(s.run([] { draft_screen(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(sort_index_state.index_last,
                  all ? demo.free_agents(s, {1}) : demo.free_agents(s, {1, 2}));
        EXPECT_EQ(s.text(24, 3, 13), all ? " THIS LEAGUE " : " ALL LEAGUES ");
    }
}

TEST(LeagueDraft, AddingAPlayerOfAnotherTeamOfTheLeagueAsksFirst) {
    struct Case {
        const char* what;
        bool neighbours_player;               // else the released one, on a team of league 2 only
        std::initializer_list<KeyItem> keys;  // after A
        bool asked, added;
    };
    const Case cases[] = {
        {"Y adds him", true, {"y"}, true, true},
        {"N does not", true, {"n"}, true, false},
        {"a player of another league is added at once", false, {}, false, true},
    };
    for (const Case& c : cases) {
        for (const bool answered : {false, true}) {
            Session s;
            CopiedDemo demo(s);
            const int pindex = c.neighbours_player ? demo.neighbours : demo.released;
            CopiedDemo::reset_selection();
            push(s, pick_first_team());
            const std::string find = demo.last(s, pindex);
            s.keys({"o", "f", find.c_str(), Enter, "a"});
            if (!answered) {
                ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended);
                ASSERT_EQ(index_entry(pool_list_state.pool_cursor), pindex) << c.what;
                const std::vector<uint8_t> players = s.file("PLAYERS");
                const std::string name =
                    find + " " + static_cast<char>(players.at(80 * size_t(pindex - 1) + 16));
                EXPECT_EQ(s.find(" " + name + " is on ").first != 0, c.asked) << c.what << "\n"
                                                                              << s.screen_dump();
                if (!c.asked) continue;
                EXPECT_NE(s.find(" " + name + " is on " + demo.neighbour_name + " (place " +
                                 std::to_string(demo.neighbour_place) + ") in this")
                              .first,
                          0)
                    << s.screen_dump();
                EXPECT_NE(s.find("league. Add him here too? Y/N").first, 0) << s.screen_dump();
                continue;
            }
            s.keys(c.keys);
            s.keys({Esc});
            ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::returned) << c.what;
            const std::vector<int> roster = saved_roster(s, demo.team);
            EXPECT_EQ(std::count(roster.begin(), roster.end(), pindex), c.added ? 1 : 0) << c.what;
        }
    }
    // Until the marks or the view are on, A adds as it always has.
    Session s;
    CopiedDemo demo(s);
    CopiedDemo::reset_selection();
    push(s, pick_first_team());
    const std::string find = demo.last(s, demo.neighbours);
    s.keys({"f", find.c_str(), Enter, "a", Esc});
    ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::returned) << s.screen_dump();
    const std::vector<int> roster = saved_roster(s, demo.team);
    EXPECT_EQ(std::count(roster.begin(), roster.end(), demo.neighbours), 1);
}

// BAKER (Boise's place 2) moves to Houston, Y answering the question; the picker starts at
// Boise's own place, and a refused move asks nothing.
const std::initializer_list<KeyItem> move_baker = {"m", "2", Enter, Enter, Enter, Down, Enter, "y"};
const std::initializer_list<KeyItem> pick_houston = {"m", "2", Enter, Enter, Enter, Down, Enter};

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
    ASSERT_EQ(open_draft(t, {"m", "2", Enter, Enter, Enter, Down, Enter, "y", " ", "o"}).outcome,
              Outcome::script_ended);
    EXPECT_EQ(t.text(3, 20, 15), " 1 ADAMS H     ");
    EXPECT_EQ(t.text(4, 20, 15), " 2 CLARK C     ");
    EXPECT_EQ(t.text(5, 20, 15), " 3             ");
    EXPECT_EQ(marks(t, 3), "+**");
    Session u;
    LeagueDisk u_disk(u);
    ASSERT_EQ(open_draft(u, {"m", "2", Enter, Enter, Enter, Down, Enter, "y", " ", Esc}).outcome,
              Outcome::script_ended);
    EXPECT_NE(u.find("CAUTION: some UNITS now have VACANT spots").first, 0) << u.screen_dump();
}

// M asks before it writes, and its picker starts at the current team's own place each time,
// not where the last choice left it.
TEST(LeagueDraft, AMoveAsksFirstAndItsPickerStartsAtTheTeam) {
    Session s;
    LeagueDisk disk(s);
    const std::vector<uint8_t> before = s.file("TEAMS");
    ASSERT_EQ(open_draft(s, pick_houston).outcome, Outcome::script_ended);
    EXPECT_NE(s.find(" Move BAKER V from Boise Bats to Houston Rockets? Y/N ").first, 0)
        << s.screen_dump();
    EXPECT_EQ(s.text(3, 20, 15), " 1 ADAMS H     ");  // over the draft screen
    EXPECT_EQ(s.file("TEAMS"), before);

    Session n;
    LeagueDisk n_disk(n);
    ASSERT_EQ(open_draft(n, {"m", "2", Enter, Enter, Enter, Down, Enter, "n", "o"}).outcome,
              Outcome::script_ended);
    EXPECT_EQ(n.file("TEAMS"), before);
    EXPECT_EQ(n.find(" moved").first, 0);
    EXPECT_EQ(marks(n, 3), "++*") << n.screen_dump();

    // Two moves to Houston, each choosing it with Down from Boise.
    Session t;
    LeagueDisk t_disk(t);
    ASSERT_EQ(open_draft(t, {"m", "1", Enter, Enter, Enter, Down, Enter, "y", " ", "m", "1", Enter,
                             Enter, Enter, Down, Enter, "y", " "})
                  .outcome,
              Outcome::script_ended);
    EXPECT_EQ(saved_roster(t, t_disk.boise), (std::vector<int>{5}));
    EXPECT_EQ(saved_roster(t, t_disk.houston), (std::vector<int>{2, 4, 27, 8, 1}));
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
        {"a team that has him", {27, 8, 4}, pick_houston, " Houston Rockets already has BAKER V "},
        {"a full team", full_roster, pick_houston,
         " Houston Rockets is full: no place for BAKER V "},
    };
    for (const Case& c : cases) {
        Session s;
        LeagueDisk disk(s, {2, 4, 5}, c.houston);
        const std::vector<uint8_t> before = s.file("TEAMS");
        ASSERT_EQ(open_draft(s, c.keys).outcome, Outcome::script_ended) << c.what;
        EXPECT_NE(s.find(c.message).first, 0) << c.what << "\n" << s.screen_dump();
        EXPECT_EQ(s.file("TEAMS"), before) << c.what;
    }
    // A team whose record TEAMS does not hold, or holds with another team's tslot byte (it
    // would be saved over that team).
    for (const bool cut : {true, false}) {
        Session s;
        LeagueDisk disk(s);
        const std::vector<uint8_t> teams = damage_houston_record(s, disk, cut);
        ASSERT_EQ(open_draft(s, pick_houston).outcome, Outcome::script_ended);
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
        writes = write_points([&] { open_draft(s, move_baker); }, true);
        after = s.file("TEAMS");
    }
    ASSERT_GE(writes, 2);  // the journal's, then the two teams
    ASSERT_NE(before, after);
    for (int k = 1; k <= writes; ++k) {
        Session s;
        LeagueDisk disk(s);
        ASSERT_TRUE(killed_at(
            k, [&] { open_draft(s, move_baker); }, true))
            << "write " << k;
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
