/*
 * Checks text output, block copies, scrolling and key reads by calling them directly on a Session,
 * without a scripted run. The calls share one state: the colour last set and the cursor position
 * decide where and how the next output lands, so the order of calls inside a test matters. Rows
 * run from 1 to 25 and columns from 1 to 80. An attribute byte holds the background in its high
 * half and the foreground in its low half.
 */
#include "screen/video.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_state.h"
#include "support/session.h"

namespace td::test {
namespace {

TEST(Video, SetColourMakesTheAttributeWithBlinkFromHighBackgrounds) {
    Session s;
    // 9 * 16 + 15 = 9Fh. Backgrounds from 8 up set the top bit, which text mode can show as
    // blinking.
    EXPECT_EQ(set_colour(15, 9), 0x9F);
    EXPECT_EQ(set_colour(7, 12), 0xC7);
    EXPECT_EQ(set_colour(14, 0), 0x0E);
    EXPECT_EQ(screen_state.text_attribute, 0x0E);
}

TEST(Video, PutCharAdvancesAndWrapsButNeverScrolls) {
    Session s;
    set_colour(2, 1);
    set_cursor(10, 80);
    put_char('A');
    EXPECT_EQ(s.text(10, 80, 1), "A");
    EXPECT_EQ(s.attr(10, 80), 0x12);
    EXPECT_EQ(cursor_row(), 11);
    EXPECT_EQ(cursor_column(), 1);

    // The T in the top corner is a marker: if the Z in the last cell scrolled the screen, it would
    // be gone. With no next cell to go to, the cursor stays at 25, 80.
    set_cursor(1, 1);
    put_char('T');
    set_cursor(25, 80);
    put_char('Z');
    EXPECT_EQ(cursor_row(), 25);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(s.text(1, 1, 1), "T");  // nothing scrolled
}

// put_row leaves the cursor after the last character, 5 + 4 = 9, whereas put_column leaves it on
// the last one drawn, row 7 in the same column.
TEST(Video, PutRowAndPutColumn) {
    Session s;
    set_colour(4, 0);
    set_cursor(3, 5);
    put_row(4, '=');
    EXPECT_EQ(s.text(3, 4, 6), " ==== ");
    EXPECT_EQ(cursor_column(), 9);
    set_cursor(5, 2);
    put_column(3, '|');
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(s.text(r, 2, 1), "|");
    EXPECT_EQ(s.text(8, 2, 1), " ");
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_column(), 2);
}

TEST(Video, CopyBlockSavesAndRestoresARectangle) {
    Session s;
    set_colour(3, 5);
    set_cursor(10, 15);
    screen_printf("window corner");
    // 11 rows of 51 columns, two bytes a cell: character, then attribute. Row 11 therefore starts
    // at byte 2 * 51. The last argument of copy_block is 0 to save and 1 to restore.
    std::vector<uint8_t> buffer(2 * 11 * 51, 0xEE);
    copy_block(10, 15, 20, 65, buffer.data(), 0);
    EXPECT_EQ(buffer[0], 'w');
    EXPECT_EQ(buffer[1], 0x53);
    EXPECT_EQ(buffer[2 * 51], ' ');  // row 11, column 15
    // A count of 0 blanks the whole rectangle instead of moving it.
    scroll_rect(1, 1, 25, 80, 0, 0);
    EXPECT_EQ(s.text(10, 15, 6), "      ");
    copy_block(10, 15, 20, 65, buffer.data(), 1);
    EXPECT_EQ(s.text(10, 15, 13), "window corner");
    EXPECT_EQ(s.attr(10, 15), 0x53);
}

TEST(Video, ScrollRectMovesRowsAndBlanksInTheCurrentColour) {
    Session s;
    set_colour(7, 0);
    for (int r = 1; r <= 4; ++r) {
        set_cursor(r, 1);
        screen_printf("%c%c%c%c", 'A' + r - 1, 'A' + r - 1, 'A' + r - 1, 'A' + r - 1);
    }
    set_colour(0, 2);
    scroll_rect(1, 1, 4, 3, 1, 0);  // only columns 1-3 move
    EXPECT_EQ(s.text(1, 1, 4), "BBBA");
    EXPECT_EQ(s.text(3, 1, 4), "DDDC");
    EXPECT_EQ(s.text(4, 1, 4), "   D");
    EXPECT_EQ(s.attr(4, 1), 0x20);
    EXPECT_EQ(s.attr(4, 4), 0x07);
    // Columns 1-3 of rows 1 and 2, BBB and CCC, go to rows 3 and 4, and the two rows above become
    // blank. Column 4 still holds its first letters, hence "BBBC" on row 3.
    scroll_rect(1, 1, 4, 3, 2, 1);  // down by two
    EXPECT_EQ(s.text(1, 1, 4), "   A");
    EXPECT_EQ(s.text(3, 1, 4), "BBBC");
}

struct CursorCase {
    std::string text;
    int start_col;
    int row, col;  // where the cursor ends, starting on row 5
};

TEST(ScreenPrintf, CursorRulesForPlainTextTabsAndBackspaces) {
    // The 80th character wraps at once, without waiting for another. A tab moves eight columns on
    // rather than to a fixed stop: 71 goes to 79, but from 72 it would reach 80 and goes to column
    // 1 of the next row instead. A line feed also returns to column 1.
    const CursorCase cases[] = {
        {"abc", 1, 5, 4},
        {std::string(79, 'x'), 1, 5, 80},
        {std::string(80, 'x'), 1, 6, 1},
        {"\t", 1, 5, 9},
        {"\t", 71, 5, 79},
        {"\t", 72, 6, 1},
        {"\b", 5, 5, 4},
        {"\r", 40, 5, 1},
        {"\n", 40, 6, 1},
    };
    for (const CursorCase& c : cases) {
        Session s;
        set_cursor(5, c.start_col);
        screen_printf("%s", c.text.c_str());
        EXPECT_EQ(cursor_row(), c.row)
            << "text of " << c.text.size() << " from column " << c.start_col;
        EXPECT_EQ(cursor_column(), c.col)
            << "text of " << c.text.size() << " from column " << c.start_col;
    }
}

TEST(ScreenPrintf, BackspaceAtColumnOneShowsItsGlyph) {
    Session s;
    set_cursor(3, 5);
    screen_printf("AB\bC");
    EXPECT_EQ(s.text(3, 5, 2), "AC");
    // With no column to its left, the backspace is written as a character and the cursor moves on.
    set_cursor(4, 1);
    screen_printf("\b");
    EXPECT_EQ(s.text(4, 1, 1), "\b");
    EXPECT_EQ(cursor_column(), 2);
}

TEST(ScreenPrintf, RunningCountOverwritesItselfAtTheStartOfTheRow) {
    Session s;
    set_cursor(7, 30);
    for (int n = 1; n <= 120; ++n) screen_printf("\r %d ", n);
    EXPECT_EQ(s.text(7, 1, 6), " 120  ");
    EXPECT_EQ(cursor_row(), 7);
}

TEST(ScreenPrintf, LineFeedOnTheLastRowScrollsTheWholeScreen) {
    Session s;
    set_colour(7, 0);
    set_cursor(1, 1);
    screen_printf("top");
    set_cursor(25, 1);
    screen_printf("bottom");
    // The row that scrolls in takes the colour current at the line feed, 0 on 3, and not that of
    // the text above it.
    set_colour(0, 3);
    screen_printf("\n");
    EXPECT_EQ(s.text(24, 1, 6), "bottom");
    EXPECT_EQ(s.text(1, 1, 3), "   ");
    EXPECT_EQ(s.attr(25, 1), 0x30);
    EXPECT_EQ(cursor_row(), 25);
    EXPECT_EQ(cursor_column(), 1);
}

TEST(ScreenPrintf, FormFeedClearsInTheCurrentColourAndHomesTheCursor) {
    Session s;
    set_cursor(12, 40);
    screen_printf("text");
    set_colour(15, 1);
    const int n = screen_printf("\f");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(s.text(12, 40, 4), "    ");
    EXPECT_TRUE(s.colours(25, 1, 80, 15, 1));
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
}

TEST(ScreenPrintf, ALongTextIsCutToTheBuffer) {
    Session s;
    set_cursor(1, 1);
    const std::string long_text(2000, 'q');
    // The size includes the closing zero, so 503 characters fit. The result is the count after the
    // cut, unlike snprintf, which would report 2000.
    EXPECT_EQ(screen_printf("%s", long_text.c_str()), print_buffer_size - 1);
    EXPECT_EQ(cursor_row(), 7);  // 503 characters: six full rows and 23 more
    EXPECT_EQ(cursor_column(), 24);
}

TEST(ScreenText, ClearRowsBlanks79ColumnsAndClearScreenIsWhiteOnBlack) {
    Session s;
    // An unusual colour first, so that the cells clear_rows leaves alone can be told from the
    // white on black it writes.
    set_colour(1, 2);
    screen_printf("\f");
    clear_rows(22, 24);
    for (int r = 22; r <= 24; ++r) EXPECT_TRUE(s.colours(r, 1, 79, 15, 0)) << r;
    EXPECT_TRUE(s.colours(22, 80, 1, 1, 2));  // column 80 is left alone
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 80);
    clear_screen();
    EXPECT_TRUE(s.colours(10, 1, 80, 15, 0));
    EXPECT_EQ(cursor_row(), 1);
}

// read_key returns an extended key as one value, the scan code in the high byte (F1 is 3B00h), and
// a plain key as its character. read_char needs two calls for the same key, 0 first, so the
// pending half must be read before "b" can arrive.
TEST(Keys, BiosAndDosReads) {
    Session s;
    s.keys({Up, Esc, "a", Down, "b", F(1)});
    EXPECT_EQ(read_key(), key_up);
    EXPECT_EQ(read_key(), 27);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_char(), 0);
    EXPECT_EQ(read_char(), 0x50);  // the scan code waits for the next DOS read
    EXPECT_EQ(read_char(), 'b');
    EXPECT_EQ(read_key(), 0x3B00);
}

TEST(Keys, EchoedReadWritesTheCharacterAtTheCursor) {
    Session s;
    s.keys({"y"});
    set_cursor(25, 10);
    EXPECT_EQ(read_char_echo(), 'y');
    EXPECT_EQ(s.text(25, 10, 1), "y");
    EXPECT_EQ(cursor_column(), 11);
}

}  // namespace
}  // namespace td::test
