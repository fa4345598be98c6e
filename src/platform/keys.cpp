#include "platform/keys.h"

#include <cctype>
#include <cstring>

namespace td {

uint8_t scan_code_of_char(uint8_t ch) {
    // The PC keyboard's make codes of the main block, by unshifted key.
    static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    switch (ch) {
        case 27: return 0x01;
        case 8: case 127: return 0x0E;
        case 9: return 0x0F;
        case 13: case 10: return 0x1C;
        case ' ': return 0x39;
        default: break;
    }
    static const char shifted[] = "!@#$%^&*()_+";
    static const char plain[] = "1234567890-=";
    int c = std::tolower(ch);
    if (const char* s = std::strchr(shifted, c); s && c) c = plain[s - shifted];
    if (c == '{') c = '[';
    if (c == '}') c = ']';
    if (c == ':') c = ';';
    if (c == '"') c = '\'';
    if (c == '~') c = '`';
    if (c == '|') c = '\\';
    if (c == '<') c = ',';
    if (c == '>') c = '.';
    if (c == '?') c = '/';
    if (c >= 1 && c <= 26 && ch == c) c = 'a' + c - 1;  // Ctrl+letter
    for (int r = 0; r < 4; ++r) {
        if (const char* p = std::strchr(rows[r], c); p && c) return static_cast<uint8_t>(first[r] + (p - rows[r]));
    }
    return 0;
}

}  // namespace td
