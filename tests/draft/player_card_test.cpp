/*
 * Drives the draft screen by scripted keys and checks the player card it opens: its two pages, the
 * keys that switch or leave them, and the card asked for by roster place. Each test builds a small
 * disk, lets a script run out while a screen still waits for a key, and reads the cells left
 * behind. Several tests then run the draft screen again on the same session and compare whole
 * screen dumps, so the draft must be opened and dumped before the keys under test are sent. The
 * last tests damage the index, name lengths, counts or roster and check what is still shown.
 */
#include "draft/player_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draft/draft_screen.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// The player under the pool cursor when the draft screen opens: GREEN, the tenth name.
constexpr int cursor_pindex = 8;
// The tests tell the pages apart by this key line in row 25. The trailing blank counts: the string
// is 53 characters long, and the ratings test checks text and colour over all 53 cells.
const char* const ratings_keys = "[T]oggle to show player stats  [ESC] to draft screen ";
const char* const stats_keys = "[T]oggle to show player ratings  [ESC] to draft screen";
// Just a piece from the start of the draft screen's key line, enough to show that the card is
// gone.
const char* const draft_keys = " [A]dd ";

// Three RPKCOL records: record 1 holds 1..36, record 2 holds -9..26, record 3 98..63.
std::vector<uint8_t> rpkcol_bytes() {
    // One signed byte per value, 36 to a record, so the file is 108 bytes. Record 2 starts with
    // -9, stored as 247, to show that the card reads the bytes as signed. The three ranges start
    // differently, so a row filled from the wrong record fails.
    std::vector<uint8_t> b;
    for (int r = 1; r <= 3; ++r)
        for (int i = 1; i <= 36; ++i)
            b.push_back(static_cast<uint8_t>(r == 1 ? i : r == 2 ? i - 10 : 99 - i));
    return b;
}

// The disk of the draft tests with RPKCOL and the cursor's player as the card shows him.
struct CardDisk {
    DraftDisk disk;
    // The default roster puts ADAMS, BAKER and CLARK on places 1 to 3 and leaves place 4 empty,
    // which the exam test relies on.
    explicit CardDisk(Session& s, const std::vector<int>& roster = {2, 4, 5}) : disk(s, roster) {
        TestPlayer& p = player(cursor_pindex);
        p.number = 42;
        p.positions = {{5, 7}, {7, 3}};
        p.specialties = {{7, 2}, {1, 0}};
        p.grade = 10;
        p.v_p = 3;
        p.v_r = 0;
        p.injury = -2;
        // Record numbers for RUN, PASS and KICK in that order, counted from 1. They are
        // deliberately not 1, 2, 3: RUN must show record 2, from -9, and PASS record 1, from 1.
        p.rpkcol = {2, 1, 3};
        // A reference of 0 shows no values, so players left with three zeros get record 1 for each
        // row. GREEN, set above, keeps his own three.
        for (TestPlayer& other : disk.players)
            if (other.rpkcol == std::array<int, 3>{0, 0, 0}) other.rpkcol = {1, 1, 1};
        write(s);
        s.write_file("RPKCOL", rpkcol_bytes());
    }
    TestPlayer& player(int pindex) { return disk.players.at(static_cast<size_t>(pindex - 1)); }
    // A change to a player made after construction reaches PLAYERS only through this call, so a
    // test must make it before opening the draft.
    void write(const Session& s) const { write_players(s, disk.players); }
};

RunResult open_draft(Session& s, std::initializer_list<KeyItem> keys) {
    // The team picker comes before the draft screen, so its keys have to be queued ahead of the
    // test's own.
    push(s, pick_first_team());
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
}

