/*
 * Translates single bytes of the PC character set into Unicode, UTF-8, printable ASCII or VT100
 * line-drawing letters, and Unicode back into bytes. Each conversion is a lookup in constant
 * tables, so there is no state and no order of calls. Bytes 32-126 stand for themselves, which
 * leaves the tables to cover 0-31, 127 and 128-255. The UTF-8 functions build on the Unicode
 * lookup and the encoder.
 */
#include "platform/cp437.h"

#include <array>

namespace td {

namespace {

// Glyphs of the control codes 0-31 (0 shows blank) and of 127.
constexpr char32_t low_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};
constexpr char32_t glyph_127 = 0x2302;

// Indexed by the byte minus 128. The table is read forwards to show a byte and searched backwards
// by unicode_to_cp437 to find one, so a changed entry alters both directions.
constexpr char32_t high_glyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// ASCII stand-ins, in the same order as the glyph tables.
constexpr char low_ascii[] =
    " @@*****"  // 00-07
    "#o#mf***"  // 08-0F
    "><|!PS_|"  // 10-17
    "^v><L-^v"  // 18-1F
    "^";        // 127
constexpr char high_ascii[] =
    "CueaaaaceeeiiiAA"   // 80-8F
    "EaAooouuyOUcLYPf"   // 90-9F
    "aiounNao?--//!<>"   // A0-AF
    ":##|++++++|+++++"   // B0-BF: shades, then lines, tees and corners
    "++++-++++++++=++"   // C0-CF
    "+++++++++++#####"   // D0-DF: the last five are blocks
    "aBGpSsutFOOd8fen"   // E0-EF
    "=+><()/~o..vn2# ";  // F0-FF
static_assert(sizeof low_ascii == 32 + 1 + 1);
static_assert(sizeof high_ascii == 128 + 1);

struct LineDrawing {
    uint8_t ch;
    char letter;
};
// Searched from the front by byte value, so the order is free as long as no byte appears twice.
// Bytes not listed have no letter.
constexpr LineDrawing line_drawing[] = {
    // corners, single and double
    {0xDA, 'l'},
    {0xC9, 'l'},
    {0xD5, 'l'},
    {0xD6, 'l'},
    {0xBF, 'k'},
    {0xBB, 'k'},
    {0xB8, 'k'},
    {0xB7, 'k'},
    {0xC0, 'm'},
    {0xC8, 'm'},
    {0xD4, 'm'},
    {0xD3, 'm'},
    {0xD9, 'j'},
    {0xBC, 'j'},
    {0xBE, 'j'},
    {0xBD, 'j'},
    // tees and crossings
    {0xC3, 't'},
    {0xCC, 't'},
    {0xC6, 't'},
    {0xC7, 't'},
    {0xB4, 'u'},
    {0xB9, 'u'},
    {0xB5, 'u'},
    {0xB6, 'u'},
    {0xC2, 'w'},
    {0xCB, 'w'},
    {0xD1, 'w'},
    {0xD2, 'w'},
    {0xC1, 'v'},
    {0xCA, 'v'},
    {0xCF, 'v'},
    {0xD0, 'v'},
    {0xC5, 'n'},
    {0xCE, 'n'},
    {0xD8, 'n'},
    {0xD7, 'n'},
    // lines
    {0xC4, 'q'},
    {0xCD, 'q'},
    {0xB3, 'x'},
    {0xBA, 'x'},
    // shades and blocks, and the few symbols VT100 has
    {0xB0, 'a'},
    {0xB1, 'a'},
    {0xB2, 'a'},
    {0xDB, '0'},
    {0xF8, 'f'},
    {0xF1, 'g'},
    {0xF3, 'y'},
    {0xF2, 'z'},
    {0xE3, '{'},
    {0x9C, '}'},
    {0x07, '~'},
    {0xF9, '~'},
    {0xFA, '~'},
    {0x04, '`'},
    {0x18, '-'},
    {0x19, '.'},
    {0x1A, '+'},
    {0x1B, ','},
};

}  // namespace

char32_t cp437_to_unicode(uint8_t ch) {
    if (ch < 32) return low_glyphs[ch];
    if (ch == 127) return glyph_127;
    if (ch < 128) return ch;
    return high_glyphs[ch - 128];
}

// The branches choose one to four bytes by the size of the code point, with six bits in each
// continuation byte. For example 0x2554, the glyph of byte 0xC9, takes the three-byte branch and
// becomes E2 95 94.
std::string utf8_encode(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

std::string cp437_to_utf8(uint8_t ch) {
    return utf8_encode(cp437_to_unicode(ch));
}

// Differs from cp437_to_utf8 for control codes: a 0x0A in the text stays a line feed here, where
// the single-byte function would give its glyph. The result can be longer than the reserved size,
// since high bytes become two or three bytes each.
std::string cp437_text_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, so a high byte could compare as negative and index before the
        // table without this cast.
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
            out += c;
        else
            out += utf8_encode(high_glyphs[b - 128]);
    }
    return out;
}

char cp437_to_ascii(uint8_t ch) {
    if (ch < 32) return low_ascii[ch];
    if (ch == 127) return low_ascii[32];
    if (ch < 128) return static_cast<char>(ch);
    return high_ascii[ch - 128];
}

char cp437_line_drawing(uint8_t ch) {
    for (const LineDrawing& d : line_drawing)
        if (d.ch == ch) return d.letter;
    // No entry in the table uses the letter 0, so it can only mean that the byte was not found.
    return 0;
}

// Typing 0x00E9 finds high_glyphs[2] and gives 130. The glyphs of the control codes are not
// searched, so 0x2665 gives -1 although byte 3 is shown with it.
int unicode_to_cp437(char32_t c) {
    if (c < 128) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (high_glyphs[i] == c) return 128 + i;
    return -1;
}

}  // namespace td
