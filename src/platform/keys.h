// A keystroke as the PC keyboard BIOS delivers it: character code and scan code.
#pragma once

#include <cstdint>

namespace td {

struct Keystroke {
    uint8_t ch = 0;    // character code; 0 for an extended key
    uint8_t scan = 0;  // PC scan code
    bool operator==(const Keystroke&) const = default;
};

// Scan codes of the extended keys the program knows.
namespace scan {
constexpr uint8_t f1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t home = 0x47;
constexpr uint8_t up = 0x48;
constexpr uint8_t page_up = 0x49;
constexpr uint8_t left = 0x4B;
constexpr uint8_t right = 0x4D;
constexpr uint8_t end = 0x4F;
constexpr uint8_t down = 0x50;
constexpr uint8_t page_down = 0x51;
constexpr uint8_t insert = 0x52;
constexpr uint8_t del = 0x53;
}  // namespace scan

// Scan codes of the character keys, for keystrokes built from a plain character.
uint8_t scan_code_of_char(uint8_t ch);
inline Keystroke char_key(uint8_t ch) {
    return Keystroke{ch, scan_code_of_char(ch)};
}
inline Keystroke extended_key(uint8_t scan_code) {
    return Keystroke{0, scan_code};
}
// Alt+letter: character 0 and the letter's scan code.
inline Keystroke alt_key(char letter) {
    return Keystroke{0, scan_code_of_char(static_cast<uint8_t>(letter))};
}

}  // namespace td