std::string row_from(const Session& s, int row, int column) {
    // Columns count from 1 to 80, so 81 - column takes the rest of the row: 27 cells from column
    // 54.
    return s.text(row, column, 81 - column);
}
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(PlayerCard, RatingsPageShowsTheCursorsPlayer) {
    Session s;
    CardDisk card(s);
    ASSERT_EQ(open_draft(s, {"D"}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(3, 38, 3), "42 ") << s.screen_dump();
    EXPECT_TRUE(s.colours(3, 38, 2, 15, 0));
    // The name has 10 characters and starts at column 40 - 5 = 35. The text is read from 34 to
    // take in the blank on either side, and the colour check below shows that the left blank is
    // outside the coloured strip.
    EXPECT_EQ(s.text(4, 34, 12), " XOHN GREEN ") << "centred at 40 - 10 / 2";
    EXPECT_TRUE(s.colours(4, 35, 10, 15, 1));
    EXPECT_TRUE(s.colours(4, 34, 1, 15, 0));

    const struct {
        int row, column;
        const char* text;
    } labels[] = {{7, 1, "POSITIONS:"},
                  {7, 40, "SPECIALTIES:"},
                  {9, 1, "RECEIVING:"},
                  {9, 40, "V-RATINGS (P/R):"},
                  {11, 1, "INJURY:"}};
    for (const auto& l : labels) {
        const int n = static_cast<int>(std::string(l.text).size());
        EXPECT_EQ(s.text(l.row, l.column, n), l.text);
        EXPECT_TRUE(s.colours(l.row, l.column, n, 10, 0)) << l.text;
    }
    // Each position is a two-character name, right-aligned, with its value behind it: code 5 with
    // 7 gives QB7, code 7 with 3 gives G3 after a blank.
    EXPECT_EQ(trimmed(s.text(7, 15, 25)), "QB7  G3");
    EXPECT_TRUE(s.colours(7, 15, 8, 14, 0));
    // The 7 characters and 20 blanks fill the 27 cells to the screen's edge, so leftovers to the
    // right would fail.
    EXPECT_EQ(row_from(s, 7, 54), "TB-K KO" + std::string(20, ' '));
    EXPECT_TRUE(s.colours(7, 54, 8, 14, 0));
    EXPECT_EQ(s.text(9, 15, 4), "A*A ");
    EXPECT_EQ(row_from(s, 9, 60), "3/0" + std::string(18, ' '));
    EXPECT_TRUE(s.colours(9, 60, 3, 14, 0));
    EXPECT_EQ(s.text(11, 15, 3), "-2 ");

    EXPECT_EQ(s.text(13, 1, 5), "RUN :");
    EXPECT_EQ(s.text(16, 1, 5), "PASS:");
    EXPECT_EQ(s.text(19, 1, 5), "KICK:");
    for (int row : {13, 16, 19}) EXPECT_TRUE(s.colours(row, 1, 5, 15, 5)) << row;
    // Each value takes three cells, two for the right-aligned number and a blank, so 54 cells hold
    // 18 values and a record of 36 fills two rows. KICK's second row therefore starts with its
    // 19th value, 99 - 19 = 80.
    EXPECT_EQ(s.text(13, 10, 54), "-9 -8 -7 -6 -5 -4 -3 -2 -1  0  1  2  3  4  5  6  7  8 ");
    EXPECT_EQ(s.text(14, 10, 54), " 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 ");
    EXPECT_EQ(s.text(16, 10, 54), " 1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 ");
    EXPECT_EQ(s.text(20, 10, 54), "80 79 78 77 76 75 74 73 72 71 70 69 68 67 66 65 64 63 ");
    for (int row : {13, 14, 16, 17, 19, 20}) EXPECT_TRUE(s.colours(row, 10, 54, 12, 0)) << row;
    EXPECT_EQ(s.text(13, 6, 4), "    ");

    EXPECT_EQ(trimmed(s.row_text(25)), trimmed(ratings_keys));
    EXPECT_EQ(s.text(25, 1, 53), ratings_keys);
    EXPECT_TRUE(s.colours(25, 1, 53, 15, 1));
    EXPECT_EQ(trimmed(s.row_text(2)), "") << "the card fills the screen";
    EXPECT_TRUE(s.colours(2, 1, 80, 15, 0));
}

// Each entry is a code and a value, shown in stored order with a blank behind it. From code 6 up a
// value of 1 adds -P and 2 adds -K, while 0 and 3 add nothing: {11, 1} gives OC-P and {9, 3} gives
// OA.
TEST(PlayerCard, Specialties) {
    struct Case {
        std::vector<std::pair<int, int>> specialties;
        std::string shown;
    };
    const Case cases[] = {
        {{}, ""},
        {{{7, 2}}, "TB-K "},
        {{{2, 2}, {4, 1}}, "KA PA "},  // the value of codes 1..5 is not shown
        {{{11, 1}, {6, 0}, {9, 3}, {8, 2}}, "OC-P TA OA TC-K "},
        // The first code of the table, and the first of the returners' with each value.
        {{{1, 2}, {6, 1}, {6, 2}}, "KO TA-P TA-K "},
    };
    for (const Case& c : cases) {
        Session s;
        CardDisk card(s);
        card.player(cursor_pindex).specialties = c.specialties;
        card.write(s);
        open_draft(s, {"D"});
        EXPECT_EQ(row_from(s, 7, 54), c.shown + std::string(27 - c.shown.size(), ' ')) << c.shown;
    }
}

TEST(PlayerCard, RowsWithoutAnRpkcolRecordKeepTheirLabelsAndShowNoValues) {
    Session s;
    CardDisk card(s);
    // HALL, the name after GREEN: no RUN record, PASS past the end, KICK the last one.
    card.player(9).rpkcol = {0, 4, 3};
    card.write(s);
    std::vector<uint8_t> rpkcol = rpkcol_bytes();
    // The file is now 108 + 20 = 128 bytes, and record 4 would need 144. Were the partial record
    // used, fives would appear in the PASS rows.
    rpkcol.resize(rpkcol.size() + 20, 5);  // a fourth record the file does not hold whole
    s.write_file("RPKCOL", rpkcol);
    // GREEN's rows first, so that nothing of his can stay behind on HALL's card.
    ASSERT_EQ(open_draft(s, {"D", Esc, Down, "D"}).outcome, Outcome::script_ended);
    EXPECT_EQ(s.text(4, 36, 9), "EOHN HALL") << s.screen_dump();
    for (int row : {13, 14, 16, 17}) EXPECT_EQ(trimmed(row_from(s, row, 6)), "") << row;
    EXPECT_EQ(s.text(13, 1, 5), "RUN :");
    EXPECT_EQ(s.text(16, 1, 5), "PASS:");
    EXPECT_EQ(s.text(19, 10, 6), "98 97 ");
}

// T toggles in either case and Esc leaves from both pages. Other keys must change nothing,
// including D, which opened the card.
TEST(PlayerCard, PageKeys) {
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        const char* page;  // the key line of the page on show
    };
    const Case cases[] = {
        {"D", key_script({"D"}), ratings_keys},
        {"T", key_script({"D", "T"}), stats_keys},
        {"t", key_script({"D", "t"}), stats_keys},
        {"other keys", key_script({"D", "x", "D", Enter, Space, Down, F(1)}), ratings_keys},
        // Shift+F1 has the scan code of 'T': the whole key is dropped.
        {"an extended key", key_script({"D", extended_key(0x54)}), ratings_keys},
        {"other keys on the stats page", key_script({"D", "T", "a", Up, "9"}), stats_keys},
        {"T on the stats page", key_script({"D", "T", "T"}), ratings_keys},
        {"t on the stats page", key_script({"D", "t", "t"}), ratings_keys},
        {"round again", key_script({"D", "T", "t", "T"}), stats_keys},
        {"Esc on ratings", key_script({"D", Esc}), draft_keys},
        {"Esc on stats", key_script({"D", "T", Esc}), draft_keys},
    };
    for (const Case& c : cases) {
        Session s;
        CardDisk card(s);
        push(s, pick_first_team());
        push(s, c.keys);
        ASSERT_EQ(s.run([] { draft_players(); }).outcome, Outcome::script_ended) << c.what;
        // The length comes from the expected string, so the draft's short piece is compared as a
        // prefix of row 25.
        EXPECT_EQ(s.text(25, 1, static_cast<int>(std::string(c.page).size())), c.page)
            << c.what << "\n"
            << s.screen_dump();
    }
}

