/*
 * Checks overlapping windows by looking at which layer shows through after opening, raising,
 * printing and closing. The windows form a stack in screen_state: top_window is the uppermost,
 * each table entry's below leads to the next one down, and a handle is the index into that table.
 * Rectangles include the frame, which the caller draws with double_frame after open_window has
 * cleared the area, while window_print stays in the inner cells. Distinct fill letters and a
 * patterned background show whose cell is visible.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include "screen/screen_state.h"
#include "screen/video.h"
#include "support/session.h"

namespace td::test {
namespace {

// Fills the whole screen with a pattern that tells every cell apart.
void fill_background() {
    set_colour(7, 0);
    for (int r = 1; r <= 25; ++r) {
        set_cursor(r, 1);
        // Stops at column 79: printing in column 80 moves the cursor to the next row, and row 25
        // has none.
        for (int c = 1; c <= 79; ++c) screen_printf("%c", 'a' + (r + c) % 26);
    }
}

// Repeats the formula of fill_background, so the two must change together. It holds for columns 1
// to 79 only.
char background_char(int r, int c) {
    return static_cast<char>('a' + (r + c) % 26);
}

// Opens a framed window, fills its inner cells with one letter and returns the handle. The colour
// is set first because the clearing and the frame use it. The letters go straight to the screen
// and not through window_print, which works only because the new window is on top.
int open_filled(int top, int left, int bottom, int right, int fg, int bg, char fill) {
    set_colour(fg, bg);
    const int h = open_window(top, left, bottom, right);
    double_frame(top, left, bottom, right);
    for (int r = top + 1; r < bottom; ++r) {
        set_cursor(r, left + 1);
        for (int c = left + 1; c < right; ++c) screen_printf("%c", fill);
    }
    return h;
}

TEST(Windows, OpenClearsTheRectangleAndCloseRestoresTheScreenExactly) {
    Session s;
    fill_background();
    set_cursor(3, 3);
    const int h = open_filled(10, 15, 20, 65, 15, 1, '*');
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s.text(10, 15, 1), "\xC9");
    EXPECT_EQ(s.text(10, 65, 1), "\xBB");
    EXPECT_EQ(s.text(20, 15, 1), "\xC8");
    EXPECT_EQ(s.text(20, 65, 1), "\xBC");
    EXPECT_EQ(s.text(15, 15, 1), "\xBA");
    EXPECT_EQ(s.text(10, 40, 1), "\xCD");
    EXPECT_EQ(s.attr(10, 15), 0x1F);
    EXPECT_EQ(close_window(h), 0);
    for (int r = 10; r <= 20; ++r)
        for (int c = 15; c <= 65; ++c)
            ASSERT_EQ(s.text(r, c, 1)[0], background_char(r, c)) << r << "," << c;
    EXPECT_TRUE(s.colours(15, 15, 51, 7, 0));
    // Closing the only window puts the cursor at 1, 1 and not back at 3, 3, where it stood before
    // the opening.
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(close_window(h), -1);
}

TEST(Windows, OpenDoesNotMoveTheCursorAndWindowOperationsKeepTheColour) {
    Session s;
    set_cursor(7, 9);
    set_colour(4, 7);
    const int h = open_window(2, 2, 6, 30);
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_column(), 9);
    set_colour(2, 0);
    // Changes only what the window prints from now on. The current colour stays 2 on 0, and cells
    // already cleared keep 4 on 7, as (3, 5) just after "hi" shows.
    set_window_colour(h, 14, 1);
    window_print(h, "hi");
    EXPECT_EQ(screen_state.text_attribute, 0x02);
    EXPECT_EQ(s.attr(3, 3), 0x1E);
    EXPECT_EQ(s.attr(3, 5), 0x74);  // the cleared inner area keeps the opening colour
}

TEST(Windows, ClosingAMiddleWindowKeepsTheOthersAndShowsWhatOnlyItCovered) {
    Session s;
    fill_background();
    const int a = open_filled(3, 5, 12, 40, 1, 7, 'A');
    const int b = open_filled(6, 20, 16, 55, 2, 7, 'B');
    const int c = open_filled(9, 35, 20, 70, 4, 7, 'C');
    EXPECT_EQ(close_window(b), 0);
    EXPECT_EQ(s.text(7, 21, 1), "A");                          // B lay over A here
    EXPECT_EQ(s.text(14, 25, 1)[0], background_char(14, 25));  // only B covered this
    EXPECT_EQ(s.text(10, 36, 1), "C");                         // C untouched
    EXPECT_EQ(s.text(9, 35, 1), "\xC9");
    EXPECT_EQ(s.attr(10, 36), 0x74);
    // C stood on B, so taking B out must link C to A.
    EXPECT_EQ(screen_state.top_window, c);
    EXPECT_EQ(screen_state.window_table[c].below, a);
    // Closing C now must bring back A and the background, not B.
    close_window(c);
    // This cell lies in all three windows, and B was what C covered when it opened. Closing B must
    // therefore also correct what is kept for the cells under C, or B would reappear here.
    EXPECT_EQ(s.text(10, 38, 1), "A");
    EXPECT_EQ(s.text(15, 50, 1)[0], background_char(15, 50));
    close_window(a);
    EXPECT_EQ(s.text(5, 10, 1)[0], background_char(5, 10));
}

// The order from the bottom becomes B, C, A. The cells probed are one shared by all three windows,
// one in A and B, and one in B and C, where A does not reach and C must still show.
TEST(Windows, RaisingTheBottomWindowPutsItOverTheOthers) {
    Session s;
    fill_background();
    const int a = open_filled(3, 5, 12, 40, 1, 7, 'A');
    open_filled(6, 20, 16, 55, 2, 7, 'B');
    const int c = open_filled(9, 35, 20, 70, 4, 7, 'C');
    EXPECT_EQ(raise_window(a), 0);
    EXPECT_EQ(s.text(10, 38, 1), "A");  // A over C
    EXPECT_EQ(s.text(7, 25, 1), "A");   // A over B
    EXPECT_EQ(s.text(14, 50, 1), "C");  // C keeps its own cells
    EXPECT_EQ(screen_state.top_window, a);
    // After the raise the stack still closes cleanly, window by window.
    close_window(c);
    EXPECT_EQ(s.text(10, 38, 1), "A");
    EXPECT_EQ(s.text(18, 60, 1)[0], background_char(18, 60));
    EXPECT_EQ(s.text(14, 50, 1), "B");
}

TEST(Windows, RaisingTheTopOrOnlyWindowChangesNothing) {
    Session s;
    const int a = open_filled(3, 5, 12, 40, 1, 7, 'A');
    set_cursor(20, 20);
    EXPECT_EQ(raise_window(a), 0);
    EXPECT_EQ(cursor_row(), 20);  // left alone, cursor included
    // Handle 7 was never opened and, further down, a is already closed; both are refused with -1.
    EXPECT_EQ(raise_window(7), -1);
    close_window(a);
    EXPECT_EQ(raise_window(a), -1);
}

TEST(Windows, ThirtyWindowsAtMostAndHandlesAreReusedLowestFirst) {
    Session s;
    for (int i = 0; i < 30; ++i) ASSERT_EQ(open_window(1, 1, 3, 10), i);
    set_colour(7, 0);
    set_cursor(20, 1);
    // The marker lies inside the rectangle of the refused 31st window, so it survives only if the
    // table is checked before anything is cleared.
    screen_printf("marker");
    EXPECT_EQ(open_window(15, 1, 22, 40), -1);
    EXPECT_EQ(s.text(20, 1, 6), "marker");
    EXPECT_EQ(screen_state.window_count, 30);
    close_window(2);
    EXPECT_EQ(open_window(1, 1, 3, 10), 2);
}

TEST(Windows, BadRectanglesAndHandlesAreRefusedSafely) {
    Session s;
    // In turn: a row below 1, a bottom and right edge past 25 and 80, and corners in reverse
    // order.
    EXPECT_EQ(open_window(0, 1, 5, 5), -1);
    EXPECT_EQ(open_window(20, 70, 26, 81), -1);
    EXPECT_EQ(open_window(9, 9, 5, 5), -1);
    // Handles run from 0 to 29, so these calls must return without drawing or counting a window.
    window_print(-1, "nothing");
    window_print(31, "nothing");
    set_window_colour(-1, 1, 1);
    EXPECT_EQ(close_window(-1), -1);
    EXPECT_EQ(screen_state.window_count, 0);
    // A rectangle that is all frame still opens. Printing into it has no cell to use and must
    // nevertheless come to an end.
    const int h = open_window(1, 1, 2, 2);  // no inner area at all
    window_print(h, "text\n\tmore\f");
    EXPECT_EQ(close_window(h), 0);
}

TEST(WindowPrint, WrapsScrollsAndNeverTouchesTheFrame) {
    Session s;
    set_colour(15, 1);
    const int h = open_window(5, 10, 8, 16);  // 2 inner rows of 5 columns
    double_frame(5, 10, 8, 16);
    window_print(h, "abcdefgh");
    EXPECT_EQ(s.text(6, 11, 5), "abcde");
    EXPECT_EQ(s.text(7, 11, 3), "fgh");
    // A character in the last column of the last row scrolls at once.
    window_print(h, "ijk");
    EXPECT_EQ(s.text(6, 11, 5), "fghij");
    EXPECT_EQ(s.text(7, 11, 5), "k    ");
    EXPECT_EQ(s.text(7, 16, 1), "\xBA");
    EXPECT_EQ(s.text(8, 11, 1), "\xCD");
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_column(), 12);
}

TEST(WindowPrint, ControlCharacters) {
    Session s;
    set_colour(15, 1);
    // Inner columns 1 to 38 are screen columns 2 to 39, so inner column 11 is read at 12. Tabs
    // differ from those of screen_printf: ten columns instead of eight, and no move to the next
    // row at the edge.
    const int h = open_window(2, 1, 8, 40);  // W = 38
    double_frame(2, 1, 8, 40);
    window_print(h, "\tX");
    EXPECT_EQ(s.text(3, 12, 1), "X");  // inner column 11
    window_print(h, "\r\t\t\tY");      // 1 -> 11 -> 21 -> 31
    EXPECT_EQ(s.text(3, 32, 1), "Y");
    window_print(h, "\tZ");  // 32 + 10 reaches W: back to column 1, same row
    EXPECT_EQ(s.text(3, 2, 1), "Z");
    window_print(h, "\nA\bB");
    EXPECT_EQ(s.text(4, 2, 3), "A\bB");  // a backspace shows its glyph
    window_print(h, "\f");
    EXPECT_EQ(s.text(3, 2, 38), std::string(38, ' '));
    EXPECT_EQ(s.text(2, 1, 1), "\xC9");  // the frame stays
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_column(), 2);
}

TEST(WindowPrint, PrintingIntoALowerWindowRaisesItFirst) {
    Session s;
    const int a = open_filled(3, 5, 12, 40, 1, 7, 'A');
    open_filled(6, 20, 16, 55, 2, 7, 'B');
    // An empty text is enough to raise the window; (8, 25) lies in both and showed B before.
    window_print(a, "");
    EXPECT_EQ(screen_state.top_window, a);
    EXPECT_EQ(s.text(8, 25, 1), "A");
}

}  // namespace
}  // namespace td::test
