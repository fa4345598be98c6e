// TSLOTS and TEAMS: the name cache and every team record with its views.
#include "disk/player_record.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "fuzz_disk.h"

using namespace td;

// The whole walk is one lambda handed to fuzz::run after the input is loaded, so every input
// starts again from loading the name cache.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("teams"), data, size);
    fuzz::run([] {
        load_team_name_cache();
        fuzz::keep(static_cast<size_t>(count_free_tslots()));
        // The range goes one past each end, so load_team also gets 0 and max_tslots + 1.
        for (int t = 0; t <= max_tslots + 1; ++t) {
            load_team(t);
            const TeamRecord& team = current_team();
            fuzz::keep(team.city().size() + team.nickname().size() +
                       static_cast<size_t>(team.tslot() + team.roster_count() + team.year()));
            for (int k = 1; k <= roster_places; ++k)
                fuzz::keep(static_cast<size_t>(team.roster_player(k)));
        }
        // Pairs with the load at the top of the lambda.
        free_team_name_cache();
    });
    return 0;
}
