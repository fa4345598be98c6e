/*
 * Lays out one fixed team disk from a single pool of thirty players. The pool gives the player and
 * locator records in pool order, and a separate sort gives the name index, so a pindex is a place
 * in the pool, not a rank by name. The team record is patched in memory before anything reaches
 * the session's disk.
 */
#include "support/draft_disk.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "support/disk_builder.h"

namespace td::test {

std::vector<TestPlayer> draft_pool() {
    const char* names[] = {"MILLER",   "ADAMS",          "YOUNG",  "BAKER",  "CLARK",  "TURNER",
                           "EVANS",    "GREEN",          "HALL",   "JONES",  "KING",   "LEWIS",
                           "NELSON",   "OWENS",          "PARKER", "QUINN",  "ROGERS", "SMITH",
                           "SMITH",    "VAUGHN",         "WALKER", "DAVIS",  "FOSTER", "IRWIN",
                           "ROBINSON", "WASHINGTONSMIT", "BROWN",  "CARTER", "ELLIS",  "MOORE"};
    std::vector<TestPlayer> players;
    for (int i = 0; i < 30; ++i) {
        TestPlayer p;
        p.last = names[i];
        // The two SMITHs, at i = 17 and 18, get POHN (119 % 26 = 15) and WOHN (126 % 26 = 22), so
        // first names settle their order.
        p.first = std::string(1, static_cast<char>('A' + (i * 7) % 26)) + "OHN";
        p.positions = {{1 + i % 15, 1 + i % 7}, {1 + (i + 3) % 15, 2}};
        p.grade = i % 12;
        p.v_p = i % 4;
        p.v_r = i % 3;
        p.locators = {i % 5, 0, i % 3};
        players.push_back(p);
    }
    return players;
}

std::vector<int> alphabetical_pindexes() {
    const std::vector<TestPlayer> players = draft_pool();
    std::vector<int> order(players.size());
    // Pindexes count from 1, hence the a - 1 in the comparison; ADAMS, second in the pool, puts 2
    // at the front.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const TestPlayer& x = players[static_cast<size_t>(a - 1)];
        const TestPlayer& y = players[static_cast<size_t>(b - 1)];
        return x.last != y.last ? x.last < y.last : x.first < y.first;
    });
    return order;
}

DraftDisk::DraftDisk(const Session& s, const std::vector<int>& roster, int count) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    tslot = b.team(1, 1, 1, "Boise", "Bats", 7, 3, 1, 1991);
    const size_t record = team_record_at(tslot);
    // A count of 0 or more is stored as given, even when it disagrees with the entries written
    // below.
    b.teams_bytes[record + 33] = static_cast<uint8_t>(count >= 0 ? count : roster.size());
    for (size_t k = 0; k < roster.size(); ++k) {
        b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(roster[k] & 0xFF);
        b.teams_bytes[record + 427 + 2 * k] = static_cast<uint8_t>((roster[k] >> 8) & 0xFF);
    }
    b.write(s);
    write_players(s, players);
    s.write_file("SRT_ALP", index_bytes(alphabetical_pindexes()));
}

std::vector<Keystroke> pick_first_team() {
    return {Enter, Enter, Enter};
}

void push(Session& s, const std::vector<Keystroke>& keys) {
    // An initializer_list can't be made from a vector at run time, so the keys go in singly.
    for (const Keystroke& k : keys) s.keys({k});
}

}  // namespace td::test
