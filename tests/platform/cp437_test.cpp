#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>

namespace td {
namespace {

TEST(Cp437, GlyphsOfControlCodesFramesAndTheHighHalf) {
    const struct {
        uint8_t ch;
        const char* utf8;
    } cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x08, "◘"}, {0x0A, "◙"},      {0x1B, "←"}, {0x1F, "▼"},
        {0x20, " "}, {'A', "A"},  {'~', "~"},  {0x7F, "⌂"},      {0x80, "Ç"}, {0x9E, "₧"},
        {0xB0, "░"}, {0xB3, "│"}, {0xBA, "║"}, {0xBB, "╗"},      {0xBC, "╝"}, {0xC4, "─"},
        {0xC8, "╚"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDA, "┌"},      {0xDB, "█"}, {0xE1, "ß"},
        {0xE6, "µ"}, {0xF8, "°"}, {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    // The cast makes a failure print the byte as a number; a uint8_t would be streamed as a
    // character.
    for (const auto& c : cases) EXPECT_EQ(cp437_to_utf8(c.ch), c.utf8) << static_cast<int>(c.ch);
}

// The whole code page against a table of its own, sixteen glyphs a row: two neighbours
// swapped anywhere show here.
TEST(Cp437, EveryGlyphIsTheCodePagesOwn) {
    const char* rows[16] = {
        " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
        "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
        "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
    };
    for (int row = 0; row < 16; ++row) {
        const std::string text = rows[row];
        size_t at = 0;
        for (int col = 0; col < 16; ++col) {
            // A row that is too short must stop the test here, or a later substr would start past
            // the end and throw.
            ASSERT_LT(at, text.size()) << "row " << row;
            // Glyphs take one to three bytes, so the length grows over UTF-8 continuation bytes
            // (10xxxxxx): "é" is C3 A9 and gives 2.
            size_t length = 1;
            while (at + length < text.size() &&
                   (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
                ++length;
            // Row 8, column 2 gives 130, which is 0x82, "é".
            const int b = 16 * row + col;
            EXPECT_EQ(cp437_to_utf8(static_cast<uint8_t>(b)), text.substr(at, length))
                << "byte " << b;
            at += length;
        }
        // Bytes left over mean the row holds more than sixteen glyphs.
        EXPECT_EQ(at, text.size()) << "row " << row;
    }
}

// A slip in the table shows as two bytes with one glyph, a glyph that is a control
// character, or one the terminal would not give exactly one cell.
TEST(Cp437, EveryByteHasItsOwnOneCellGlyph) {
    // wcwidth depends on LC_CTYPE. Where this locale is not installed, the width check is skipped
    // and the rest still runs.
    const bool have_utf8_locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        // 0x00 and 0x20 both show as a space, so neither takes part in the uniqueness check.
        if (b == ' ') continue;
        const char32_t g = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b;
        if (have_utf8_locale) {
            EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << "byte " << b;
        }
        if (b >= 0x80) {
            EXPECT_EQ(unicode_to_cp437(g), b);
        }
    }
    // The locale is process-wide, so it is put back for the tests that follow.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(unicode_to_cp437(U'é'), 0x82);
    EXPECT_EQ(unicode_to_cp437(U'q'), 'q');
    EXPECT_EQ(unicode_to_cp437(U'€'), -1);
    EXPECT_EQ(unicode_to_cp437(U'☺'), -1);  // typed, it is no Ctrl-A
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepTheShapes) {
    for (int b = 0; b < 256; ++b) {
        const char a = cp437_to_ascii(static_cast<uint8_t>(b));
        EXPECT_TRUE(a >= 0x20 && a <= 0x7E) << "byte " << b;
        if (b >= 0x20 && b <= 0x7E) {
            EXPECT_EQ(a, b);
        }
    }
    // Double horizontals become '=' and single ones '-', but both verticals become '|'; é loses
    // its accent, and 0x00 and 0xFF turn into spaces.
    const std::string frame = {cp437_to_ascii(0xC9), cp437_to_ascii(0xCD), cp437_to_ascii(0xBB),
                               cp437_to_ascii(0xBA), cp437_to_ascii(0xC8), cp437_to_ascii(0xBC),
                               cp437_to_ascii(0xC4), cp437_to_ascii(0xB3), cp437_to_ascii(0xDB),
                               cp437_to_ascii(0x82), cp437_to_ascii(0x00), cp437_to_ascii(0xFF)};
    EXPECT_EQ(frame, "+=+|++-|#e  ");
}

TEST(Cp437, LineDrawingLettersForSingleAndDoubleLines) {
    // Letters follow the VT100 line-drawing set, which has single lines only, so 0xDA and 0xC9
    // share 'l'. The number 0 means no letter, unlike the character '0' for the solid block.
    const struct {
        uint8_t ch;
        char letter;
    } cases[] = {
        {0xDA, 'l'}, {0xC9, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'},
        {0xD9, 'j'}, {0xBC, 'j'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'},
        {0xC5, 'n'}, {0xCE, 'n'}, {0xB1, 'a'}, {0xDB, '0'}, {'A', 0},    {0x82, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp437_line_drawing(c.ch), c.letter) << static_cast<int>(c.ch);
}

}  // namespace
}  // namespace td
