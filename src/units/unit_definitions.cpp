/*
 * Answers which roster place holds a slot and who may fill it. A unit and slot give a
 * two-character code, required_position turns that into a position number, and find_position_entry
 * looks for it among the player's own positions; may_fill_slot joins these and refuses anyone
 * already in the unit. Units, slots and places out of range come back as 0, false or blank text,
 * not as errors. The answers follow the current team and roster records at the time of the call.
 */
#include "units/unit_definitions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "disk/roster.h"
#include "disk/team_file.h"

namespace td {

const std::array<const char*, unit_types + 1> unit_name_table = {
    "",
    "Standard Offense    ",
    "Two Tight Ends      ",
    "Three Wide Receivers",
    "Three Running Backs ",
    "Standard Defense    ",
    "Pass Defense        ",
    "5 Defensive Backs   ",
    "6 Defensive Backs   ",
    "Kickoff Unit        ",
    "Punting Unit        ",
    "Field Goal Unit     ",
    "Kickoff Return Unit ",
    "Punt Return Unit    ",
};

// Rows are indexed by unit, with a blank row 0, but columns start at 0, so slot 1 is column 0.
const std::array<std::array<const char*, unit_slots>, unit_types + 1> slot_code_table = {{
    {"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "},
    {"WR", "LT", "LG", "C ", "RG", "RT", "TE", "QB", "HB", "WR", "FB"},
    {"TE", "LT", "LG", "C ", "RG", "RT", "TE", "QB", "HB", "WR", "FB"},
    {"WR", "LT", "LG", "C ", "RG", "RT", "WR", "QB", "HB", "WR", "FB"},
    {"WR", "LT", "LG", "C ", "RG", "RT", "TE", "QB", "HB", "HB", "FB"},
    {"DE", "DT", "ML", "DT", "DE", "LB", "LB", "CB", "CB", "SS", "FS"},
    {"DE", "DT", "ML", "DT", "DE", "LB", "LB", "CB", "CB", "SS", "FS"},
    {"DE", "DT", "DB", "DT", "DE", "LB", "LB", "CB", "CB", "SS", "FS"},
    {"DE", "DT", "DB", "DT", "DE", "DB", "LB", "CB", "CB", "SS", "FS"},
    {"DE", "LT", "ML", "RT", "DE", "LB", "LB", "CB", "CB", "SS", "K "},
    {"WR", "LT", "LG", "C ", "RG", "RT", "TE", "FB", "HB", "WR", "P "},
    {"WR", "LT", "LG", "C ", "RG", "RT", "TE", "H ", "HB", "WR", "K "},
    {"WR", "LT", "LG", "C ", "RG", "RT", "TE", "HB", "OA", "OB", "FB"},
    {"DE", "LT", "ML", "RT", "DE", "LB", "LB", "CB", "CB", "TA", "TB"},
}};

namespace {

bool valid_unit(int unit) {
    return unit >= 1 && unit <= unit_types;
}
bool valid_slot(int slot) {
    return slot >= 1 && slot <= unit_slots;
}

constexpr int standard_defense = 5;
constexpr int middle_linebacker = 12;

}  // namespace

const char* unit_name(int unit) {
    return valid_unit(unit) ? unit_name_table[static_cast<size_t>(unit)] : "";
}

const char* slot_code(int slot, int unit) {
    if (!valid_unit(unit) || !valid_slot(slot)) return "  ";
    return slot_code_table[static_cast<size_t>(unit)][static_cast<size_t>(slot - 1)];
}

int required_position(int slot, int unit) {
    static const struct {
        const char* code;
        int position;
    } map[] = {
        {"WR", 1},  {"TE", 2},  {"HB", 3},  {"FB", 4},  {"QB", 5},  {"LT", 6},
        {"RT", 6},  {"LG", 7},  {"RG", 7},  {"C ", 8},  {"DE", 9},  {"DT", 10},
        {"LB", 11}, {"ML", 12}, {"CB", 13}, {"FS", 14}, {"SS", 15}, {"DB", any_defensive_back},
    };
    // LT and RT share 6, LG and RG share 7. Codes missing from the map, such as K, P or the blank
    // of a bad slot, give 0, which find_position_entry accepts for nobody.
    const char* code = slot_code(slot, unit);
    for (const auto& m : map)
        if (std::strcmp(m.code, code) == 0) return m.position;
    return 0;
}

int find_position_entry(int place, int required) {
    if (place < 1 || place > roster_places) return 0;
    const PlayerRecord& r = roster_record(place);
    if (required >= 1 && required <= position_code_count) {
        // The first entry with that code wins, whatever its rating, even 0.
        for (int i = 1; i <= position_entries; ++i)
            if (r.position_code(i) == required) return i;
        return 0;
    }
    if (required != any_defensive_back) return 0;
    // The best-rated of the cornerback and safety entries; a tie keeps the earlier one,
    // and a rating of 0 does not make a defensive back.
    int best = 0, best_rating = 0;
    // With codes 13, 15 and 14 rated 3, 5 and 5 in that order, the second entry is chosen.
    for (int i = 1; i <= position_entries; ++i) {
        const int code = r.position_code(i);
        if (code >= 13 && code <= 15 && r.position_rating(i) > best_rating) {
            best = i;
            best_rating = r.position_rating(i);
        }
    }
    return best;
}

int slot_place(int slot, int unit) {
    if (!valid_unit(unit) || !valid_slot(slot)) return 0;
    // The byte is read as signed, so 200 becomes -56 and counts as vacant.
    const int place = static_cast<int8_t>(current_team().unit_slot(slot, unit)[0]);
    // A damaged record may name a place past the roster; it names no player.
    return place >= 1 && place <= roster_places ? place : 0;
}

bool player_in_unit(int place, int unit) {
    // slot_place gives 0 for a vacant slot, so without this test place 0 would be found in any
    // unit with a vacancy.
    if (place < 1) return false;
    for (int s = 1; s <= unit_slots; ++s)
        if (slot_place(s, unit) == place) return true;
    return false;
}

SlotTest may_fill_slot(int place, int slot, int unit) {
    SlotTest t;
    t.entry = find_position_entry(place, required_position(slot, unit));
    if (unit == standard_defense && slot == 4 && t.entry == 0)
        t.entry = find_position_entry(place, middle_linebacker);  // an ML may play this DT
    // This includes the slot being filled: a player already standing there is refused as well.
    t.allowed = t.entry != 0 && !player_in_unit(place, unit);
    return t;
}

bool place_holds_player(int place) {
    // The team record must give a positive value for the place before the roster record is looked
    // at.
    if (place < 1 || place > roster_places || current_team().roster_player(place) <= 0)
        return false;
    // A place whose player is not in PLAYERS loads as an empty record.
    const auto& bytes = roster_record(place).bytes;
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

int count_incomplete_units() {
    int count = 0;
    for (int u = 1; u <= unit_types; ++u) {
        for (int s = 1; s <= unit_slots; ++s) {
            if (slot_place(s, u) == 0) {
                ++count;
                // One vacancy is enough, so a unit missing three players adds 1, not 3.
                break;
            }
        }
    }
    return count;
}

}  // namespace td
