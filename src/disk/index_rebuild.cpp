#include "disk/index_rebuild.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "disk/disk_files.h"
#include "disk/player_record.h"
#include "platform/bytes.h"
#include "platform/dos.h"
#include "platform/program_end.h"
#include "screen/video.h"

namespace td {

const std::array<RebuildList, rebuild_list_count> rebuild_lists = {{
    {"SRT_ALP", 0, {0, 0, 0}},  {"SRT_EB", 1, {0, 0, 0}},  {"SRT_TE", 2, {0, 0, 0}},
    {"SRT_HB", 3, {0, 0, 0}},   {"SRT_FB", 4, {0, 0, 0}},  {"SRT_QB", 5, {0, 0, 0}},
    {"SRT_OT", 6, {0, 0, 0}},   {"SRT_OG", 7, {0, 0, 0}},  {"SRT_CN", 8, {0, 0, 0}},
    {"SRT_DE", 9, {0, 0, 0}},   {"SRT_DT", 10, {0, 0, 0}}, {"SRT_LB", 11, {0, 0, 0}},
    {"SRT_ML", 12, {0, 0, 0}},  {"SRT_CB", 13, {0, 0, 0}}, {"SRT_FS", 14, {0, 0, 0}},
    {"SRT_SS", 15, {0, 0, 0}},  {"SRT_KO", 0, {1, 2, 3}},  {"SRT_PA", 0, {4, 5, 0}},
    {"SRT_OA", 0, {9, 10, 11}}, {"SRT_TA", 0, {6, 7, 8}},
}};

namespace {

// Key offsets.
constexpr int key_last_name = 1;
constexpr int key_first_name = 16;
constexpr int key_positions = 26;
constexpr int key_specialties = 36;
// Bytes of each name that are compared: the last-name field, and from the first name on.
constexpr size_t name_bytes = 14;

constexpr size_t most_indexed_players = 65535;
constexpr int first_specialty_list = 16;

// n bytes from p as the top of a word, the first byte highest.
uint64_t big_endian(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// The name_bytes bytes at p as two words, cut at the first NUL: nothing after it counts.
void name_field_words(const uint8_t* p, uint64_t* out) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t words[2] = {big_endian(p, 8), big_endian(p + 8, name_bytes - 8)};
    out[1] = 0;
    for (int i = 0; i < 2; ++i) {
        // 0x80 in each byte that is 0, and nowhere else. The second word's unused bottom
        // bytes count as NULs after the field's end, which changes nothing.
        const uint64_t nul = ~(((words[i] & low7) + low7) | words[i] | low7);
        if (nul == 0) {
            out[i] = words[i];
            continue;
        }
        const int kept = std::countl_zero(nul) / 8;  // bytes before the NUL
        out[i] = kept == 0 ? 0 : words[i] & ~uint64_t{0} << (64 - 8 * kept);
        return;
    }
}

// A player's names as the sort compares them, in words that compare in turn as the name
// bytes do, unsigned: the last name, then the 14 key bytes from the first name.
using NameWords = std::array<uint64_t, 4>;

NameWords name_words(const SortKey& key) {
    NameWords words;
    name_field_words(&key[key_last_name], &words[0]);
    name_field_words(&key[key_first_name], &words[2]);
    return words;
}

bool name_less(const NameWords& a, const NameWords& b) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return a.back() < b.back();
}

// An entry of a list being built, as one number whose order is the list's order: 127 - the
// rating (0 outside the position lists) so that a higher rating comes first, then the name
// rank, then the entry's place before sorting, so that equal keys keep their order.
constexpr int place_bits = 24;
constexpr uint64_t place_mask = (uint64_t{1} << place_bits) - 1;
uint64_t entry_order(int rating, uint16_t rank, size_t place) {
    return static_cast<uint64_t>(127 - rating) << (place_bits + 16) | uint64_t{rank} << place_bits |
           place;
}

// Sorts order numbers that come in the order of their places by what lies above the place,
// a byte at a time from the lowest, each pass keeping the order the one before left.
void sort_by_order(std::vector<uint64_t>& order) {
    std::vector<uint64_t> scratch(order.size());
    for (int shift = place_bits; shift < place_bits + 24; shift += 8) {
        std::array<size_t, 257> start{};
        for (uint64_t x : order) ++start[((x >> shift) & 0xFF) + 1];
        // A byte that is the same in every entry orders nothing.
        if (std::find(start.begin(), start.end(), order.size()) != start.end()) continue;
        for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        for (uint64_t x : order) scratch[start[(x >> shift) & 0xFF]++] = x;
        order.swap(scratch);
    }
}

void console_failure(const std::string& text) {
    dos::console_error("\n" + text + "\n");
    end_program(1);
}

}  // namespace

SortKey sort_key_of(const uint8_t* record) {
    SortKey key{};
    std::memcpy(key.data(), record, 26);
    std::memcpy(key.data() + 26, record + PlayerRecord::position_entries_offset, 18);
    return key;
}

bool key_name_after(const SortKey& a, const SortKey& b) {
    return name_less(name_words(b), name_words(a));
}

