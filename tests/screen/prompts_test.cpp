/*
 * Runs the prompt helpers against a scripted Session: keystrokes are queued first, the code under
 * test runs inside s.run, and the outcome, the screen cells and the unread keys are checked
 * afterwards. The line editors get a value the test has already printed, so the table cases can
 * compare both the result and the echo on row 25. The box tests use the end of the script as a
 * probe: an outcome of script_ended means the box was still waiting for a key, and what it drew is
 * still on the screen.
 */
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/shell_state.h"
#include "screen/video.h"
#include "support/session.h"

namespace td::test {
namespace {

void push(Session& s, const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) s.keys({k});
}

// The caller's part of a line edit: the cursor after a prompt at row 25, the current
// value printed there.
void start_line(const char* value) {
    set_cursor(25, 10);
    set_colour(15, 0);
    screen_printf("%s", value);
}

TEST(EditName, FiltersLimitsAndEchoes) {
    struct Case {
        std::string start;
        int limit;
        std::vector<Keystroke> keys;
        std::string stored;
    };
    // Exactly as long as the limit of 24 used with it, so a typed key finds no room. After one
    // Backspace there is room for one: 23 N's and the x.
    const std::string full(24, 'N');
    // Backspace on an empty name does nothing, a refused character is dropped while the rest of
    // the typing goes on, and Esc neither ends the edit nor restores the start. In the last case
    // the 17 letters are cut to 14 before editing begins, so z no longer fits.
    const Case cases[] = {
        {"Bear", 14, key_script({"s", Enter}), "Bears"},
        {full, 24, key_script({"xy", Enter}), full},
        {full, 24, key_script({Backspace, "x", Enter}), std::string(23, 'N') + "x"},
        {"", 14, key_script({Backspace, Backspace, "A", Enter}), "A"},
        {"", 14, key_script({"St. Louis", Enter}), "St Louis"},
        {"Ok", 14, key_script({"-_'# 9", Enter}), "Ok-_'# 9"},
        {"Ok", 14, key_script({"/.,!", Esc, Enter}), "Ok"},
        // Up arrives as 0 and 48h ('H'), Alt+B as 0 and 30h ('0'): neither is typed.
        {"Ok", 14, key_script({Up, Down, Left, Right, Home, F(1), alt_key('B'), Enter}), "Ok"},
        {"Bears", 14, key_script({Backspace, Backspace, "ll", Enter}), "Beall"},
        {"", 14, key_script({Enter}), ""},
        {"Abcdefghijklmnopq", 14, key_script({"z", Enter}), "Abcdefghijklmn"},
    };
    for (const Case& c : cases) {
        Session s;
        const std::string& stored = c.stored;
        push(s, c.keys);
        const RunResult r = s.run([&] {
            start_line(c.start.c_str());
            edit_name(c.start.c_str(), c.limit);
        });
        // Had Enter not ended the edit, the editor would have gone on reading and the run would
        // end as script_ended.
        ASSERT_EQ(r.outcome, Outcome::returned) << c.start;
        EXPECT_EQ(std::string(edit_buffer()), stored) << c.start;
        // The line shows what is stored (a start longer than the limit was printed whole
        // by the caller and is only cut in the buffer).
        if (c.start.size() <= static_cast<size_t>(c.limit)) {
            // Compares 30 columns, padded with blanks, so characters that Backspace should have
            // wiped show up as a failure. The longest stored name is 24, so the padding length
            // cannot go below zero.
            EXPECT_EQ(s.text(25, 10, 30), (stored + std::string(30 - stored.size(), ' ')))
                << c.start;
        }
        // Enter is the last key of each script, so nothing may remain: both halves of every
        // extended key must have been consumed on the way.
        EXPECT_EQ(s.keys_left(), 0u) << c.start;
    }
}

TEST(EditName, EchoesInTheCallersColour) {
    Session s;
    s.keys({"ab", Enter});
    s.run([] {
        start_line("");
        set_colour(15, 0);
        edit_name("", 14);
    });
    EXPECT_TRUE(s.colours(25, 10, 2, 15, 0));
}

TEST(EditNumber, TakesDigitsToTheLimit) {
    struct Case {
        int start;
        int limit;
        std::vector<Keystroke> keys;
        int result;
        const char* shown;
    };
    // The printed start counts as typed digits. A start of 0 is one digit, so "12" gives 01 and
    // the 2 is refused, while a Backspace first makes room for 12. In the 1990 case two Backspaces
    // leave 19, "01" makes 1901, and the 5 is over the limit. An emptied line yields 0 and shows
    // nothing.
    const Case cases[] = {
        {7, 2, key_script({"53", Enter}), 75, "75"},
        {0, 2, key_script({"12", Enter}), 1, "01"},
        {0, 2, key_script({Backspace, "12", Enter}), 12, "12"},
        {12, 2, key_script({Backspace, Backspace, Backspace, Enter}), 0, ""},
        {1990, 4, key_script({Backspace, Backspace, "01", "5", Enter}), 1901, "1901"},
        {5, 2, key_script({"a-. ", Up, F(2), Enter}), 5, "5"},
    };
    for (const Case& c : cases) {
        Session s;
        push(s, c.keys);
        // No case expects -1, so an edit that never assigned its result is noticed.
        int result = -1;
        const RunResult r = s.run([&] {
            set_cursor(25, 10);
            screen_printf("%d", c.start);
            result = edit_number(c.start, c.limit);
        });
        ASSERT_EQ(r.outcome, Outcome::returned) << c.start;
        EXPECT_EQ(result, c.result) << c.start;
        const std::string shown = c.shown;
        EXPECT_EQ(s.text(25, 10, 6), shown + std::string(6 - shown.size(), ' ')) << c.start;
    }
}

TEST(CharFilters, NamesAndPaths) {
    for (int ch : {'A', 'Z', 'a', 'z', '0', '9', '-', '_', '\'', ' ', '#'}) {
        EXPECT_TRUE(name_char_ok(ch)) << ch;
        EXPECT_TRUE(path_char_ok(ch)) << ch;
    }
    for (int ch : {'\\', ':'}) {
        EXPECT_FALSE(name_char_ok(ch)) << ch;
        EXPECT_TRUE(path_char_ok(ch)) << ch;
    }
    // The int{...} wrappers give the braced list one element type; char and int mixed would not
    // deduce. Several of these sit right beside an accepted range: '/' before '0', '@' before 'A',
    // '[' after 'Z' and '`' before 'a'.
    for (int ch : {int{'.'}, int{'/'}, int{','}, int{'!'}, int{'@'}, int{'`'}, int{'['}, 0, 8, 13,
                   27, 0x80, 0xE1})
        EXPECT_FALSE(path_char_ok(ch)) << ch;
}

// Texts start at column 40 minus half their length, rounded down: 15 characters at 40 - 7 = 33, a
// 16-character banner at 32, a 12-character one at 34.
TEST(Banner, CentredTextAndModeBanners) {
    Session s;
    s.run([] {
        centre_text(6, "");
        // The column is read before set_cursor moves anything, so the ^ on row 7 marks where the
        // empty text left the cursor.
        set_cursor(7, cursor_column());
        screen_printf("^");
        centre_text(5, "123456789012345");
        shell_state.screen_mode = 1;
        mode_banner();
    });
    EXPECT_EQ(s.text(1, 32, 16), " Create Leagues ");
    EXPECT_TRUE(s.colours(1, 32, 16, 4, 7));
    EXPECT_EQ(s.find("123456789012345"), std::make_pair(5, 33));
    EXPECT_EQ(s.find("^"), std::make_pair(7, 40));

    // Mode 0 has no banner. The screen is cleared first because the earlier banner would still be
    // on row 1.
    s.run([] {
        clear_screen();
        shell_state.screen_mode = 0;
        mode_banner();
    });
    EXPECT_EQ(s.row_text(1), std::string(80, ' '));

    s.run([] {
        shell_state.screen_mode = 6;
        mode_banner();
        set_cursor(25, 1);
        screen_printf("old prompt");
        prompt_line(12, 0, 24, 7);
    });
    EXPECT_EQ(s.text(1, 34, 12), " Merge Team ");
    EXPECT_EQ(s.row_text(25).substr(0, 79), std::string(79, ' '));
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 7);
}

