// The sort indexes: ready-made orders of the player pool, one SRT_ file each, and the
// index buffer the pool list shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace td {

// sort_type codes: 1..15 the positions, 21 kickers, 24 punters, 26 punt returners,
// 29 kickoff returners, 44 alphabetical.
constexpr int sort_alphabetical = 44;
constexpr int sort_kickers = 21;
constexpr int sort_punters = 24;
constexpr int sort_punt_returners = 26;
constexpr int sort_kickoff_returners = 29;
inline bool is_position_sort(int sort_type) {
    return sort_type >= 1 && sort_type <= 15;
}
inline bool is_specialty_sort(int sort_type) {
    return sort_type >= 21 && sort_type <= 31;
}

// By position code 1..15 (index 0 empty).
extern const std::array<const char*, 16> position_file_codes;
extern const std::array<const char*, 16> position_group_names;

// The menu's 20 entries in order: their sort_type and text.
struct SortMenuEntry {
    int sort_type;
    const char* text;
};
extern const std::array<SortMenuEntry, 20> sort_menu;

// "SRT_ALP", "SRT_EB", ...; empty for a code that names no index.
std::string sort_index_base(int sort_type);

struct SortIndexState {
    // Entries 1..index_last are pindex values; entry 0 is never used. An empty index
    // has index_last 0.
    std::vector<uint16_t> entries = std::vector<uint16_t>(1);
    int index_first = 1;
    int index_last = 0;
    int sort_type = sort_alphabetical;
};
extern SortIndexState sort_index_state;
void reset_sort_index_state();

// The pindex of an entry of the loaded index; 0 for a position outside it.
int index_entry(int position);

// Loads the index file of the code (the whole file, however long) into the buffer.
void load_sort_index(int sort_type);

}  // namespace td
