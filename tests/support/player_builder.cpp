/*
 * Encodes test players as raw bytes: an 80-byte record each for PLAYERS, four bytes each for
 * LOCATORS, and two bytes per entry for index files. Both player files are written from one pass
 * over the list, so player n starts at 80 * (n - 1) in one and 4 * (n - 1) in the other.
 */
#include "support/player_builder.h"

#include <algorithm>

namespace td::test {

std::vector<uint8_t> player_bytes(const TestPlayer& p) {
    std::vector<uint8_t> b(80, 0);
    // The length byte is capped like the copy, at 14 here and 10 for the first name; shorter names
    // leave zeros behind them.
    b[0] = static_cast<uint8_t>(std::min<size_t>(p.last.size(), 14));
    for (size_t i = 0; i < p.last.size() && i < 14; ++i) b[1 + i] = static_cast<uint8_t>(p.last[i]);
    b[15] = static_cast<uint8_t>(std::min<size_t>(p.first.size(), 10));
    for (size_t i = 0; i < p.first.size() && i < 10; ++i)
        b[16 + i] = static_cast<uint8_t>(p.first[i]);
    b[26] = static_cast<uint8_t>(p.positions.size());
    b[27] = static_cast<uint8_t>(p.injury);
    b[28] = static_cast<uint8_t>(p.number & 0xFF);
    b[29] = static_cast<uint8_t>((p.number >> 8) & 0xFF);
    for (size_t i = 0; i < p.positions.size() && i < 4; ++i) {
        b[32 + 2 * i] = static_cast<uint8_t>(p.positions[i].first);
        // A negative rating is kept as its low byte, so -3 becomes 0xFD.
        b[33 + 2 * i] = static_cast<uint8_t>(p.positions[i].second);
    }
    b[41] = static_cast<uint8_t>(p.specialties.size());
    for (size_t i = 0; i < p.specialties.size() && i < 4; ++i) {
        b[42 + 2 * i] = static_cast<uint8_t>(p.specialties[i].first);
        b[43 + 2 * i] = static_cast<uint8_t>(p.specialties[i].second);
    }
    b[50] = static_cast<uint8_t>(p.v_p);
    b[51] = static_cast<uint8_t>(p.v_r);
    b[52] = static_cast<uint8_t>(p.grade);
    // Low byte first: 300 is stored as 0x2C, 0x01. The words below run without a gap from byte 56
    // to the record's last, 79.
    auto word = [&](size_t offset, int v) {
        b[offset] = static_cast<uint8_t>(v & 0xFF);
        b[offset + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    for (size_t k = 0; k < 3; ++k) word(56 + 2 * k, p.rpkcol[k]);
    for (size_t k = 0; k < 8; ++k) word(62 + 2 * k, p.stats[k]);
    word(78, p.sacks);
    return b;
}

void write_players(const Session& s, const std::vector<TestPlayer>& players) {
    std::vector<uint8_t> bytes, locators;
    for (const TestPlayer& p : players) {
        const std::vector<uint8_t> b = player_bytes(p);
        bytes.insert(bytes.end(), b.begin(), b.end());
        // at() throws if a test gives fewer than three locators, rather than reading past the
        // vector.
        for (int c = 0; c < 3; ++c) locators.push_back(static_cast<uint8_t>(p.locators.at(c)));
        locators.push_back(0);
    }
    s.write_file("PLAYERS", bytes);
    s.write_file("LOCATORS", locators);
}

std::vector<uint8_t> index_bytes(const std::vector<int>& pindexes) {
    std::vector<uint8_t> b;
    for (int v : pindexes) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return b;
}

}  // namespace td::test
