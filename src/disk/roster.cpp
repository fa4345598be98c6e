/*
 * Keeps the current team's 44 places, their player records and the pool table in one shared state,
 * which the loaders fill from PLAYERS. The team record names each place's player by pindex, and
 * the record and the place map of a place sit beside it under the same place number. Moves work in
 * steps: reset_place_map numbers the places, compacting or sorting carries those old numbers along
 * with the players, and remap_unit_slots turns old numbers in the unit slots into new ones.
 * Sorting runs the last step itself, while compacting leaves it to the caller.
 */
#include "disk/roster.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "disk/disk_files.h"
#include "disk/team_file.h"

namespace td {

RosterState roster_state;
void reset_roster_state() {
    roster_state = RosterState{};
}

// The length byte of the last name is left behind, so the entry's name ends at its first NUL or
// after 14 characters.
PoolEntry PoolEntry::from(const PlayerRecord& record) {
    PoolEntry e;
    const uint8_t* r = record.bytes.data();
    std::memcpy(&e.bytes[0], r + 1, last_name_limit);
    e.bytes[14] = r[PlayerRecord::first_name_offset + 1];
    e.bytes[15] = r[PlayerRecord::receiving_grade_offset];
    e.bytes[16] = r[PlayerRecord::v_rating_p_offset];
    e.bytes[17] = r[PlayerRecord::v_rating_r_offset];
    // Record bytes 32 to 49 go over in one piece: the position entries land at 18 to 25, the
    // specialty count at 27 and the specialty entries at 28 to 35, where the accessors of
    // PoolEntry look for them.
    std::memcpy(&e.bytes[18], r + PlayerRecord::position_entries_offset, 18);
    return e;
}

std::string_view PoolEntry::last_name() const {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    return {p, strnlen(p, last_name_limit)};
}

// The reference points into the pool table, so it must not be kept across load_pool, which
// rebuilds the table. Zero, negative and too large values share one blank entry.
const PoolEntry& pool_entry(int pindex) {
    static const PoolEntry empty;
    const auto& table = roster_state.pool_table;
    return pindex >= 1 && static_cast<size_t>(pindex) < table.size()
               ? table[static_cast<size_t>(pindex)]
               : empty;
}

int pool_size() {
    return static_cast<int>(roster_state.pool_table.size()) - 1;
}

void read_player(int pindex, PlayerRecord& destination) {
    DiskFile file = open_disk_file("PLAYERS", Access::read);
    PlayerRecord record;
    if (file.read_record(pindex, record.bytes.data(), player_record_size) == player_record_size)
        destination = record;
}

void load_roster() {
    const TeamRecord& team = current_team();
    // Places without a player are skipped below, so the records of the team loaded before must be
    // wiped first.
    roster_state.roster_records.fill(PlayerRecord{});
    DiskFile file = open_disk_file("PLAYERS", Access::read);
    for (int p = 1; p <= roster_places; ++p) {
        const int pindex = team.roster_player(p);
        if (pindex <= 0) continue;
        // A place past the end of PLAYERS stays empty.
        PlayerRecord record;
        if (file.read_record(pindex, record.bytes.data(), player_record_size) == player_record_size)
            roster_record(p) = record;
    }
}

void load_roster_from(const std::vector<uint8_t>& players) {
    const TeamRecord& team = current_team();
    roster_state.roster_records.fill(PlayerRecord{});
    for (int p = 1; p <= roster_places; ++p) {
        const int pindex = team.roster_player(p);
        if (pindex <= 0) continue;
        // A place past the end of PLAYERS stays empty.
        const size_t end = static_cast<size_t>(pindex) * player_record_size;
        // The end offset is tested, so a record cut short is not copied: pindex 3 takes bytes 160
        // to 239 and needs at least 240 bytes.
        if (end <= players.size())
            std::memcpy(roster_record(p).bytes.data(), &players[end - player_record_size],
                        player_record_size);
    }
}

void load_pool() {
    DiskFile file = open_disk_file("PLAYERS", Access::read);
    const int64_t count = file.record_count(player_record_size);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * player_record_size);
    const size_t got = file.read_at(0, bytes.data(), bytes.size());
    auto& table = roster_state.pool_table;
    // The blank entry 0 goes in first, so that the first record lands at index 1 and a pindex
    // works as an index directly.
    table.assign(1, PoolEntry{});
    table.reserve(static_cast<size_t>(count) + 1);
    PlayerRecord record;
    // Goes by the bytes really read and drops a partial record at the end: 200 bytes give the
    // records at 0 and 80, and the one at 160 would need 240.
    for (size_t at = 0; at + player_record_size <= got; at += player_record_size) {
        std::memcpy(record.bytes.data(), &bytes[at], player_record_size);
        table.push_back(PoolEntry::from(record));
    }
}

