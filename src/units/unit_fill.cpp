#include "units/unit_fill.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "units/unit_definitions.h"

namespace td {

namespace {

constexpr int quarterback = 5;

void store(int slot, int unit, int place, int entry) {
    uint8_t* bytes = current_team().unit_slot(slot, unit);
    bytes[0] = static_cast<uint8_t>(place);
    bytes[1] = static_cast<uint8_t>(entry);
}

// A slot to fill: vacant, or naming a place on which no player stands.
bool open_slot(int slot, int unit) {
    return !place_holds_player(slot_place(slot, unit));
}

bool usable(int place, int unit) {
    return place_holds_player(place) && !player_in_unit(place, unit);
}

// A player who may take a slot, and the entry he qualifies by.
struct Option {
    int place;
    int entry;
    int rating;
};

// Fills the open slots in order, each with the first of its options still free (the
// options come best first); a slot left without one then takes an option of an earlier
// slot that can be given someone else, so that as many slots are filled as the roster
// allows.
class SlotMatching {
public:
    explicit SlotMatching(int unit) : unit_(unit) {}

    void add(int slot, std::vector<Option> options) {
        slots_.push_back({slot, std::move(options), -1});
    }

    void run() {
        for (size_t i = 0; i < slots_.size(); ++i) {
            for (size_t o = 0; o < slots_[i].options.size(); ++o) {
                if (holder_[static_cast<size_t>(slots_[i].options[o].place)] == -1) {
                    take(i, o);
                    break;
                }
            }
        }
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].chosen != -1) continue;
            std::array<bool, roster_places + 1> seen{};
            reassign(i, seen);
        }
        for (const Slot& slot : slots_) {
            if (slot.chosen == -1) continue;
            const Option& o = slot.options[static_cast<size_t>(slot.chosen)];
            store(slot.slot, unit_, o.place, o.entry);
        }
    }

private:
    struct Slot {
        int slot;
        std::vector<Option> options;
        int chosen;  // index into options, -1 while open
    };

    void take(size_t i, size_t o) {
        slots_[i].chosen = static_cast<int>(o);
        holder_[static_cast<size_t>(slots_[i].options[o].place)] = static_cast<int>(i);
    }

    // Finds slot i a player, moving the holders of its options on where they can go.
    bool reassign(size_t i, std::array<bool, roster_places + 1>& seen) {
        for (size_t o = 0; o < slots_[i].options.size(); ++o) {
            const size_t place = static_cast<size_t>(slots_[i].options[o].place);
            if (seen[place]) continue;
            seen[place] = true;
            const int other = holder_[place];
            if (other == -1 || reassign(static_cast<size_t>(other), seen)) {
                take(i, o);
                return true;
            }
        }
        return false;
    }

    int unit_;
    std::vector<Slot> slots_;
    std::array<int, roster_places + 1> holder_ = make_free();  // the slot a place fills
    static std::array<int, roster_places + 1> make_free() {
        std::array<int, roster_places + 1> a{};
        a.fill(-1);
        return a;
    }
};

// Best rating first; the earlier roster place on a tie.
void best_rated_first(std::vector<Option>& options) {
    std::stable_sort(options.begin(), options.end(),
                     [](const Option& a, const Option& b) { return a.rating > b.rating; });
}

void fill_formation(int unit) {
    SlotMatching matching(unit);
    for (int s = 1; s <= unit_slots; ++s) {
        if (!open_slot(s, unit)) continue;
        std::vector<Option> options;
        for (int p = 1; p <= roster_places; ++p) {
            if (!place_holds_player(p)) continue;
            const SlotTest t = may_fill_slot(p, s, unit);
            if (t.allowed)
                options.push_back({p, t.entry, roster_record(p).position_rating(t.entry)});
        }
        best_rated_first(options);
        matching.add(s, std::move(options));
    }
    matching.run();
}

// The specialty codes a special-teams label asks for, best first; 0 ends the list.
const int* specialties_for(const char* code) {
    static const int kicker[] = {1, 2, 3, 0};
    static const int punter[] = {4, 5, 0};
    static const int punt_returner[] = {6, 7, 8, 0};
    static const int kick_returner[] = {9, 10, 11, 0};
    static const int none[] = {0};
    if (std::strcmp(code, "K ") == 0) return kicker;
    if (std::strcmp(code, "P ") == 0) return punter;
    if (std::strcmp(code, "TA") == 0 || std::strcmp(code, "TB") == 0) return punt_returner;
    if (std::strcmp(code, "OA") == 0 || std::strcmp(code, "OB") == 0) return kick_returner;
    return none;
}

// How well the player fits a specialty list: its place in the list of the best
// specialty he has (0 best), or -1 without one.
int specialty_rank(const PlayerRecord& r, const int* codes) {
    const int count =
        r.specialty_count() < specialty_entries ? r.specialty_count() : specialty_entries;
    for (int rank = 0; codes[rank] != 0; ++rank)
        for (int i = 1; i <= count; ++i)
            if (r.specialty_code(i) == codes[rank]) return rank;
    return -1;
}

// The position a special-teams slot is named by (the holder's is the quarterback's), or 0
// for the specialty slots K, P, OA, OB, TA and TB.
int slot_position(int slot, int unit) {
    if (std::strcmp(slot_code(slot, unit), "H ") == 0) return quarterback;
    return required_position(slot, unit);
}

