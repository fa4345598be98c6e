#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

namespace td {
namespace {

TEST(TerminalColours, PcColoursInAnsiOrder) {
    // The two orders swap bit 0 and bit 2, blue and red, and keep the bright bit: PC 1 becomes 4,
    // and PC 9 becomes 12.
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), ansi[pc]) << pc;
}

TEST(TerminalColours, StylesForSixteenEightAndNoColours) {
    using S = ColourSupport;
    // fg, bg, bold, blink, underline, reverse
    const struct {
        uint8_t attr;
        S support;
        TerminalStyle style;
    } cases[] = {
        {0x74, S::sixteen, {1, 7, false, false, false, false}},   // red on light grey
        {0x1F, S::sixteen, {15, 4, false, false, false, false}},  // white on blue
        {0x0E, S::sixteen, {11, 0, false, false, false, false}},  // yellow
        {0x9F, S::sixteen, {15, 4, false, true, false, false}},   // blinking, background still blue
        {0x1F, S::eight, {7, 4, true, false, false, false}},
        {0x0E, S::eight, {3, 0, true, false, false, false}},
        {0x06, S::eight, {3, 0, false, false, false, false}},  // brown stays plain
        {0xC7, S::eight, {7, 1, false, true, false, false}},
        {0x07, S::none, {-1, -1, false, false, false, false}},
        {0x0F, S::none, {-1, -1, true, false, false, false}},
        {0x01, S::none, {-1, -1, false, false, true, false}},
        {0x09, S::none, {-1, -1, true, false, true, false}},
        {0x70, S::none, {-1, -1, false, false, false, true}},
        {0xF4, S::none, {-1, -1, false, true, false, true}},
        {0x6F, S::none, {-1, -1, true, false, false, true}},   // the highlight
        {0x1F, S::none, {-1, -1, true, false, false, false}},  // a blue bar stays plain
        {0x0E, S::none, {-1, -1, true, false, false, false}},  // yellow text beside it
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal_style(c.attr, c.support), c.style)
            << "attr " << static_cast<int>(c.attr) << " support " << static_cast<int>(c.support);
}

// A set has no order: pairs are handed out by combination, not as listed, which is why (1,7) gets
// pair 1 below although (7,0) is named first.
std::bitset<ColourPairs::combinations> combos(std::initializer_list<std::pair<int, int>> list) {
    std::bitset<ColourPairs::combinations> b;
    for (auto [fg, bg] : list) b.set(ColourPairs::combination(fg, bg));
    return b;
}

TEST(TerminalColourPairs, PairsAreKeptReusedAndRedefinedOnlyWhenNeeded) {
    using D = ColourPairs::Definition;
    ColourPairs pairs(64);
    EXPECT_EQ(pairs.prepare(combos({{7, 0}, {1, 7}})), (std::vector<D>{{1, 1, 7}, {2, 7, 0}}));
    EXPECT_EQ(pairs.pair_of(7, 0), 2);
    EXPECT_EQ(pairs.pair_of(1, 7), 1);
    EXPECT_TRUE(pairs.prepare(combos({{7, 0}, {1, 7}})).empty());
    // (1,7) leaves the screen; its pair goes to the newcomer.
    EXPECT_EQ(pairs.prepare(combos({{7, 0}, {15, 4}})), (std::vector<D>{{1, 15, 4}}));
    EXPECT_EQ(pairs.pair_of(7, 0), 2);
    // A pair still defined as a combination that comes back serves it again as it is.
    EXPECT_TRUE(pairs.prepare(combos({{15, 4}})).empty());
    // Pair 2 kept its definition while (7,0) was off the screen, so nothing is sent again.
    EXPECT_TRUE(pairs.prepare(combos({{7, 0}, {15, 4}})).empty());
    EXPECT_EQ(pairs.pair_of(7, 0), 2);
}

TEST(TerminalColourPairs, TooFewPairsLeaveTheRestInTheDefaultColours) {
    ColourPairs pairs(3);  // pairs 1 and 2
    EXPECT_EQ(pairs.prepare(combos({{1, 0}, {2, 0}, {3, 0}})).size(), 2u);
    EXPECT_EQ(pairs.pair_of(1, 0), 1);
    EXPECT_EQ(pairs.pair_of(2, 0), 2);
    // Pair 0 is the terminal's default and is never handed out; a combination left without a pair
    // falls back to it.
    EXPECT_EQ(pairs.pair_of(3, 0), 0);
    ColourPairs none(0);
    EXPECT_TRUE(none.prepare(combos({{7, 0}})).empty());
    EXPECT_EQ(none.pair_of(7, 0), 0);
    ColourPairs many(65536);  // a whole screen of combinations fits
    std::bitset<ColourPairs::combinations> all;
    all.set();
    EXPECT_EQ(many.prepare(all).size(), 256u);
    EXPECT_EQ(many.pair_of(15, 15), 256);
}

}  // namespace
}  // namespace td
