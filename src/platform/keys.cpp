#include "platform/keys.h"

namespace td {

namespace {
// The main block of the PC keyboard, unshifted and shifted, in scan-code order from 02h;
// '\1' stands where a key has no character (Backspace, Tab, Enter, Ctrl, left Shift).
constexpr char plain[] = "1234567890-=\1\1qwertyuiop[]\1\1asdfghjkl;'`\1\\zxcvbnm,./";
constexpr char shifted[] = "!@#$%^&*()_+\1\1QWERTYUIOP{}\1\1ASDFGHJKL:\"~\1|ZXCVBNM<>?";
static_assert(sizeof plain == sizeof shifted);
}  // namespace

uint8_t scan_code_of_char(uint8_t ch) {
    switch (ch) {
        case 27:
            return 0x01;
        case 8:
        case 127:
            return 0x0E;
        case 9:
            return 0x0F;
        case 13:
        case 10:
            return 0x1C;
        case ' ':
            return 0x39;
        default:
            break;
    }
    if (ch >= 1 && ch <= 26) ch = static_cast<uint8_t>('a' + ch - 1);  // Ctrl+letter
    for (unsigned i = 0; i + 1 < sizeof plain; ++i)
        if (plain[i] != '\1' &&
            (ch == static_cast<uint8_t>(plain[i]) || ch == static_cast<uint8_t>(shifted[i])))
            return static_cast<uint8_t>(0x02 + i);
    return 0;
}

}  // namespace td
