/*
 * Holds the league table in memory as the raw bytes of LEAGUE and hands out views that point
 * straight into them. A change made through a view is in the table at once but reaches the disk
 * only when the table is saved. Lookups go down from league to conference to division, with each
 * index forced into range on the way. Listing the teams and ordering a division work through the
 * same views, so a place view stands for a position, not for a team, and shows another team once
 * its division is reordered.
 */
#include "disk/league_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/disk_files.h"
#include "disk/team_slots.h"

namespace td {

LeagueState league_state;
void reset_league_state() {
    league_state = LeagueState{};
}

void TeamPlace::clear() {
    std::memset(b_, 0, team_place_size);
}

// A damaged length byte is cut to the limit, so a division name with length 200 gives 18
// characters. The view points into the entry and changes with it.
std::string_view NamedEntry::name() const {
    const int length = std::min<int>(b_[2], limit_);
    return std::string_view(reinterpret_cast<const char*>(b_ + 3), static_cast<size_t>(length));
}

// Bytes of a longer earlier name stay behind the new terminator.
void NamedEntry::set_name(std::string_view text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(limit_));
    std::memcpy(b_ + 3, text.data(), length);
    b_[3 + length] = 0;  // the field has room for the limit and the terminator
    b_[2] = static_cast<uint8_t>(length);
}

// Zeroes the entry with all that is nested in it: for a league, its conferences, divisions and
// team places too.
void NamedEntry::clear() {
    std::memset(b_, 0, static_cast<size_t>(size_));
}

namespace {
// The selection indexes are program state, but an index that has gone wrong must still
// never address outside the table.
int within(int index, int count) {
    // League index 9 gives 5, the last league, and -1 gives 0.
    return std::clamp(index, 0, count - 1);
}
}  // namespace

League league_entry(int l) {
    return League(league_state.league_table.data() + league_entry_size * within(l, league_count));
}
Conference conference_entry(int l, int c) {
    return league_entry(l).conference(within(c, conferences_per_league));
}
Division division_entry(int l, int c, int d) {
    return conference_entry(l, c).division(within(d, divisions_per_conference));
}

// Goes by the exists flags, not by the conference and division counts. A place inside the team
// count is listed even when its tslot is 0.
std::vector<PlaceOfTeam> existing_places() {
    std::vector<PlaceOfTeam> places;
    for (int l = 0; l < league_count; ++l) {
        if (!league_entry(l).exists()) continue;
        for (int c = 0; c < conferences_per_league; ++c) {
            if (!conference_entry(l, c).exists()) continue;
            for (int d = 0; d < divisions_per_conference; ++d) {
                const Division division = division_entry(l, c, d);
                if (!division.exists()) continue;
                const int teams = std::clamp(division.team_count(), 0, places_per_division);
                for (int p = 0; p < teams; ++p) places.push_back({l, c, d, p, division.place(p)});
            }
        }
    }
    return places;
}

std::vector<int> placed_tslots() {
    std::vector<int> tslots;
    std::vector<bool> seen(max_tslots + 1, false);
    for (const PlaceOfTeam& p : existing_places()) {
        const int tslot = p.standing.tslot();
        // The range test must come first, since the tslot then indexes seen.
        if (!valid_tslot(tslot) || seen[static_cast<size_t>(tslot)]) continue;
        seen[static_cast<size_t>(tslot)] = true;
        tslots.push_back(tslot);
    }
    return tslots;
}

League current_league_entry() {
    return league_entry(league_state.current_league);
}
Conference current_conference_entry() {
    return conference_entry(league_state.current_league, league_state.current_conference);
}
Division current_division_entry() {
    return division_entry(league_state.current_league, league_state.current_conference,
                          league_state.current_division);
}

void load_league_table() {
    DiskFile file = open_disk_file("LEAGUE", Access::read);
    // A short file must not leave an older table (perhaps another disk's) behind it.
    league_state.league_table.fill(0);
    file.read_at(0, league_state.league_table.data(), league_file_size);
}

void save_league_table() {
    const auto& table = league_state.league_table;
    std::vector<uint8_t> bytes(table.begin(), table.end());
    // Leaving a list without a change rewrites nothing (and may, on a write-protected disk).
    if (file_is(disk_file_name("LEAGUE"), bytes)) return;
    rewrite_disk_file("LEAGUE", bytes);
}

int32_t standing_key(int won, int lost, int tied) {
    const int32_t games = won + lost + tied;
    // No games, or damaged standings whose sum is negative: nothing to rank by.
    if (games <= 0) return 0;
    // Whole-number division drops the fraction: 10 won, 5 lost and 1 tied give 10500 / 16 = 656,
    // plus 10 wins = 666.
    return (1000 * won + 500 * tied) / games + won;
}

void order_division(Division division) {
    // Sorts copies, because writing back into the division overwrites places still to be read. All
    // eight places take part, whatever the team count says, and the count is left as it is.
    std::array<std::array<uint8_t, team_place_size>, places_per_division> places{};
    std::array<int32_t, places_per_division> keys{};
    for (int p = 0; p < places_per_division; ++p) {
        TeamPlace place = division.place(p);
        std::memcpy(places[p].data(), place.bytes(), team_place_size);
        keys[p] = place.tslot() == 0 ? 0 : standing_key(place.won(), place.lost(), place.tied());
    }
    // Neighbour swaps only on a strictly larger key, so equal keys keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int p = 0; p + 1 < places_per_division; ++p) {
            if (keys[p + 1] > keys[p]) {
                std::swap(keys[p], keys[p + 1]);
                std::swap(places[p], places[p + 1]);
                swapped = true;
            }
        }
    }
    int n = 0;
    for (const auto& bytes : places) {
        // An empty place has key 0, like a team without games, so it can stand between teams after
        // the sort; skipping it closes the gap.
        if (le16(bytes.data()) == 0) continue;
        std::memcpy(division.place(n++).bytes(), bytes.data(), team_place_size);
    }
    // With teams only in places 0 and 2, the two are written to 0 and 1, and the old bytes in
    // place 2 would list a team twice.
    for (; n < places_per_division; ++n) division.place(n).clear();
}

// Saves the shared table, so a division viewed in a separate copy is ordered there without its new
// order reaching LEAGUE.
void sort_division(Division division) {
    order_division(division);
    save_league_table();
}

}  // namespace td
