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
// Writes the current team record back at its own tslot.
void save_team();

}  // namespace td
