/*
 * Holds the single shared LeagueState and resets it to defaults.
 */
#include "league/league_table.h"

namespace td {
LeagueState league_state;
void reset_league_state() { league_state = LeagueState{}; }
}  // namespace td