TEST(MessageBoxes, HitSpaceBoxWaitsForTheSpaceBar) {
    {
        Session s;
        // The last key has scan code 20h, the value of a blank.
        s.keys({"x", Enter, Esc, extended_key(0x20)});
        auto r = s.run([] { hit_space_box(" First line\n Second line"); });
        ASSERT_EQ(r.outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(6, 21, 11), " First line");
        EXPECT_EQ(s.text(7, 21, 12), " Second line");
        EXPECT_TRUE(s.colours(6, 21, 11, 15, 4));
        EXPECT_EQ(s.text(23, 46, 30), " - hit space bar to continue -");
        EXPECT_TRUE(s.colours(23, 46, 30, 15, 9));
    }
    Session s;
    s.keys({"x", Space});
    auto r = s.run([] {
        clear_screen();
        hit_space_box("message");
    });
    ASSERT_EQ(r.outcome, Outcome::returned);
    // find gives (0, 0) when the text is nowhere on the screen, so both boxes must be gone after
    // the key.
    EXPECT_EQ(s.find("message"), std::make_pair(0, 0));
    EXPECT_EQ(s.find("hit space"), std::make_pair(0, 0));
}

TEST(MessageBoxes, MessageBoxTakesAnyKey) {
    {
        Session s;
        auto shown = s.run([] { message_box(" Two\n lines"); });
        ASSERT_EQ(shown.outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(11, 11, 4), " Two");
        EXPECT_EQ(s.text(12, 11, 6), " lines");
        EXPECT_TRUE(s.colours(11, 11, 4, 15, 1));
    }
    Session s;
    s.keys({Up});
    auto r = s.run([] {
        clear_screen();
        message_box(" Target Division is Full!");
        set_cursor(1, 1);
        screen_printf("%d", read_char());  // the pending half of the extended key
    });
    ASSERT_EQ(r.outcome, Outcome::returned);
    EXPECT_EQ(s.find("Target"), std::make_pair(0, 0));
    // 72 is 48h, the scan code of Up: the box took only the leading 0 and left this half for the
    // next read.
    EXPECT_EQ(s.text(1, 1, 2), "72");
}

