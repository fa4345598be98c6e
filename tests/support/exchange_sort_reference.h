// The index lists as the plain neighbour-swapping sort builds them: repeated passes until
// one swaps nothing, counting the passes. build_index_list must give the same entries and
// the same pass count; the tests and the benchmark both hold it against this.
//
// Header-only, so that the benchmark can use it without the test support library.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/index_rebuild.h"
#include "disk/player_record.h"

namespace td::test {

// Name comparison on the key bytes: the last names, then the 14 bytes from the first name,
// each as a C string of at most 14 bytes (strncmp compares unsigned bytes).
inline bool reference_name_after(const SortKey& a, const SortKey& b) {
    const char* ka = reinterpret_cast<const char*>(a.data());
    const char* kb = reinterpret_cast<const char*>(b.data());
    int c = std::strncmp(ka + 1, kb + 1, 14);
    if (c == 0) c = std::strncmp(ka + 16, kb + 16, 14);
    return c > 0;
}

// List n in build order: 0 alphabetical, 1..15 the position of that code, 16..19 the
// specialty groups KO, PA, OA, TA.
inline BuiltList exchange_sort_list(const std::vector<SortKey>& keys, int n) {
    static constexpr uint8_t groups[4][3] = {{1, 2, 3}, {4, 5, 0}, {9, 10, 11}, {6, 7, 8}};
    const int players = static_cast<int>(keys.size());
    const bool position_list = n >= 1 && n <= 15;

    // Entry 0 is never used; after the players come the end mark and, for an empty list,
    // entry 2, which the first comparison of a pass looks at.
    std::vector<uint16_t> index_list(static_cast<size_t>(players) + 3, 0);
    std::vector<int16_t> index_value(static_cast<size_t>(players) + 3, 0);
    if (n == 0) {
        for (int i = 1; i <= players; ++i) index_list[i] = static_cast<uint16_t>(i);
    } else if (position_list) {
        int c = 1;
        for (int i = 1; i <= players; ++i) {
            const SortKey& k = keys[i - 1];
            int rating = 0;
            for (int e = 0; e < 4; ++e) {
                if (k[26 + 2 * e] == n) {
                    rating = static_cast<int8_t>(k[27 + 2 * e]);
                    break;
                }
            }
            if (rating != 0) {
                index_list[c] = static_cast<uint16_t>(i);
                index_value[c] = static_cast<int16_t>(rating);
                ++c;
            }
        }
    } else {
        const uint8_t* group = groups[n - 16];
        int f = 1;
        for (int i = 1; i <= players; ++i) {
            bool listed = false;
            for (int e = 0; e < 4; ++e) {
                const uint8_t code = keys[i - 1][36 + 2 * e];
                if (code != 0 && (code == group[0] || code == group[1] || code == group[2]))
                    listed = true;
            }
            if (listed) index_list[f++] = static_cast<uint16_t>(i);
        }
    }

    auto key = [&](int q) -> const SortKey& { return keys[index_list[q] - 1u]; };
    BuiltList built;
    built.passes = 0;
    bool swapped = true;
    while (swapped) {
        ++built.passes;
        swapped = false;
        for (int q = 1; n == 0 ? q < players : index_list[q + 1] != 0; ++q) {
            const bool swap = position_list ? index_value[q + 1] > index_value[q] ||
                                                  (index_value[q + 1] == index_value[q] &&
                                                   reference_name_after(key(q), key(q + 1)))
                                            : reference_name_after(key(q), key(q + 1));
            if (swap) {
                std::swap(index_list[q], index_list[q + 1]);
                std::swap(index_value[q], index_value[q + 1]);
                swapped = true;
            }
        }
    }
    for (int q = 1; n == 0 ? q <= players : index_list[q] != 0; ++q)
        built.entries.push_back(index_list[q]);
    return built;
}

// A pool of players whose names and ratings repeat a lot, as a merged disk's pool does:
// few last names (prefixes of each other, bytes from 0x80 up, a full 14-byte one), few
// first names (some filling all 10 bytes, so the bytes after them decide), mostly small
// ratings with zeros and negatives, codes outside the tables, and stray bytes after the NUL
// of some names, which no comparison may look at.
inline std::vector<PlayerRecord> synthetic_pool(int players, uint32_t seed) {
    static constexpr std::string_view last_names[] = {
        "SMITH", "SMITHE", "SMITHERS", "JONES",     "JOHNSON", "BROWN",
        "",      "A",      "ZZ",       "\311CLAIR", "O'NEIL",  "VANDERBERGHEZZ"};
    static constexpr std::string_view first_names[] = {"JOHN",       "JOE", "JO",      "ALEXANDERS",
                                                       "CHRISTOPHE", "",    "\200MILE"};
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t n) { return rng() % n; };
    std::vector<PlayerRecord> pool(static_cast<size_t>(players));
    for (PlayerRecord& p : pool) {
        for (uint8_t& b : p.bytes) b = static_cast<uint8_t>(rng());
        p.set_last_name(last_names[pick(std::size(last_names))]);
        p.set_first_name(first_names[pick(std::size(first_names))]);
        if (pick(4) == 0) {  // a stray byte after the name's NUL
            const size_t at = 1 + p.last_name().size() + 1;
            if (at < 15) p.bytes[at] = static_cast<uint8_t>(rng());
        }
        if (pick(4) == 0) {
            const size_t at = 16 + p.first_name().size() + 1;
            if (at < 26) p.bytes[at] = static_cast<uint8_t>(rng());
        }
        for (int e = 1; e <= position_entries; ++e) {
            const int rating = pick(16) ? static_cast<int>(pick(9)) - 3 : static_cast<int>(rng());
            p.set_position(e, static_cast<int>(pick(17)), rating);
        }
        for (int e = 1; e <= specialty_entries; ++e)
            p.set_specialty(e, pick(2) ? 0 : static_cast<int>(pick(13)), static_cast<int>(pick(3)));
    }
    return pool;
}

inline std::vector<SortKey> keys_of(const std::vector<PlayerRecord>& pool) {
    std::vector<SortKey> keys;
    keys.reserve(pool.size());
    for (const PlayerRecord& p : pool) keys.push_back(sort_key_of(p.bytes.data()));
    return keys;
}

}  // namespace td::test