TEST(PlayerCard, LeavingTheCardLeavesTheDraftScreenAsItWas) {
    Session s;
    CardDisk card(s);
    open_draft(s, {});
    const std::string before = s.screen_dump();
    // The scripts run one after another in the same session, each starting from the screen the
    // last one left. The third reaches the card through the prompt, so the prompt's box must be
    // cleared away too.
    for (std::initializer_list<KeyItem> keys : {std::initializer_list<KeyItem>{"D", Esc},
                                                {"d", "T", "t", "T", Esc},
                                                {"X", "1", Enter, Esc}}) {
        s.keys(keys);
        ASSERT_EQ(s.run([] { draft_screen(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(s.screen_dump(), before);
    }
}

TEST(PlayerCard, ExamAsksForARosterPlace) {
    Session s;
    CardDisk card(s);
    // No Enter follows the digit, so the script ends with the prompt still open and its box can be
    // read.
    open_draft(s, {"X", "1"});
    EXPECT_EQ(s.text(3, 3, 13), "Show Plyr #: ");
    EXPECT_TRUE(s.colours(3, 3, 13, 15, 4));
    EXPECT_EQ(s.text(3, 16, 1), "1") << "the digits are echoed";
    // These bytes are the double-line frame characters of code page 437: corners at columns 1 and
    // 18 with 16 horizontal lines between them.
    EXPECT_EQ(s.text(1, 1, 18), "\xC9" + std::string(16, '\xCD') + "\xBB");
    EXPECT_EQ(s.text(5, 1, 18), "\xC8" + std::string(16, '\xCD') + "\xBC");
    EXPECT_TRUE(s.colours(1, 1, 18, 15, 4));

    struct Case {
        const char* typed;
        const char* card;  // the name on the card, or nullptr for none
    };
    // 45 is one past the 44 places of a roster, and 0 and an empty input name no place. 003 has no
    // Enter after it, yet is taken as place 3.
    const Case cases[] = {
        {"1\r", "HOHN ADAMS"}, {"003", "COHN CLARK"},  // three digits end the input
        {"0\r", nullptr},      {"\r", nullptr},
        {"45\r", nullptr},     {"4\r", nullptr},  // an empty place
    };
    for (const Case& c : cases) {
        Session t;
        CardDisk other(t);
        open_draft(t, {});
        const std::string before = t.screen_dump();
        t.keys({"X", c.typed});
        ASSERT_EQ(t.run([] { draft_screen(); }).outcome, Outcome::script_ended);
        if (c.card) {
            EXPECT_NE(t.text(4, 30, 20).find(c.card), std::string::npos) << c.typed << "\n"
                                                                         << t.screen_dump();
            EXPECT_EQ(t.text(25, 1, 53), ratings_keys);
        } else {
            // A refused number must leave no trace: neither a card nor the prompt's box.
            EXPECT_EQ(t.screen_dump(), before) << c.typed;
        }
    }
}

TEST(PlayerCard, AnIndexEntryThatNamesNoPlayerShowsNoCard) {
    // Player numbers start at 1, so 0 is below the range and 31 and 40000 are above it. 40000 also
    // exceeds 32767, so it would turn negative if the two-byte entry were read as signed.
    for (int entry : {0, 31, 40000}) {
        Session s;
        CardDisk card(s);
        std::vector<int> index = alphabetical_pindexes();
        index.at(9) = entry;  // the tenth entry, under the cursor
        s.write_file("SRT_ALP", index_bytes(index));
        open_draft(s, {});
        const std::string before = s.screen_dump();
        s.keys({"D"});
        ASSERT_EQ(s.run([] { draft_screen(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(s.screen_dump(), before) << entry;
    }
}

TEST(PlayerCard, NamesAreTakenByTheirLengthsWithinTheirFields) {
    Session s;
    CardDisk card(s);
    std::vector<uint8_t> players = s.file("PLAYERS");
    const size_t green = 80 * (cursor_pindex - 1);
    players[green + 0] = 3;    // GRE of GREEN
    // The first name's length byte is at offset 15 and its characters at 16 to 25. The position
    // count follows at 26, so taking 99 at its word would run into other fields. All ten bytes are
    // filled below to show that the cut comes exactly at the field's end.
    players[green + 15] = 99;  // past the first-name field: all ten bytes at most
    for (size_t i = 0; i < 10; ++i) players[green + 16 + i] = static_cast<uint8_t>('A' + i);
    s.write_file("PLAYERS", players);
    open_draft(s, {"D"});
    EXPECT_EQ(s.text(4, 32, 16), " ABCDEFGHIJ GRE ") << "14 characters from column 40 - 7";
}

TEST(PlayerCard, DamagedCountsAndRosterWordsStayWithinTheRecordAndThePool) {
    Session s;
    // Place 3 names player 50, so the draft screen itself must also open with a roster word that
    // matches nobody.
    CardDisk card(s, {2, 4, 50});
    std::vector<uint8_t> players = s.file("PLAYERS");
    const size_t green = 80 * (cursor_pindex - 1);
    players[green + 26] = 9;    // position count
    players[green + 41] = 200;  // specialty count
    s.write_file("PLAYERS", players);
    open_draft(s, {"D"});
    // The count of 9 is cut to four. The two unused entries have no position name, but their value
    // 0 is still printed, unlike blank specialties, which print nothing.
    EXPECT_EQ(trimmed(s.text(7, 15, 25)), "QB7  G3 0 0") << "four entries at most";
    EXPECT_EQ(trimmed(row_from(s, 7, 54)), "TB-K KO") << "the two blank entries show nothing";

    // Place 3 holds a player number PLAYERS does not hold: no card.
    Session t;
    CardDisk other(t, {2, 4, 50});
    open_draft(t, {});
    const std::string before = t.screen_dump();
    t.keys({"X", "3", Enter});
    ASSERT_EQ(t.run([] { draft_screen(); }).outcome, Outcome::script_ended);
    EXPECT_EQ(t.screen_dump(), before);
}

}  // namespace
}  // namespace td::test
