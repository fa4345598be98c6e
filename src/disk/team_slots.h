// Team records in TEAMS, the 150 team slots in TSLOTS, and the team name cache.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace td {

constexpr int max_tslots = 150;
constexpr int team_record_size = 514;
constexpr int team_name_limit = 14;  // city and nickname
constexpr int name_cache_entry_size = 32;

// A team record: 514 bytes with named fields.
class TeamRecord {
public:
    static constexpr int year_offset = 30;
    static constexpr int tslot_offset = 32;
    static constexpr int roster_count_offset = 33;
    static constexpr int home_disk_offset = 38;
    static constexpr int unit_table_offset = 44;
    static constexpr int locator_blocks_offset = 330;
    static constexpr int roster_players_offset = 426;
    static_assert(roster_players_offset + 44 * 2 == team_record_size);
    static_assert(locator_blocks_offset + 3 * 32 == roster_players_offset);

    std::array<uint8_t, team_record_size> bytes{};

    std::string_view city() const;
    std::string_view nickname() const;
    void set_city(std::string_view text);      // cut to 14 characters
    void set_nickname(std::string_view text);  // cut to 14 characters
    int year() const { return le16(&bytes[year_offset]); }
    void set_year(int v) { set_le16(&bytes[year_offset], v); }
    int tslot() const { return bytes[tslot_offset]; }  // unsigned
    void set_tslot(int v) { bytes[tslot_offset] = static_cast<uint8_t>(v); }
    int roster_count() const { return bytes[roster_count_offset]; }
    void set_roster_count(int v) { bytes[roster_count_offset] = static_cast<uint8_t>(v); }
    int home_disk() const { return le16(&bytes[home_disk_offset]); }
    void set_home_disk(int v) { set_le16(&bytes[home_disk_offset], v); }
    // Roster place k is 1..44.
    int roster_player(int k) const { return le16(&bytes[424 + 2 * k]); }
    void set_roster_player(int k, int pindex) { set_le16(&bytes[424 + 2 * k], pindex); }
    // Unit slot k (1..11) of unit type u (1..13): two bytes, the first a roster place.
    uint8_t* unit_slot(int k, int u) {
        return &bytes[unit_table_offset + 26 * (k - 1) + 2 * (u - 1)];
    }
    uint8_t* locator_block(int i) { return &bytes[locator_blocks_offset + 32 * i]; }
};

// An entry of the team name cache: the first 32 bytes of a team record.
class TeamNameEntry {
public:
    std::array<uint8_t, name_cache_entry_size> bytes{};
    std::string_view city() const;
    std::string_view nickname() const;
    void set_city(std::string_view text);
    void set_nickname(std::string_view text);
    int year() const { return le16(&bytes[30]); }
    void set_year(int v) { set_le16(&bytes[30], v); }
    // City, a blank and nickname, cut to the given length.
    std::string display_name(size_t limit = 24) const;
};

struct TeamSlotState {
    // Entry 0 stands for an empty place and is all zeros.
    std::array<TeamNameEntry, max_tslots + 1> team_name_cache{};
    bool cache_loaded = false;
};

extern TeamSlotState team_slot_state;
void reset_team_slot_state();

// A team's slot number: 1..150. Anything else read from a disk refers to no team.
inline bool valid_tslot(int tslot) {
    return tslot >= 1 && tslot <= max_tslots;
}

// The cache entry of a tslot; tslots outside 1..150 give the empty entry 0.
TeamNameEntry& team_name(int tslot);

int allocate_tslot();  // lowest free tslot, marked in use; 0 when none is free
void set_tslot(int tslot, bool in_use);
int count_free_tslots();
// TSLOTS read once and changed in memory, for an operation that takes or frees several
// tslots: it writes the file once, when the other files are ready for the change.
class TslotTable {
public:
    TslotTable();  // reads TSLOTS
    int take();    // lowest free tslot, marked in use here; 0 when none is free
    void set(int tslot, bool in_use);
    void write() const;  // all 150 bytes at once, as one rewrite

private:
    std::array<uint8_t, max_tslots> slots_{};
};
// Frees the tslots with one write of TSLOTS; nothing is written when there are none.
void free_tslots(const std::vector<int>& tslots);

void write_team_names(int tslot, bool creating);
void clear_team_record(int tslot);
void load_team_name_cache();
void free_team_name_cache();

}  // namespace td
