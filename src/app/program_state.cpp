/*
 * Resets the platform, the screen, what is held of the disk, and the state of the draft, merge and
 * unit screens, one subsystem after another. State added to a subsystem belongs in that
 * subsystem's own reset function, which this calls.
 */
#include "app/program_state.h"

#include "disk/disk_hold.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "draft/draft_screen.h"
#include "draft/league_draft.h"
#include "draft/player_card.h"
#include "draft/pool_list.h"
#include "merge/merge_paths.h"
#include "merge/merge_transfer.h"
#include "platform/platform.h"
#include "rosters/trade_screen.h"
#include "screen/prompts.h"
#include "screen/screen_state.h"
#include "screen/shell_state.h"
#include "units/unit_editor.h"

namespace td {

void reset_program_state() {
    reset_platform_state();
    reset_screen_state();
    reset_shell_state();
    reset_locator_state();
    reset_league_state();
    reset_team_slot_state();
    reset_team_file_state();
    reset_roster_state();
    reset_sort_index_state();
    reset_pool_list_state();
    reset_draft_screen_state();
    // The same assignment run_program makes at start-up; it comes after the draft screen's reset
    // so that it holds whatever that reset leaves.
    draft_trade_screen = trade_screen;
    reset_league_draft_state();
    reset_player_card_state();
    reset_prompt_state();
    reset_merge_path_state();
    reset_merge_state();
    reset_unit_editor_state();
    reset_disk_hold_state();
}

}  // namespace td
