/*
 * Rebuilds the sorted player lists, each a file of 16-bit player numbers counted from 1 in PLAYERS
 * order. rebuild_sort_indexes reads PLAYERS once and keeps a short SortKey of each record, then
 * has build_index_list pick and sort the players for one row of rebuild_lists at a time and writes
 * the result over that row's file. The sort also works out how many passes a neighbour-swapping
 * sort would have needed, which serves only for the progress display.
 */
#include "merge/index_rebuild.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "draft/player_record.h"
#include "platform/bytes.h"
#include "platform/dos.h"
#include "platform/program_end.h"
#include "screen/video.h"
#include "shell/disk_files.h"

namespace td {

// Row 0 takes every player, rows 1 to 15 those with the position code in the second column, and
// rows 16 to 19 those with one of the specialty codes. A zero in the codes is only filler. Row 0
// has position 0 like the specialty rows, so build_index_list has to test for n == 0 first.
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
// Pairs of a position code and a signed rating, in the ten bytes before the specialties.
constexpr int key_positions = 26;
constexpr int key_specialties = 36;

// A 16-bit index entry can name no player past this one.
constexpr int64_t most_indexed_players = 65535;

struct Entry {
    uint16_t pindex;
    int value;  // the rating a position list is sorted by
};

// Sorts stably, so that the result is the one the neighbour-swapping passes reach, and
// counts for each entry how many entries before it must pass it: the passes that sort
// needs are one more than the largest count.
template <typename After>
int sort_counting_passes(std::vector<Entry>& v, After after) {
    std::vector<Entry> scratch(v.size());
    std::vector<int> counts(v.size(), 0), scratch_counts(v.size());
    int most = 0;
    // Merges runs of 1, 2, 4 and so on, adding to a right entry's count the left entries still
    // waiting when it goes ahead. For 3 2 1 the first round gives 2 3 and 1, with a count of 1 for
    // the 2; in the second, 1 goes ahead of both and gets 2. The largest count is 2, so the answer
    // is 3 passes: two that swap and one that finds nothing to do.
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            // Near the end a run may be short or have no partner; with mid equal to hi it is just
            // copied.
            const size_t mid = std::min(lo + width, v.size());
            const size_t hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, out = lo;
            while (i < mid || j < hi) {
                // The right entry goes first only when the left one is strictly after it;
                // then every left entry still waiting is after it too, and passes it.
                const bool right = j < hi && (i == mid || after(v[i], v[j]));
                if (right) {
                    scratch_counts[out] = counts[j] + static_cast<int>(mid - i);
                    scratch[out++] = v[j++];
                } else {
                    scratch_counts[out] = counts[i];
                    scratch[out++] = v[i++];
                }
            }
        }
        v.swap(scratch);
        counts.swap(scratch_counts);
    }
    for (int c : counts) most = std::max(most, c);
    return 1 + most;
}

// The callers carry on with the file right after this call, so they depend on end_program not
// returning.
void write_failure(const char* what, const std::string& name) {
    dos::console_error("\ncould not " + std::string(what) + " " + name + "\n");
    end_program(1);
}

}  // namespace

// Joins two pieces of the record: its first 26 bytes, which hold the names, and the 18 bytes of
// position and specialty pairs, which land at offset 26. The key_ offsets above count within this
// key, not within the record.
SortKey sort_key_of(const uint8_t* record) {
    SortKey key{};
    std::memcpy(key.data(), record, 26);
    std::memcpy(key.data() + 26, record + PlayerRecord::position_entries_offset, 18);
    return key;
}

bool key_name_after(const SortKey& a, const SortKey& b) {
    const int c = compare_name_field(&a[key_last_name], &b[key_last_name], last_name_limit);
    if (c != 0) return c > 0;
    return compare_name_field(&a[key_first_name], &b[key_first_name], 14) > 0;
}

