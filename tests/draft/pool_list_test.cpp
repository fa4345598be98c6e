/*
 * Drives the draft screen's player list with scripted keys and checks where the cursor and the top
 * line end up. Most tests build a disk, replace a sort index file where they need a special list,
 * run draft_players through open_draft, and then read the global list state together with the
 * screen. The order matters: the index must be written before the run, and the state read after it
 * belongs to the latest run. Only the line layout test skips the keys, loading the pool and asking
 * for the text directly.
 */
#include "draft/pool_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

// The keys that pick the first team go in ahead of the test's own, so the first key in a list is
// the first one the draft screen receives.
RunResult open_draft(Session& s, const std::vector<Keystroke>& keys) {
    push(s, pick_first_team());
    push(s, keys);
    return s.run([] { draft_players(); });
}
RunResult open_draft(Session& s, std::initializer_list<KeyItem> keys) {
    return open_draft(s, key_script(keys));
}

std::vector<Keystroke> times(int n, Keystroke k) {
    return std::vector<Keystroke>(static_cast<size_t>(n), k);
}
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rows of the list that are highlighted.
std::vector<int> highlighted_rows(const Session& s) {
    // The list covers screen rows 5 to 23, 19 lines. Column 2 stands for the whole line, and all
    // rows are collected so that a highlight left behind on an old row shows up as a second entry.
    std::vector<int> rows;
    for (int r = 5; r <= 23; ++r)
        if (s.fg(r, 2) == 15 && s.bg(r, 2) == 6) rows.push_back(r);
    return rows;
}

TEST(PoolList, LinesShowNameColumnsGradeAndVRatings) {
    Session s;
    std::vector<TestPlayer> players = {
        {.last = "SMITH",
         .first = "JOHN",
         .positions = {{5, 7}, {3, 2}},
         .grade = 1,
         .v_p = 3,
         .v_r = 2},
        {.last = "JONES", .first = "AL", .positions = {{1, 4}}, .grade = 10},
        {.last = "KING", .first = "BO", .positions = {{13, 5}}, .v_p = 3},
        {.last = "ABCDEFGHIJKL", .first = "JIM", .positions = {{6, 1}}, .v_r = 4},
        {.last = "ABCDEFGHIJKLMN", .first = "JIM", .positions = {{7, 1}}},
        {.last = "KICKER",
         .first = "KAI",
         .positions = {{4, 1}},
         .specialties = {{1, 0}, {4, 0}},
         .grade = 2},
        {.last = "BACK", .first = "BEN", .positions = {{3, 2}, {5, 7}, {1, 4}}, .grade = 3},
        {.last = "TWICE", .first = "TOM", .positions = {{5, 6}, {5, 3}, {1, 4}}},
    };
    write_players(s, players);
    ASSERT_EQ(s.run([] { load_pool(); }).outcome, Outcome::returned);
    struct Case {
        int pindex, sort_type;
        const char* line;
    };
    // Name and initial share 13 columns: a 12-letter name leaves no room for the initial, and a
    // 14-letter one loses its last letter. Sorting by position 5 moves QB7 to the front for BACK,
    // and for TWICE it shows QB6 while the second entry for the same position is dropped.
    const Case cases[] = {
        {1, 44, "SMITH J       QB7 HB2         A   3/2"},
        {2, 44, "JONES A       WR4             A*A    "},
        {3, 44, "KING B        CB5                 3/ "},
        {4, 44, "ABCDEFGHIJKL   T1                  /4"},
        {5, 44, "ABCDEFGHIJKLM  G1                    "},
        // Specialty indexes show the specialties and no grade.
        {6, 21, "KICKER K      KO  PA                 "},
        {6, 44, "KICKER K      FB1             B      "},
        // A position index shows the sorted position first.
        {7, 5, "BACK B        QB7 HB2 WR4     C      "},
        {7, 3, "BACK B        HB2 QB7 WR4     C      "},
        {7, 44, "BACK B        HB2 QB7 WR4     C      "},
        {8, 5, "TWICE T       QB6 WR4                "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool_line_text(c.pindex, c.sort_type), c.line)
            << "pindex " << c.pindex << " sort " << c.sort_type;
}

TEST(PoolList, MovesKeepTheCursorWithinTheListAndTheIndex) {
    // Sixty entries: the pool twice over.
    std::vector<int> sixty = alphabetical_pindexes();
    sixty.insert(sixty.end(), sixty.begin(), sixty.end());
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        int top, cursor;
    };
    // With 19 lines and 60 entries the last possible top is 60 - 19 + 1 = 42. A full page moves
    // top and cursor by 18, so PgDn goes from 1 and 10 to 19 and 28. A page that would run past
    // either end stops at the end's top and puts the cursor on the eleventh line, as Home and End
    // do: 42 + 10 = 52, or 1 + 10 = 11.
    const Case cases[] = {
        {"start on the tenth line", {}, 1, 10},
        {"Up stops on the first entry", times(12, Up), 1, 1},
        {"Down to line 19", times(9, Down), 1, 19},
        {"Down on line 19 scrolls", times(11, Down), 3, 21},
        {"Down stops at the last entry", times(60, Down), 42, 60},
        {"End", {End}, 42, 52},
        {"Home after End", {End, Home}, 1, 11},
        {"Up on line 1 scrolls back", times(15, Down) + times(19, Up), 6, 6},
        {"PgDn", {PgDn}, 19, 28},
        {"PgDn near the end", {PgDn, PgDn, PgDn}, 42, 52},
        {"PgDn at the end", {End, PgDn}, 42, 52},
        {"PgUp", {End, PgUp}, 24, 34},
        {"PgUp near the start", {End, PgUp, PgUp, PgUp}, 1, 11},
        {"PgUp at the start", {PgUp}, 1, 11},
    };
    for (const Case& c : cases) {
        Session s;
        DraftDisk disk(s);
        s.write_file("SRT_ALP", index_bytes(sixty));
        open_draft(s, c.keys);
        EXPECT_EQ(pool_list_state.pool_top, c.top) << c.what;
        EXPECT_EQ(pool_list_state.pool_cursor, c.cursor) << c.what;
        // Any of these keys expands the list, even one that cannot move the top.
        if (!c.keys.empty()) {
            EXPECT_TRUE(pool_list_state.pool_expanded) << c.what;
        }
        EXPECT_EQ(highlighted_rows(s), std::vector<int>{c.cursor - c.top + 5}) << c.what;
    }
}

