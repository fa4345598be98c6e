// Puts test players straight onto the roster in memory, for the tests of what works on
// the current team record and the roster records alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "disk/roster.h"
#include "disk/team_file.h"
#include "support/player_builder.h"

namespace td::test {

// Clears the current team record and the roster.
inline void empty_roster() {
    reset_team_file_state();
    reset_roster_state();
}

inline TestPlayer make_player(const std::string& last, std::vector<std::pair<int, int>> positions,
                              std::vector<std::pair<int, int>> specialties = {}) {
    TestPlayer p;
    p.last = last;
    p.first = "JOE";
    p.positions = std::move(positions);
    p.specialties = std::move(specialties);
    return p;
}

// The player goes onto the place with a pindex of its own (1000 + place).
inline void put_on_roster(int place, const TestPlayer& p) {
    const std::vector<uint8_t> b = player_bytes(p);
    std::copy(b.begin(), b.end(), roster_record(place).bytes.begin());
    current_team().set_roster_player(place, 1000 + place);
}

// Byte 0 and byte 1 of a unit slot.
inline void set_slot(int slot, int unit, int place, int entry) {
    current_team().unit_slot(slot, unit)[0] = static_cast<uint8_t>(place);
    current_team().unit_slot(slot, unit)[1] = static_cast<uint8_t>(entry);
}
inline int slot_byte(int slot, int unit, int which) {
    return static_cast<int8_t>(current_team().unit_slot(slot, unit)[which]);
}

}  // namespace td::test
