// Drafting for a league from one pool: who is taken and by whom, the free agents alone,
// where a player plays (counting the current team's league, or every league on the disk),
// the roster counted by position, and a player moved to another team. None of it shows
// until its key is pressed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disk/player_record.h"
#include "disk/team_slots.h"

namespace td {

struct LeagueDraftState {
    bool marks = false;        // O: owner marks in the pool, for the whole run
    bool free_agents = false;  // V: the pool shows only players on no roster
    // L: the marks, the view and the card's row count every league on the disk rather than
    // the current team's own.
    bool all_leagues = false;
    // By pindex: how many saved rosters of the other teams counted hold him.
    std::vector<uint8_t> held_elsewhere;
    // The loaded sort index whole (entry 0 unused) while the pool shows a part of it.
    std::vector<uint16_t> full_index = std::vector<uint16_t>(1);
};
extern LeagueDraftState league_draft_state;
void reset_league_draft_state();

// The tslots whose rosters the marks, the view and the card's row count: the teams of the
// current team's league (of each league it is placed in), or of every league.
std::vector<int> counted_tslots();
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
void toggle_free_agents();   // V; redraws the list
void toggle_marks();         // O; redraws the marks
void toggle_league_scope();  // L; redraws the marks, the view and the frame's title
// The marks at the blank after each pool line's name, the view's title on the pool's
// frame and which leagues are counted on its bottom edge; nothing while both are off.
void draw_league_marks();

// Another team of the current team's league whose saved roster holds the player, and his
// place there; none when no such team has him.
struct RosterHolder {
    std::string team;  // city and nickname
    int place = 0;
};
std::optional<RosterHolder> same_league_holder(int pindex);
// A white-on-blue window with the question (fitted to it), answered by Y or N.
bool ask_yes_no(const std::string& question);
// Puts the team picker's league, conference, division and place on the team's own, so that
// a choice of another team starts where this one stands.
void start_picker_at(int tslot);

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
// The same for any players (an empty record counts nowhere).
std::vector<PositionCount> count_positions(const std::vector<PlayerRecord>& players);
void show_position_counts();  // the window; any key closes it

// Moving the player of a roster place of the current team to another team.
enum class MoveRefusal { none, no_player, same_team, no_team, no_record, full, has_him, declined };
struct MoveResult {
    MoveRefusal refusal = MoveRefusal::none;
    std::string player;    // "JONES A"
    std::string from, to;  // the teams' city and nickname
};
// The current team must be settled (saved as it is in memory). Once every check has passed,
// `confirm` is asked (the screen's Y/N) before anything is written; then both rosters are
// sorted or compacted with their unit slots following, their locator summaries recomputed,
// and both saved; the current team is then loaded again from TEAMS.
MoveResult move_player(int place, int target_tslot,
                       const std::function<bool(const MoveResult&)>& confirm = nullptr);
// The move's two writes: the team that takes the player first, then the team he leaves,
// so that a run cut off between them leaves him on both rosters rather than on neither.
void save_moved_teams(const TeamRecord& joined, const TeamRecord& left);

void show_draft_help();

}  // namespace td