// n must be a valid row of rebuild_lists; it is not checked here. An empty keys gives an empty
// list and 1 pass.
BuiltList build_index_list(const std::vector<SortKey>& keys, int n) {
    const RebuildList& list = rebuild_lists[static_cast<size_t>(n)];
    std::vector<Entry> entries;
    for (size_t i = 0; i < keys.size(); ++i) {
        const SortKey& k = keys[i];
        // Fits in 16 bits because rebuild_sort_indexes reads no more than most_indexed_players
        // records.
        const uint16_t pindex = static_cast<uint16_t>(i + 1);
        if (n == 0) {
            entries.push_back({pindex, 0});
        } else if (list.position != 0) {
            // The first entry of the position counts, whatever the position count says.
            for (int e = 0; e < position_entries; ++e) {
                if (k[static_cast<size_t>(key_positions + 2 * e)] != list.position) continue;
                const int rating =
                    static_cast<int8_t>(k[static_cast<size_t>(key_positions + 2 * e + 1)]);
                // A rating of 0 keeps the player off the list, and a later entry for the same
                // position is not looked at.
                if (rating != 0) entries.push_back({pindex, rating});
                break;
            }
        } else {
            bool listed = false;
            for (int e = 0; e < specialty_entries; ++e) {
                const uint8_t code = k[static_cast<size_t>(key_specialties + 2 * e)];
                // Without the test for 0, an entry with code 0 would match the filler in a row
                // such as {4, 5, 0}.
                listed = listed || (code != 0 && std::find(list.codes.begin(), list.codes.end(),
                                                           code) != list.codes.end());
            }
            if (listed) entries.push_back({pindex, 0});
        }
    }
    auto key = [&](const Entry& e) -> const SortKey& { return keys[e.pindex - 1u]; };
    BuiltList built;
    if (list.position != 0) {
        built.passes = sort_counting_passes(entries, [&](const Entry& a, const Entry& b) {
            // Puts the highest rating first and orders equal ratings by name. Players equal in
            // both stay in PLAYERS order, because the sort is stable.
            return b.value > a.value || (a.value == b.value && key_name_after(key(a), key(b)));
        });
    } else {
        built.passes = sort_counting_passes(entries, [&](const Entry& a, const Entry& b) {
            return key_name_after(key(a), key(b));
        });
    }
    built.entries.reserve(entries.size());
    for (const Entry& e : entries) built.entries.push_back(e.pindex);
    return built;
}

void rebuild_sort_indexes() {
    const std::string players_name = disk_file_name("PLAYERS");
    std::vector<SortKey> keys;
    {
        File players = dos::open_existing(players_name, false);
        if (!players.is_open()) write_failure("open", players_name);
        const int64_t count = std::min<int64_t>(
            std::max<int64_t>(players.size(), 0) / player_record_size, most_indexed_players);
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * player_record_size);
        const int64_t got = players.seek(0) ? players.read(bytes.data(), bytes.size()) : 0;
        // Only records read in full become keys; a partial one at the end is dropped.
        for (int64_t at = 0; at + player_record_size <= got; at += player_record_size)
            keys.push_back(sort_key_of(&bytes[static_cast<size_t>(at)]));
    }

    for (int n = 0; n < rebuild_list_count; ++n) {
        // PLAYERS is looked at again before each list: it must still be there.
        const int64_t now = open_disk_file("PLAYERS").record_count(player_record_size);
        // Starts from the full set for each list, so a cut made for one does not carry over to the
        // next. If PLAYERS has become shorter, the players past its end are left out; records
        // added since the first read are not picked up.
        std::vector<SortKey> current = keys;
        if (now < static_cast<int64_t>(current.size())) current.resize(static_cast<size_t>(now));

        const BuiltList built = build_index_list(current, n);
        // Shows every tenth pass, each number over the last: 25 passes print 10 and then 20, and
        // fewer than 10 print nothing.
        for (int pass = 10; pass <= built.passes; pass += 10) screen_printf("%d  \r", pass);

        const std::string name = disk_file_name(rebuild_lists[static_cast<size_t>(n)].base);
        File file = dos::open_or_create(name);
        if (!file.is_open()) write_failure("open", name);
        // Two bytes for each player, low byte first, with no header: three players make a file of
        // 6 bytes.
        std::vector<uint8_t> bytes(built.entries.size() * 2);
        for (size_t i = 0; i < built.entries.size(); ++i) set_le16(&bytes[2 * i], built.entries[i]);
        // The file holds exactly the new list: a longer old one must not keep its tail.
        if (!file.seek(0) ||
            file.write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) ||
            !file.truncate(static_cast<int64_t>(bytes.size())))
            write_failure("write", name);
    }
}

}  // namespace td