TEST(MessageBoxes, OurOwnMessagesBreakBetweenWords) {
    struct Case {
        const char* text;
        int width;
        const char* fitted;
    };
    // Each continued line begins with a blank. At width 10, " one two" is 8 long and " three"
    // would make it 14, so the line breaks there. A word too long for a line is cut into pieces of
    // nine behind that blank: "Supercali", "fragilist", "ic". Line breaks already in the text are
    // kept.
    const Case cases[] = {
        {" fits as it is ", 15, " fits as it is "},
        {" one two three four ", 10, " one two\n three\n four "},
        {" first line\n second line ", 11, " first line\n second\n line "},
        {" breaks at the width exactly", 13, " breaks at\n the width\n exactly"},
        {" abc defgh ", 10, " abc defgh"},  // only the last blank is left over
        {" Supercalifragilistic word", 10, " Supercali\n fragilist\n ic word"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_words(c.text, c.width), c.fitted) << c.text;

    // In the box: no line passes the window, the words stay whole.
    Session s;
    const std::string message = " The TARGET pool holds 1400 players: 60 more would pass its 1449 ";
    ASSERT_EQ(s.run([&] { fitted_message_box(message.c_str()); }).outcome, Outcome::script_ended);
    // The frame stands in columns 10 and 70, leaving 59 inside. The first line is 55 long; " its"
    // would fill the row to its last column, and is expected on the next row instead.
    EXPECT_EQ(s.text(11, 10, 61),
              "\xBA The TARGET pool holds 1400 players: 60 more would pass    \xBA");
    EXPECT_EQ(s.text(12, 11, 10), " its 1449 ");
}

}  // namespace
}  // namespace td::test
