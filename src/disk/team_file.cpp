#include "disk/team_file.h"

#include "disk/disk_files.h"

namespace td {

TeamFileState team_file_state;
void reset_team_file_state() {
    team_file_state = TeamFileState{};
}

namespace {
int64_t team_offset(int tslot) {
    return static_cast<int64_t>(tslot - 1) * team_record_size;
}
}  // namespace

void load_team(int tslot) {
    if (tslot < 1 || tslot > max_tslots) return;
    DiskFile file = open_disk_file("TEAMS", Access::read);
    // Read into a copy, so that a record the file does not hold (or holds only in part)
    // leaves the current team as it was.
    TeamRecord record;
    if (file.read_at(team_offset(tslot), record.bytes.data(), team_record_size) == team_record_size)
        current_team() = record;
}

bool team_saved() {
    const int tslot = current_team().tslot();
    return tslot >= 1 && tslot <= max_tslots &&
           file_holds(disk_file_name("TEAMS"), team_offset(tslot), current_team().bytes.data(),
                      team_record_size);
}

void save_team() {
    const int tslot = current_team().tslot();
    // A record without its own tslot has no place in TEAMS; writing it at (0 - 1) x 514
    // would land before the start of the file.
    if (tslot < 1 || tslot > max_tslots)
        fatal_error(format_message(" save_team: team record has no tslot (%d) ", tslot));
    if (team_saved()) return;
    DiskFile file = open_disk_file("TEAMS");
    file.write_at(team_offset(tslot), current_team().bytes.data(), team_record_size);
}

}  // namespace td
