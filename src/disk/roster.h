// The current team's roster and the player pool: the player records of the 44 roster
// places, the place map that lets unit slots follow their players, and the pool table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "disk/player_record.h"

namespace td {

// What the pool list shows of a player: 36 of the record's 80 bytes.
class PoolEntry {
public:
    static constexpr int size = 36;
    std::array<uint8_t, size> bytes{};

    static PoolEntry from(const PlayerRecord& record);
    // The last-name field up to its first NUL (at most 14 characters).
    std::string_view last_name() const;
    uint8_t initial() const { return bytes[14]; }
    int receiving_grade() const { return bytes[15]; }
    int v_rating_p() const { return bytes[16]; }
    int v_rating_r() const { return bytes[17]; }
    int position_code(int i) const { return bytes[18 + 2 * (i - 1)]; }
    int position_rating(int i) const { return static_cast<int8_t>(bytes[17 + 2 * i]); }
    int specialty_code(int i) const { return bytes[28 + 2 * (i - 1)]; }
};

struct RosterState {
    std::array<PlayerRecord, roster_places> roster_records{};  // place p at index p - 1
    std::array<int16_t, roster_places> place_map{};
    // Entry pindex for pindex 1..N of PLAYERS; entry 0 stays empty.
    std::vector<PoolEntry> pool_table = std::vector<PoolEntry>(1);
    bool vacancy_caution = false;
};

extern RosterState roster_state;
void reset_roster_state();

inline PlayerRecord& roster_record(int place) {
    return roster_state.roster_records[static_cast<size_t>(place - 1)];
}
inline int16_t& place_map(int place) {
    return roster_state.place_map[static_cast<size_t>(place - 1)];
}
// The pool entry of a pindex; one the pool does not hold gives an empty entry.
const PoolEntry& pool_entry(int pindex);
int pool_size();  // the number of players in the pool table

// Reads record pindex of PLAYERS into the destination; a record the file does not hold
// whole leaves the destination as it was.
void read_player(int pindex, PlayerRecord& destination);
// The player records of all 44 places of the current team; empty places are zeros.
void load_roster();
// The same from the bytes of PLAYERS already read.
void load_roster_from(const std::vector<uint8_t>& players);
// The pool table from the whole of PLAYERS.
void load_pool();

// Puts the player on the first empty place of the current team, with his record; returns
// the place, or 0 when the roster is full.
int add_to_roster(int pindex);

// Makes roster_count agree with the places that hold a player, so that a damaged team
// record is worked on as it stands.
void count_roster_places();
void reset_place_map();
void compact_roster();
void sort_roster();
void remap_unit_slots();

}  // namespace td