// The specialty slots take players of their specialty, the best-ranked first; then the
// slots named by a position take players of that position, the best-rated first. Both
// are matched at once, so that a player who could fill either goes where no one else
// can: the team's only centre is not spent on a guard's slot, nor its only halfback on
// a returner's.
void fill_specialists_and_positions(int unit) {
    SlotMatching matching(unit);
    for (int s = 1; s <= unit_slots; ++s) {
        const int* codes = specialties_for(slot_code(s, unit));
        if (codes[0] == 0 || !open_slot(s, unit)) continue;
        std::vector<Option> options;
        for (int p = 1; p <= roster_places; ++p) {
            if (!usable(p, unit)) continue;
            const int rank = specialty_rank(roster_record(p), codes);
            if (rank >= 0) options.push_back({p, 1, -rank});
        }
        best_rated_first(options);
        matching.add(s, std::move(options));
    }
    for (int s = 1; s <= unit_slots; ++s) {
        const int required = slot_position(s, unit);
        if (required == 0 || !open_slot(s, unit)) continue;
        std::vector<Option> options;
        for (int p = 1; p <= roster_places; ++p) {
            if (!usable(p, unit)) continue;
            const int entry = find_position_entry(p, required);
            if (entry != 0) options.push_back({p, 1, roster_record(p).position_rating(entry)});
        }
        best_rated_first(options);
        matching.add(s, std::move(options));
    }
    matching.run();
}

// The positions that suit a slot no player of its own was left for: a returner's slot
// takes one who carries the ball (a back, a receiver, a defensive back); a slot named by
// a position takes one of its group (receivers and backs, the line, the defensive line,
// linebackers, defensive backs); the holder's, a quarterback. None for K and P.
std::vector<int> suited_positions(int slot, int unit) {
    const char* code = slot_code(slot, unit);
    if (std::strcmp(code, "OA") == 0 || std::strcmp(code, "OB") == 0 ||
        std::strcmp(code, "TA") == 0 || std::strcmp(code, "TB") == 0)
        return {3, 4, 1, 13, 14, 15};
    if (std::strcmp(code, "H ") == 0) return {quarterback};
    static const std::vector<int> groups[] = {
        {1, 2, 3, 4}, {quarterback}, {6, 7, 8}, {9, 10}, {11, 12}, {13, 14, 15},
    };
    const int position = required_position(slot, unit);
    for (const std::vector<int>& group : groups)
        if (std::find(group.begin(), group.end(), position) != group.end()) return group;
    return {};
}

// A kicker's slot left without a kicker takes a punter, and a punter's a kicker.
const int* other_kicking_specialties(int slot, int unit) {
    static const int punter[] = {4, 5, 0};
    static const int kicker[] = {1, 2, 3, 0};
    static const int none[] = {0};
    const char* code = slot_code(slot, unit);
    if (std::strcmp(code, "K ") == 0) return punter;
    if (std::strcmp(code, "P ") == 0) return kicker;
    return none;
}

// The best rating of the player on a position of the list, or -1 without one.
int best_rating_among(const PlayerRecord& r, const std::vector<int>& positions) {
    int best = -1;
    for (int i = 1; i <= position_entries; ++i)
        if (std::find(positions.begin(), positions.end(), r.position_code(i)) != positions.end())
            best = std::max(best, r.position_rating(i));
    return best;
}

// What the first pass left vacant goes to the best player left whose position suits the
// slot's kind, matched as before.
void fill_with_suited(int unit) {
    SlotMatching matching(unit);
    for (int s = 1; s <= unit_slots; ++s) {
        if (!open_slot(s, unit)) continue;
        const std::vector<int> positions = suited_positions(s, unit);
        const int* kicking = other_kicking_specialties(s, unit);
        std::vector<Option> options;
        for (int p = 1; p <= roster_places; ++p) {
            if (!usable(p, unit)) continue;
            const PlayerRecord& r = roster_record(p);
            const bool kicker_slot = kicking[0] != 0;
            const int fit =
                kicker_slot ? specialty_rank(r, kicking) : best_rating_among(r, positions);
            if (fit >= 0) options.push_back({p, 1, kicker_slot ? -fit : fit});
        }
        best_rated_first(options);
        matching.add(s, std::move(options));
    }
    matching.run();
}

// Kickers and punters are kept for their own slots of the other units: they fill the
// rest of this one only when no one else is left.
bool kicks(const PlayerRecord& r) {
    const int count = std::min(r.specialty_count(), specialty_entries);
    for (int i = 1; i <= count; ++i)
        if (r.specialty_code(i) >= 1 && r.specialty_code(i) <= 5) return true;
    return false;
}

// Then anyone left, in roster order, kickers and punters last.
void fill_with_anyone(int unit) {
    for (const bool kickers : {false, true}) {
        int p = 1;
        for (int s = 1; s <= unit_slots; ++s) {
            if (!open_slot(s, unit)) continue;
            while (p <= roster_places && (!usable(p, unit) || kicks(roster_record(p)) != kickers))
                ++p;
            if (p > roster_places) break;
            store(s, unit, p, 1);
        }
    }
}

}  // namespace

void fill_unit(int unit) {
    if (unit < 1 || unit > unit_types) return;
    if (unit <= last_formation_unit) {
        fill_formation(unit);
        return;
    }
    fill_specialists_and_positions(unit);
    fill_with_suited(unit);
    fill_with_anyone(unit);
}

}  // namespace td
