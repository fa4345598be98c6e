/*
 * Checks that characters map to the scan code of the physical key that types them, so '1' and '!'
 * both give 0x02.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"

namespace td {
namespace {

TEST(ScanCodes, CharacterKeysCarryThePcScanCodeOfTheirKey) {
    const struct {
        uint8_t ch;
        uint8_t scan;
    } cases[] = {
        {'1', 0x02}, {'7', 0x08}, {'0', 0x0B}, {'!', 0x02}, {'q', 0x10}, {'Q', 0x10},
        {'p', 0x19}, {'a', 0x1E}, {'L', 0x26}, {'z', 0x2C}, {'m', 0x32}, {'/', 0x35},
        {'?', 0x35}, {'.', 0x34}, {27, 0x01},  {8, 0x0E},   {127, 0x0E}, {9, 0x0F},
        {13, 0x1C},  {' ', 0x39}, {3, 0x2E},  // Ctrl-C
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan_code_of_char(c.ch), c.scan) << static_cast<int>(c.ch);
    // An Alt key has character 0, leaving the scan code alone to tell which key it was.
    EXPECT_EQ(alt_key('x'), (Keystroke{0, 0x2D}));
}

}  // namespace
}  // namespace td