TEST(PoolList, TheListShowsTheIndexFromPoolTop) {
    Session s;
    DraftDisk disk(s);
    // One Down takes the cursor from the tenth entry to the eleventh, which is row 15, and expands
    // the list without scrolling it.
    open_draft(s, {Down});
    // Expanded: the whole line, framed from column 1 to 40.
    EXPECT_EQ(s.text(5, 2, 13), "ADAMS H      ");
    EXPECT_EQ(s.text(23, 2, 13), "OWENS N      ");
    EXPECT_TRUE(s.colours(15, 2, 37, 15, 6)) << "the eleventh line is the cursor";
    EXPECT_TRUE(s.colours(14, 2, 37, 14, 0));
    EXPECT_EQ(s.text(4, 1, 1), "\xC9");
    EXPECT_EQ(s.text(4, 40, 1), "\xBB");
}

TEST(PoolList, ShortIndexesAndEntriesThatNameNoPlayer) {
    Session s;
    DraftDisk disk(s);
    // Entry 3 names no player, entry 4 a player past the pool.
    s.write_file("SRT_ALP", index_bytes({2, 4, 0, 99, 5}));
    // The usual start on the tenth entry is cut back to the fifth and last, so Down has nowhere to
    // go. Entries 0 and 99 still take up a line each, drawn blank, which puts CLARK on row 9.
    open_draft(s, {Down});
    EXPECT_EQ(pool_list_state.pool_cursor, 5) << "the start stays within the index";
    EXPECT_EQ(s.text(5, 2, 13), "ADAMS H      ");
    EXPECT_EQ(s.text(9, 2, 13), "CLARK C      ");
    for (int row : {7, 8, 10, 23}) EXPECT_EQ(s.text(row, 2, 37), std::string(37, ' ')) << row;

    for (const std::vector<Keystroke>& keys :
         std::vector<std::vector<Keystroke>>{{End}, {Home}, {PgDn}, {PgUp}, {Down, Down}}) {
        Session t;
        DraftDisk d(t);
        t.write_file("SRT_ALP", index_bytes({2, 4, 0, 99, 5}));
        open_draft(t, keys);
        EXPECT_EQ(pool_list_state.pool_top, 1);
        EXPECT_EQ(pool_list_state.pool_cursor, 5);
    }

    // A on an entry that names no player adds nothing; on a player it adds him.
    Session u;
    DraftDisk d(u);
    u.write_file("SRT_ALP", index_bytes({2, 4, 0, 99, 5}));
    // Starting from entry 5, the three Ups reach 99, 0 and then player 4, so only the last A finds
    // someone to add.
    open_draft(u, {Up, "A", Up, "A", Up, "A"});
    EXPECT_EQ(current_team().roster_count(), 1);
    EXPECT_EQ(current_team().roster_player(1), 4);
}

TEST(PoolList, AnEmptyIndexShowsAnEmptyList) {
    Session s;
    DraftDisk disk(s);
    s.write_file("SRT_ALP", {});
    // Each movement key and A must cope with a list that has no entry to stand on; the last Down
    // comes after A to show the screen still takes keys.
    open_draft(s, {Down, End, Home, PgDn, PgUp, Up, "A", Down});
    EXPECT_TRUE(highlighted_rows(s).empty());
    EXPECT_EQ(current_team().roster_count(), 0);
    for (int row = 5; row <= 23; ++row) EXPECT_EQ(s.text(row, 2, 37), std::string(37, ' '));
}