IndexPool index_pool(const std::vector<SortKey>& keys) {
    const size_t players = std::min(keys.size(), most_indexed_players);
    IndexPool pool;

    struct Named {
        NameWords words;
        uint32_t player;
    };
    std::vector<Named> named(players);
    for (size_t i = 0; i < players; ++i) named[i] = {name_words(keys[i]), static_cast<uint32_t>(i)};
    std::sort(named.begin(), named.end(),
              [](const Named& a, const Named& b) { return name_less(a.words, b.words); });
    pool.name_rank.resize(players);
    uint16_t rank = 0;
    for (size_t at = 0; at < players; ++at) {
        if (at > 0 && name_less(named[at - 1].words, named[at].words)) ++rank;
        pool.name_rank[named[at].player] = rank;
    }

    // The specialty lists of each specialty code: bit n - 16 for list n.
    std::array<uint8_t, 256> lists_of_specialty{};
    for (int n = first_specialty_list; n < rebuild_list_count; ++n)
        for (uint8_t code : rebuild_lists[static_cast<size_t>(n)].codes)
            if (code != 0)
                lists_of_specialty[code] |= static_cast<uint8_t>(1u << (n - first_specialty_list));

    for (std::vector<int8_t>& ratings : pool.first_rating) ratings.assign(players, 0);
    pool.specialty_lists.assign(players, 0);
    for (size_t i = 0; i < players; ++i) {
        const SortKey& k = keys[i];
        // All four entries count, whatever the counts say. Going backwards, the first entry
        // of a position is the last one written; codes of no position go to entry 0.
        for (int e = position_entries - 1; e >= 0; --e) {
            const uint8_t code = k[static_cast<size_t>(key_positions + 2 * e)];
            pool.first_rating[code <= position_code_count ? code : 0][i] =
                static_cast<int8_t>(k[static_cast<size_t>(key_positions + 2 * e + 1)]);
        }
        for (int e = 0; e < specialty_entries; ++e)
            pool.specialty_lists[i] |=
                lists_of_specialty[k[static_cast<size_t>(key_specialties + 2 * e)]];
    }
    return pool;
}

BuiltList build_index_list(const IndexPool& pool, int n) {
    const RebuildList& list = rebuild_lists[static_cast<size_t>(n)];
    const size_t players = pool.players();
    const int8_t* rating =
        list.position != 0 ? pool.first_rating[static_cast<size_t>(list.position)].data() : nullptr;
    const unsigned specialty_bit = n >= first_specialty_list ? 1u << (n - first_specialty_list) : 0;

    // Each player is written at the end of the list and counted in only when he belongs
    // there: no branch to mispredict per player.
    std::vector<uint64_t> order(players);
    std::vector<uint16_t> pindex_at(players);  // by place before sorting
    size_t count = 0;
    for (size_t i = 0; i < players; ++i) {
        const int r = rating ? rating[i] : 0;
        const bool listed =
            rating ? r != 0 : specialty_bit == 0 || (pool.specialty_lists[i] & specialty_bit);
        order[count] = entry_order(r, pool.name_rank[i], count);
        pindex_at[count] = static_cast<uint16_t>(i + 1);
        count += listed;
    }
    order.resize(count);

    // The order numbers are all different, so sorting them leaves the entries where the
    // neighbour-swapping passes do. Each of those passes moves every entry that still has
    // entries before it that must pass it one place forward, and the entry that waits
    // longest ends up the farthest forward of where it started: the passes are one more
    // than that distance.
    sort_by_order(order);
    BuiltList built;
    built.entries.reserve(order.size());
    size_t farthest = 0;
    for (size_t at = 0; at < order.size(); ++at) {
        const size_t place = order[at] & place_mask;
        if (place > at) farthest = std::max(farthest, place - at);
        built.entries.push_back(pindex_at[place]);
    }
    built.passes = 1 + static_cast<int>(farthest);
    return built;
}

BuiltList build_index_list(const std::vector<SortKey>& keys, int n) {
    return build_index_list(index_pool(keys), n);
}

void rebuild_sort_indexes() {
    const std::string players_name = disk_file_name("PLAYERS");
    std::vector<SortKey> keys;
    {
        dos::FileError error = dos::FileError::none;
        std::vector<uint8_t> bytes;
        // Players past what an entry can name are not read at all.
        if (!read_whole_file(players_name, bytes, &error,
                             static_cast<size_t>(most_indexed_players) * player_record_size))
            console_failure(error == dos::FileError::not_regular
                                ? players_name + " is not a regular file"
                                : "could not open " + players_name);
        for (size_t at = 0; at + player_record_size <= bytes.size(); at += player_record_size)
            keys.push_back(sort_key_of(&bytes[at]));
    }
    IndexPool pool = index_pool(keys);

    // The indexes are derived from PLAYERS: written in place and flushed in one round.
    DerivedFiles derived;
    for (int n = 0; n < rebuild_list_count; ++n) {
        // PLAYERS is looked at again before each list: it must still be there, and a
        // shorter file lists fewer players.
        const int64_t now =
            open_disk_file("PLAYERS", Access::read).record_count(player_record_size);
        if (now < static_cast<int64_t>(pool.players())) {
            keys.resize(static_cast<size_t>(now));
            pool = index_pool(keys);
        }

        const BuiltList built = build_index_list(pool, n);
        for (int pass = 10; pass <= built.passes; pass += 10) screen_printf("%d  \r", pass);

        std::vector<uint8_t> bytes(built.entries.size() * 2);
        for (size_t i = 0; i < built.entries.size(); ++i) set_le16(&bytes[2 * i], built.entries[i]);
        // The file holds exactly the new list: a longer old one does not keep its tail.
        derived.write(rebuild_lists[static_cast<size_t>(n)].base, bytes);
    }
    derived.flush();
}

}  // namespace td
