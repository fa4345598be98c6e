/*
 * Builds a demo disk in stages that each rest on the one before: the league gives the tslots, the
 * players form the pool, the draft puts them on rosters, and only then can units be filled and a
 * season played. The seed goes to each stage that draws at random, and the sort indexes are
 * rebuilt last.
 */
#include "demo/demo_disk.h"

#include "demo/demo_draft.h"
#include "demo/demo_league.h"
#include "demo/demo_players.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "units/unit_definitions.h"
#include "units/unit_fill.h"

namespace td {

namespace {
// Every unit of every team filled as the unit editor's F does, so that the teams can
// play as they are.
void fill_demo_units(const std::vector<int>& tslots) {
    // fill_unit works on the loaded team and roster, so both are loaded for each tslot and the
    // team is saved before the next replaces it.
    for (int tslot : tslots) {
        load_team(tslot);
        load_roster();
        for (int unit = 1; unit <= unit_types; ++unit) fill_unit(unit);
        save_team();
    }
}
}  // namespace

static_assert(demo_fewest_players == demo_team_count * demo_roster_fewest);

DemoSummary fill_demo_disk(const DemoSettings& settings) {
    if (settings.players < demo_fewest_players || settings.players > demo_most_players)
        fatal_error(format_message(" demo: %d players; a demo pool holds %d to %d ",
                                   settings.players, demo_fewest_players, demo_most_players));
    const DemoLeague league = create_demo_league(settings.seed);
    append_demo_players(make_demo_players(settings.seed, settings.players, demo_team_count));
    const DemoDraft draft = draft_demo_teams(settings.seed, league.tslots);
    fill_demo_units(league.tslots);
    play_demo_season(settings.seed, league, draft.strength);
    rebuild_sort_indexes();
    return {static_cast<int>(league.tslots.size()), settings.players, draft.drafted, league.year};
}

}  // namespace td
