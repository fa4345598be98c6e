// The thirteen unit types, their slot codes, and the rule that decides which roster
// place may fill which slot. Everything here reads the current team record and the
// roster records; nothing writes.
#pragma once

#include <array>

namespace td {

constexpr int unit_types = 13;
constexpr int unit_slots = 11;
constexpr int last_formation_unit = 8;  // units 1..8 have the eligibility rule
constexpr int any_defensive_back = 16;  // the required position of a DB slot
constexpr int unit_name_width = 20;

// Indexed by unit type 1..13; entry 0 is empty. Names are padded to 20 characters.
extern const std::array<const char*, unit_types + 1> unit_name_table;
// Slot codes of slots 1..11, two characters each, for each unit type 1..13.
extern const std::array<std::array<const char*, unit_slots>, unit_types + 1> slot_code_table;

const char* unit_name(int unit);            // "" outside 1..13
const char* slot_code(int slot, int unit);  // "  " outside the table

// The position code 1..15 a slot asks for, 16 for any defensive back, 0 for a code no
// position satisfies (the special-teams labels).
int required_position(int slot, int unit);

// The index 1..4 of the position entry by which the player on the roster place
// qualifies for the required position, or 0.
int find_position_entry(int place, int required);

// The roster place a slot names, or 0 when it is vacant (or names no place 1..44).
int slot_place(int slot, int unit);
// True when one of the unit's 11 slots holds the place.
bool player_in_unit(int place, int unit);

struct SlotTest {
    bool allowed = false;
    int entry = 0;  // returned even when the answer is no
};
// The full test for units 1..8.
SlotTest may_fill_slot(int place, int slot, int unit);

// True when the roster place is 1..44 and a player stands on it.
bool place_holds_player(int place);

// The number of unit types with at least one vacant slot.
int count_incomplete_units();

}  // namespace td
