// Rebuilding the twenty sort indexes of the disk in the current directory from PLAYERS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace td {

// What the rebuild keeps of each player: record bytes 0..25 (names), then 32..49 (the
// position entries, byte 40, the specialty count and entries).
constexpr int sort_key_size = 44;
using SortKey = std::array<uint8_t, sort_key_size>;
SortKey sort_key_of(const uint8_t* player_record);

// The twenty lists in the order they are built and written.
constexpr int rebuild_list_count = 20;
struct RebuildList {
    const char* base;              // SRT_ALP, SRT_EB, ...
    int position;                  // 1..15 for a position list, else 0
    std::array<uint8_t, 3> codes;  // the specialty codes of a specialty list, else zeros
};
extern const std::array<RebuildList, rebuild_list_count> rebuild_lists;

// True when the player of key a comes after the player of key b by name: last names,
// then the 14 key bytes from the first name.
bool key_name_after(const SortKey& a, const SortKey& b);

// What the twenty lists of a pool are built from, made once for all of them: for each of
// the players 1..N, his rank in name order (from 0; equal names share one), the rating of
// his first entry of each position (0 when he has none), and the specialty lists he is in.
struct IndexPool {
    std::vector<uint16_t> name_rank;
    std::array<std::vector<int8_t>, 16> first_rating;  // by position code 1..15; 0 is no list's
    std::vector<uint8_t> specialty_lists;              // bit n - 16 for list n (16..19)
    size_t players() const { return name_rank.size(); }
};
// The pool of players 1..keys.size(). Players past 65,535, whom a 16-bit entry cannot
// name, are left out.
IndexPool index_pool(const std::vector<SortKey>& keys);

// A built list: the pindex values in order, and how many passes the neighbour-swapping
// sort of these entries makes (the last of them swaps nothing).
struct BuiltList {
    std::vector<uint16_t> entries;
    int passes = 1;
};
// Builds list n (0..19) of the pool.
BuiltList build_index_list(const IndexPool& pool, int n);
// The same from the keys, for one list alone.
BuiltList build_index_list(const std::vector<SortKey>& keys, int n);

// What extending the lists of a pool needs of each of its players 1..N: his names in the
// words they compare by, and the fields of an IndexPool but the name ranks, which only a
// sort of the whole pool gives.
struct ExtendPool {
    std::vector<std::array<uint64_t, 4>> names;
    IndexPool fields;  // name_rank left empty
    size_t players() const { return names.size(); }
};
ExtendPool extend_pool(const std::vector<SortKey>& keys);

// List n (0..19) of the pool, when its first `old_players` players had `old_entries` as
// that list: when those are exactly what build_index_list gives for those players, the
// list of the whole pool is theirs with the later players merged in, with the same entries
// and pass count as build_index_list gives for the whole pool. Anything else (a stale,
// damaged or foreign list) gives nothing, and the list must be built whole.
std::optional<BuiltList> extend_index_list(const ExtendPool& pool,
                                           const std::vector<uint16_t>& old_entries,
                                           size_t old_players, int n);

// Writes all twenty SRT_ files of the disk in the current directory, showing the pass
// count every tenth pass. A file that cannot be opened or written ends the program with
// status 1 and the message on standard error.
void rebuild_sort_indexes();

// The same after players were added at the end of PLAYERS, the first `old_players` left as
// they were: each list on the disk that is right for those players has the new ones merged
// in, any other is built whole, and a file that already holds its list is not written. The
// files end exactly as rebuild_sort_indexes leaves them, and the same pass counts are shown.
void update_sort_indexes(size_t old_players);

}  // namespace td
