/*
 * Defines the shared team_slot_state and its reset to a fresh TeamSlotState.
 */
#include "league/team_slots.h"

namespace td {
TeamSlotState team_slot_state;
void reset_team_slot_state() { team_slot_state = TeamSlotState{}; }
}  // namespace td
