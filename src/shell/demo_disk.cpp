/*
 * Builds a demo disk from one seed: the league comes first, its team slots feed the draft, the
 * draft's team strengths feed the season, and the sort indexes are rebuilt last.
 */
#include "shell/demo_disk.h"

#include "draft/demo_draft.h"
#include "draft/demo_players.h"
#include "league/demo_league.h"
#include "merge/index_rebuild.h"
#include "shell/disk_files.h"

namespace td {

static_assert(demo_fewest_players == demo_team_count * demo_roster_fewest);

DemoSummary fill_demo_disk(const DemoSettings& settings) {
    // The pool size is checked before anything is created; both limits themselves are allowed.
    if (settings.players < demo_fewest_players || settings.players > demo_most_players)
        fatal_error(format_message(" demo: %d players; a demo pool holds %d to %d ",
                                   settings.players, demo_fewest_players, demo_most_players));
    const DemoLeague league = create_demo_league(settings.seed);
    append_demo_players(make_demo_players(settings.seed, settings.players, demo_team_count));
    const DemoDraft draft = draft_demo_teams(settings.seed, league.tslots);
    play_demo_season(settings.seed, league, draft.strength);
    rebuild_sort_indexes();
    return {static_cast<int>(league.tslots.size()), settings.players, draft.drafted, league.year};
}

}  // namespace td
