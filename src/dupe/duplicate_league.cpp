#include "dupe/duplicate_league.h"

#include <algorithm>
#include <cstring>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "dupe/duplicate_team.h"
#include "league/selection_lists.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"

namespace td {

namespace {

// The teams the copy will make: those of the created divisions of created conferences.
int teams_to_copy(const League& league) {
    int teams = 0;
    for (int c = 0; c < conferences_per_league; ++c) {
        const Conference conference = league.conference(c);
        if (!conference.exists()) continue;
        for (int d = 0; d < divisions_per_conference; ++d) {
            const Division division = conference.division(d);
            if (!division.exists()) continue;
            for (int p = 0; p < places_per_division; ++p)
                if (valid_tslot(division.place(p).tslot())) ++teams;
        }
    }
    return teams;
}

// Gives every team of the division a copy in a new tslot, taken in the table and written
// to TEAMS. A place that refers to no tslot (a damaged file) is not copied; the copies
// stay packed at the front.
void copy_division_teams(Division division, TslotTable& tslots) {
    int kept = 0;
    for (int p = 0; p < places_per_division; ++p) {
        TeamPlace place = division.place(p);
        const int source = place.tslot();
        if (source == 0) continue;
        if (!valid_tslot(source)) {
            place.clear();
            continue;
        }
        const int copy = tslots.take();
        if (copy == 0) fatal_error(" BIG TROUBLE! Could not allocate tslot ");
        // A record the file does not hold must not leave the previous team in the buffer.
        current_team().bytes.fill(0);
        load_team(source);
        current_team().set_tslot(copy);
        save_team();
        place.set_tslot(copy);
        if (p != kept) {
            TeamPlace to = division.place(kept);
            std::memcpy(to.bytes(), place.bytes(), team_place_size);
            place.clear();
        }
        ++kept;
    }
    division.set_team_count(kept);
}

}  // namespace

void duplicate_league() {
    shell_state.screen_mode = 4;
    // A copy that could not be saved is refused before anything is chosen.
    if (refuse_change({"LEAGUE", "TSLOTS", "TEAMS"})) return;
    load_league_table();
    if (select_league(1, "Select An Existing League") != selection_confirmed) return;
    const int source = league_state.current_league;
    // The counts decide as the user knows them; a damaged file could hold more teams.
    const int needed = std::max(teams_in_league(source), teams_to_copy(league_entry(source)));
    if (needed > count_free_tslots()) {
        message_box(" There are not enough team slots left to duplicate this league ");
        return;
    }
    do {
        if (select_league(0, "Select Empty League") != selection_confirmed) return;
    } while (current_league_entry().exists());
    const int target = league_state.current_league;

    // The copies' records first, then their tslots, then the league that names them: a
    // crash on the way leaves at worst tslots in use that no place names.
    Journal journal("league copy");
    journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
    journal.says("copied league " + std::string(league_entry(source).name()) + " to league " +
                 std::to_string(target + 1));
    journal.begin();
    TslotTable tslots;
    const League to = league_entry(target);
    std::memcpy(to.bytes(), league_entry(source).bytes(), league_entry_size);
    for (int c = 0; c < conferences_per_league; ++c) {
        const Conference conference = to.conference(c);
        if (!conference.exists()) continue;
        for (int d = 0; d < divisions_per_conference; ++d) {
            const Division division = conference.division(d);
            if (division.exists()) copy_division_teams(division, tslots);
        }
    }
    tslots.write();
    save_league_table();
    journal.commit();
}

}  // namespace td
