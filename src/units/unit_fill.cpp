#include "units/unit_fill.h"

#include <cstdint>
#include <cstring>

#include "draft/player_record.h"
#include "draft/roster.h"
#include "draft/team_file.h"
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

void fill_formation(int unit) {
    for (int s = 1; s <= unit_slots; ++s) {
        if (!open_slot(s, unit)) continue;
        int best = 0, best_entry = 0, best_rating = 0;
        for (int p = 1; p <= roster_places; ++p) {
            if (!place_holds_player(p)) continue;
            const SlotTest t = may_fill_slot(p, s, unit);
            if (!t.allowed) continue;
            const int rating = roster_record(p).position_rating(t.entry);
            if (best == 0 || rating > best_rating) {
                best = p;
                best_entry = t.entry;
                best_rating = rating;
            }
        }
        if (best != 0) store(s, unit, best, best_entry);
    }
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
