// The PC character set (code page 437) as the terminal shows it: every byte has a glyph,
// the control codes included, as on the PC's text screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace td {

// The Unicode glyph of a byte; 0 and 32 are blank.
char32_t cp437_to_unicode(uint8_t ch);
// The same glyph in UTF-8.
std::string cp437_to_utf8(uint8_t ch);
// A printable ASCII stand-in (32-126) for terminals that show no more than ASCII:
// corners as '+', lines as '-', '=' and '|', blocks and shades as '#' and ':'.
char cp437_to_ascii(uint8_t ch);
// The VT100 line-drawing letter (as terminfo's acsc names it, 'l' for the top-left
// corner, 'q' for a horizontal line, ...) that stands for the byte, or 0 when it has
// none. Double lines have no line-drawing form of their own and get the single ones.
char cp437_line_drawing(uint8_t ch);
// The byte whose glyph is the character typed, or -1 when the PC character set has
// none. Control codes stay themselves: they are keys, not glyphs.
int unicode_to_cp437(char32_t ch);

// Text from a record in UTF-8: ASCII bytes as they are, the others as their glyphs.
std::string cp437_text_to_utf8(std::string_view bytes);

// UTF-8 encoding of a code point.
std::string utf8_encode(char32_t ch);

}  // namespace td