TEST(PoolList, FindInTheAlphabeticalIndex) {
    struct Case {
        const char* typed;
        int cursor, top;
    };
    // The pool has 30 names, so 12 is the furthest top (30 - 19 + 1) and the later matches all
    // share it. A search that finds nothing leaves the starting values, cursor 10 and top 1.
    const Case cases[] = {
        {"SMITH", 24, 12},  // a full name: its first occurrence
        {"SMI", 24, 12},    // the first name after the letters
        {"CL", 5, 1},
        {"WAZ", 30, 12},  // past every W: the next initial
        {"YZ", 30, 12},   // past every Y and no later initial: the last Y
        {"ZZZ", 10, 1},   // no name with that initial or after it: nothing moves
        // Typed without regard to case: names are kept in capitals.
        {"smith", 24, 12},
        {"Smi", 24, 12},
        {"waz", 30, 12},
        {"zzz", 10, 1},
    };
    for (const Case& c : cases) {
        Session s;
        DraftDisk disk(s);
        open_draft(s, {"F", c.typed, Enter});
        EXPECT_EQ(pool_list_state.pool_cursor, c.cursor) << c.typed;
        EXPECT_EQ(pool_list_state.pool_top, c.top) << c.typed;
    }
}

TEST(PoolList, FindWindowAndTyping) {
    Session s;
    DraftDisk disk(s);
    open_draft(s, {"F", "SMX", Backspace, Down, "I"});
    EXPECT_EQ(s.text(13, 25, 28), "FIND - Player Last Name: SMI");
    EXPECT_TRUE(s.colours(13, 25, 25, 15, 4));
    EXPECT_EQ(s.text(10, 20, 1), "\xC9");

    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        int cursor;
    };
    // Typing stops at 14 characters, so the search runs on WASHINGTONSMIT and XYZ is lost. Esc
    // drops the search even with a full name typed, leaving the cursor on its starting entry.
    const Case cases[] = {
        {"Backspace and an extended key", key_script({"SMX", Backspace, Down, "ITH", Enter}), 24},
        {"at most 14 characters", key_script({"WASHINGTONSMITXYZ", Enter}), 29},
        {"Esc", key_script({"SMITH", Esc}), 10},
    };
    for (const Case& c : cases) {
        Session t;
        DraftDisk d(t);
        open_draft(t, std::vector<Keystroke>{char_key('F')} + c.keys);
        EXPECT_EQ(pool_list_state.pool_cursor, c.cursor) << c.what;
    }
}

TEST(PoolList, FindInAPositionIndexMovesOnlyToAnExactName) {
    // This index is not in name order, and the beginning of a name does not count: KI leaves the
    // cursor on entry 3, though KING is in the list. In the alphabetical index SMI was enough to
    // reach SMITH.
    struct Case {
        const char* typed;
        int cursor;
    };
    // SRT_QB lists KING (11), CLARK (5) and VAUGHN (20); the list starts on its last entry.
    for (const Case& c : {Case{"KING", 1}, Case{"king", 1}, Case{"KI", 3}, Case{"ADAMS", 3}}) {
        Session s;
        DraftDisk disk(s);
        s.write_file("SRT_QB", index_bytes({11, 5, 20}));
        open_draft(s, {"S", "E", "F", c.typed, Enter});
        EXPECT_EQ(sort_index_state.sort_type, 5);
        EXPECT_EQ(pool_list_state.pool_cursor, c.cursor) << c.typed;
    }
}

TEST(PoolList, SortMenu) {
    Session s;
    DraftDisk disk(s);
    open_draft(s, {"S"});
    EXPECT_EQ(s.text(7, 33, 20), "Select New Sort Type");
    EXPECT_TRUE(s.colours(7, 33, 20, 15, 5));
    EXPECT_EQ(s.fg(7, 15), 13);
    EXPECT_EQ(s.text(9, 20, 18), "A)  Wide Receivers");
    EXPECT_EQ(s.text(18, 20, 21), "J)  Defensive Tackles");
    EXPECT_EQ(s.text(9, 45, 23), "K)  Outside Linebackers");
    EXPECT_EQ(s.text(14, 45, 17), "P)  Place Kickers");
    EXPECT_EQ(s.text(18, 45, 22), "T)  Alphabetical Order");
    EXPECT_TRUE(s.colours(9, 20, 18, 15, 0));

    // Down is the letter P's scan code: it must not choose Place Kickers.
    Session t;
    DraftDisk d(t);
    t.write_file("SRT_TA", index_bytes({9, 3}));
    // Down, Esc and 1 all leave the choice open, so the lower-case r that follows still picks an
    // order and loads SRT_TA. That index has two entries, which pulls the cursor back from 10 to
    // 2.
    open_draft(t, {"S", Down, Esc, "1", "r"});
    EXPECT_EQ(sort_index_state.sort_type, 26);
    EXPECT_EQ(sort_index_state.index_last, 2);
    EXPECT_EQ(pool_list_state.pool_cursor, 2);
    EXPECT_EQ(t.text(5, 2, 6), "HALL E");
    EXPECT_EQ(t.text(6, 2, 7), "YOUNG O");
}

}  // namespace
}  // namespace td::test
