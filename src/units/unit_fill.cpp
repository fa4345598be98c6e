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

// Fills the open slots in order, each with the best-rated qualifier still free; a slot
// left without one then takes a qualifier from an earlier slot that can be given someone
// else, so that as many slots are filled as the roster allows.
class FormationFill {
public:
    explicit FormationFill(int unit) : unit_(unit) {
        for (int s = 1; s <= unit_slots; ++s) {
            if (!open_slot(s, unit)) continue;
            std::vector<Option> options;
            for (int p = 1; p <= roster_places; ++p) {
                if (!place_holds_player(p)) continue;
                const SlotTest t = may_fill_slot(p, s, unit);
                if (t.allowed)
                    options.push_back({p, t.entry, roster_record(p).position_rating(t.entry)});
            }
            // Best rating first; the earlier roster place on a tie.
            std::stable_sort(options.begin(), options.end(),
                             [](const Option& a, const Option& b) { return a.rating > b.rating; });
            slots_.push_back({s, std::move(options), -1});
        }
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

    // Finds slot i a qualifier, moving the holders of its qualifiers on where they can go.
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

void fill_formation(int unit) {
    FormationFill(unit).run();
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

void fill_specialists(int unit) {
    for (int s = 1; s <= unit_slots; ++s) {
        const int* codes = specialties_for(slot_code(s, unit));
        if (codes[0] == 0 || !open_slot(s, unit)) continue;
        int best = 0, best_rank = 0;
        for (int p = 1; p <= roster_places; ++p) {
            if (!usable(p, unit)) continue;
            const int rank = specialty_rank(roster_record(p), codes);
            if (rank >= 0 && (best == 0 || rank < best_rank)) {
                best = p;
                best_rank = rank;
            }
        }
        if (best != 0) store(s, unit, best, 1);
    }
}

void fill_by_position(int unit) {
    for (int s = 1; s <= unit_slots; ++s) {
        if (!open_slot(s, unit)) continue;
        int required = required_position(s, unit);
        if (std::strcmp(slot_code(s, unit), "H ") == 0) required = quarterback;
        if (required == 0) continue;
        int best = 0, best_rating = 0;
        for (int p = 1; p <= roster_places; ++p) {
            if (!usable(p, unit)) continue;
            const int entry = find_position_entry(p, required);
            if (entry == 0) continue;
            const int rating = roster_record(p).position_rating(entry);
            if (best == 0 || rating > best_rating) {
                best = p;
                best_rating = rating;
            }
        }
        if (best != 0) store(s, unit, best, 1);
    }
}

void fill_with_anyone(int unit) {
    int p = 1;
    for (int s = 1; s <= unit_slots; ++s) {
        if (!open_slot(s, unit)) continue;
        while (p <= roster_places && !usable(p, unit)) ++p;
        if (p > roster_places) return;
        store(s, unit, p, 1);
    }
}

}  // namespace

void fill_unit(int unit) {
    if (unit < 1 || unit > unit_types) return;
    if (unit <= last_formation_unit) {
        fill_formation(unit);
        return;
    }
    fill_specialists(unit);
    fill_by_position(unit);
    fill_with_anyone(unit);
}

}  // namespace td
