// Builds PLAYERS, LOCATORS and SRT_ files of a test disk from raw offsets, so that tests
// never depend on the code they check to lay the bytes out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/session.h"

namespace td::test {

struct TestPlayer {
    std::string last;
    std::string first;
    std::vector<std::pair<int, int>> positions{};    // (code, rating), up to 4
    std::vector<std::pair<int, int>> specialties{};  // (code, value), up to 4
    int grade = 0;
    int v_p = 0;
    int v_r = 0;
    int injury = 0;
    int number = 0;
    std::vector<int> locators = {0, 0, 0};  // categories 0..2
    std::array<int, 3> rpkcol = {0, 0, 0};  // RUN, PASS, KICK record numbers
    std::array<int, 8> stats = {};          // ST_RUSH .. ST_PK record numbers
    int sacks = 0;                          // 1 + half sacks
};

// The 80 bytes of a player record.
std::vector<uint8_t> player_bytes(const TestPlayer& p);
// Writes PLAYERS and LOCATORS for the players (pindex 1..n in order).
void write_players(const Session& s, const std::vector<TestPlayer>& players);
// An index file's bytes: 16-bit little-endian entries.
std::vector<uint8_t> index_bytes(const std::vector<int>& pindexes);
// 16-bit little-endian words, as the statistics records hold them.
inline std::vector<uint8_t> word_bytes(const std::vector<int>& words) {
    return index_bytes(words);
}

}  // namespace td::test
