// Drafting for a league from one pool: who is taken and by whom, the free agents alone,
// where a player plays, the roster counted by position, and a player moved to another
// team. None of it shows until its key is pressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/team_slots.h"

namespace td {

struct LeagueDraftState {
    bool marks = false;        // O: owner marks in the pool, for the whole run
    bool free_agents = false;  // V: the pool shows only players on no roster
    // By pindex: how many saved rosters of the leagues' other teams hold him.
    std::vector<uint8_t> held_elsewhere;
    // The loaded sort index whole (entry 0 unused) while the pool shows a part of it.
    std::vector<uint16_t> full_index = std::vector<uint16_t>(1);
};
extern LeagueDraftState league_draft_state;
void reset_league_draft_state();

// Reads again which players the saved rosters of the other teams hold.
void refresh_owners();
bool on_current_roster(int pindex);
// '+' for a player of the current team, '*' for one of another team, 0 for a free agent.
char owner_mark(int pindex);

// After a sort index was loaded: keep it whole, and show only the free agents when the
// view says so; the pool list then starts from its beginning.
void pool_index_loaded();
// Takes the free agents out of the whole index again (after an add, a removal, a settle
// or a move), keeping the cursor on its player, or on the line he left.
void refilter_pool();
void toggle_free_agents();  // V; redraws the list
void toggle_marks();        // O; redraws the marks
// The marks at the blank after each pool line's name, and the view's title on the pool's
// frame; nothing while both are off.
void draw_league_marks();

// "On: Boise Bats (3), Alpha Ants (12)" or "Free agent", at most `width` characters.
std::string owner_line(int pindex, size_t width);
// The card's row of it, while the marks or the free-agent view are on.
void draw_owner_row(int pindex);

// The roster's players by first position (QB ... SS) and the kickers and punters by
// specialty, in the order the count window shows them.
struct PositionCount {
    const char* label;
    int count;
};
std::vector<PositionCount> position_counts();
void show_position_counts();  // the window; any key closes it

// Moving the player of a roster place of the current team to another team.
enum class MoveRefusal { none, no_player, same_team, no_team, no_record, full, has_him };
struct MoveResult {
    MoveRefusal refusal = MoveRefusal::none;
    std::string player;    // "JONES A"
    std::string from, to;  // the teams' city and nickname
};
// The current team must be settled (saved as it is in memory). Both rosters are sorted or
// compacted with their unit slots following, their locator summaries recomputed, and both
// saved; the current team is then loaded again from TEAMS.
MoveResult move_player(int place, int target_tslot);
// The move's two writes: the team that takes the player first, then the team he leaves,
// so that a run cut off between them leaves him on both rosters rather than on neither.
void save_moved_teams(const TeamRecord& joined, const TeamRecord& left);

void show_draft_help();

}  // namespace td
