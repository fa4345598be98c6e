// The draft screen's tests in a real pseudo-terminal share their disk: the demo disk of
// seed 7, with the files the pool and the rosters are read from.
#pragma once

#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace td::e2e {

struct DraftDemo {
    TempDir tmp;
    fs::path disk = tmp.path / "disk";
    bool made = make_demo_disk(disk, "--seed 7");
    std::vector<uint8_t> league = bytes_of(disk / "LEAGUE.001");
    std::vector<uint8_t> teams = bytes_of(disk / "TEAMS.001");
    std::vector<uint8_t> players = bytes_of(disk / "PLAYERS.001");
    std::vector<uint8_t> alphabetical = bytes_of(disk / "SRT_ALP.001");
    // The first team of the first division, the one the league list highlights.
    int tslot = league.size() > 79 ? word(league, 78) : 0;
};

// The pool line's name column: the last name and the initial, in 13 characters.
inline std::string pool_name(const std::vector<uint8_t>& players, int pindex) {
    const size_t r = 80 * static_cast<size_t>(pindex - 1);
    std::string name(reinterpret_cast<const char*>(&players.at(r + 1)), players.at(r));
    name = name.c_str();
    name += ' ';
    if (players.at(r + 16) != 0) name += static_cast<char>(players.at(r + 16));
    name.resize(13, ' ');
    return name;
}

// The marks column of the pool's 19 lines.
inline std::string pool_marks(const Terminal& t) {
    std::string m;
    for (int row = 5; row <= 23; ++row) m += t.text(row, 15, 1);
    return m;
}

}  // namespace td::e2e