int add_to_roster(int pindex) {
    TeamRecord& team = current_team();
    for (int p = 1; p <= roster_places; ++p) {
        if (team.roster_player(p) != 0) continue;
        team.set_roster_player(p, pindex);
        read_player(pindex, roster_record(p));
        // The count is raised, not recounted, so it must agree with the places beforehand;
        // count_roster_places sees to that.
        team.set_roster_count(team.roster_count() + 1);
        return p;
    }
    return 0;
}

void count_roster_places() {
    TeamRecord& team = current_team();
    int count = 0;
    for (int p = 1; p <= roster_places; ++p) {
        if (team.roster_player(p) < 0) team.set_roster_player(p, 0);  // names no player
        if (team.roster_player(p) > 0) ++count;
    }
    team.set_roster_count(count);
}

// Goes by roster_count alone, not by which places are held, so the players should stand on the
// first places without gaps. Call it before a move: the map must hold the numbers that the unit
// slots use at that time.
void reset_place_map() {
    const TeamRecord& team = current_team();
    const int count = std::min(team.roster_count(), roster_places);
    for (int p = 1; p <= roster_places; ++p)
        place_map(p) = static_cast<int16_t>(p <= count ? p : 0);
}

namespace {
// Moves the positive words down over the zero words before them, keeping their order.
template <typename Get, typename Set>
void close_gaps(Get get, Set set) {
    // Each pass repeats until nothing moves. 5 0 0 7 becomes 5 0 7 0, then 5 7 0 0, and a third
    // pass ends the loop. A negative word is neither moved nor passed over.
    bool moved = true;
    while (moved) {
        moved = false;
        for (int p = 1; p < roster_places; ++p) {
            if (get(p) == 0 && get(p + 1) > 0) {
                set(p, get(p + 1));
                set(p + 1, 0);
                moved = true;
            }
        }
    }
}
}  // namespace

// The two lists are closed separately, so they stay in step only if an emptied place is 0 in both.
// The player records are not moved here.
void compact_roster() {
    TeamRecord& team = current_team();
    close_gaps([&](int p) { return team.roster_player(p); },
               [&](int p, int v) { team.set_roster_player(p, v); });
    close_gaps([](int p) { return static_cast<int>(place_map(p)); },
               [](int p, int v) { place_map(p) = static_cast<int16_t>(v); });
}

void sort_roster() {
    TeamRecord& team = current_team();
    // The clamp keeps a damaged count from running past the 44 entries of the order array.
    const int count = std::clamp(team.roster_count(), 0, roster_places);
    // A stable sort puts the places in the order the neighbour-swapping passes would:
    // only a player strictly after his neighbour moves past him.
    std::array<int, roster_places> order{};
    std::iota(order.begin(), order.begin() + count, 1);
    std::stable_sort(order.begin(), order.begin() + count, [](int a, int b) {
        return name_order_after(roster_record(b), roster_record(a));
    });
    // The loop below overwrites places that later steps still read, so it takes its values from
    // copies. With order 3, 1, 2, place 1 gets old place 3 and place 2 then needs old place 1.
    const auto records = roster_state.roster_records;
    const auto map = roster_state.place_map;
    const TeamRecord team_before = team;
    for (int p = 1; p <= count; ++p) {
        const size_t from = static_cast<size_t>(order[static_cast<size_t>(p - 1)]);
        roster_record(p) = records[from - 1];
        place_map(p) = map[from - 1];
        team.set_roster_player(p, team_before.roster_player(static_cast<int>(from)));
    }
    remap_unit_slots();
}

// A slot holds an old place number, and the place whose map entry equals it is the new one: with
// place_map(3) at 7, a slot of 7 becomes 3. The map keeps the old numbers afterwards, so reset it
// before the next move.
void remap_unit_slots() {
    TeamRecord& team = current_team();
    for (int u = 1; u <= 13; ++u) {
        for (int k = 1; k <= 11; ++k) {
            uint8_t* slot = team.unit_slot(k, u);
            const int v = slot[0];
            if (v == 0) continue;
            int now = 0;
            for (int p = 1; p <= roster_places && now == 0; ++p)
                if (place_map(p) == v) now = p;
            // The slot's player has left the roster; the slot becomes 0 and the flag stays raised
            // for the caller.
            if (now == 0) roster_state.vacancy_caution = true;
            slot[0] = static_cast<uint8_t>(now);
        }
    }
}

}  // namespace td
