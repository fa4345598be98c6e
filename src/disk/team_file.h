// The current team record: the one team whose roster and units are being worked on.
#pragma once

#include "disk/team_slots.h"

namespace td {

struct TeamFileState {
    TeamRecord team_record;
};

extern TeamFileState team_file_state;
void reset_team_file_state();

inline TeamRecord& current_team() {
    return team_file_state.team_record;
}

// Reads the record of the tslot from TEAMS as the current team record; a record the
// file does not hold leaves it as it was.
void load_team(int tslot);
// True when TEAMS holds the current team record, byte for byte, at its own tslot: saving it
// would change nothing.
bool team_saved();
// Writes the current team record back at its own tslot; nothing when TEAMS holds it already.
void save_team();

}  // namespace td
