// The functions behind main-menu items 1 to 6.
#include "app/main_menu.h"
#include "draft/draft_screen.h"
#include "dupe/duplicate_league.h"
#include "dupe/duplicate_team.h"
#include "league/league_editor.h"
#include "merge/merge_transfer.h"
#include "units/unit_editor.h"

namespace td {

MenuFunction menu_function(int item) {
    static const MenuFunction functions[7] = {
        nullptr,
        create_teams_and_leagues,  // 1 Create Teams & Leagues
        draft_players,             // 2 Draft Players for a Team
        unit_editor,               // 3 Set up Team Units
        duplicate_league,          // 4 Duplicate Leagues
        duplicate_team,            // 5 Duplicate Teams
        merge_team,                // 6 Merge Teams from other Disks
    };
    return item >= 1 && item <= 6 ? functions[item] : nullptr;
}

}  // namespace td
