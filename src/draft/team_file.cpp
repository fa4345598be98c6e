/*
 * Holds the single shared TeamFileState and resets it to defaults.
 */
#include "draft/team_file.h"

namespace td {
TeamFileState team_file_state;
void reset_team_file_state() { team_file_state = TeamFileState{}; }
}  // namespace td
