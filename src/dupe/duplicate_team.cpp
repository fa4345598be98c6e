#include "dupe/duplicate_team.h"

#include <algorithm>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "league/selection_lists.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"

namespace td {

namespace {

struct ListStep {
    int (*list)(int must_exist, const char* title);
    const char* title;
};

// Runs the must-exist lists in turn; Esc in one goes back to the one before it. False
// when the user leaves the first one with Esc.
template <size_t N>
bool choose_in_turn(const ListStep (&steps)[N]) {
    size_t step = 0;
    while (step < N) {
        if (steps[step].list(1, steps[step].title) == selection_confirmed) {
            ++step;
        } else if (step == 0) {
            return false;
        } else {
            --step;
        }
    }
    return true;
}

constexpr ListStep source_steps[] = {
    {select_league, "Select League To Take Team From"},
    {select_conference, "Select Conference To Take Team From"},
    {select_division, "Select Division To Take Team From"},
    {select_team_place, "Select Team To Be Duplicated"},
};

constexpr ListStep target_steps[] = {
    {select_league, "Select An Existing League"},
    {select_conference, "Select An Existing Conference"},
    {select_division, "Select An Existing Division"},
};

constexpr const char* no_tslot_message = "No more tslots available. Delete a team first";

// The copy: the source's record in a new tslot, and a place carrying its games. The
// tslot is taken only now, so that leaving the lists in any way leaves TSLOTS as it was.
// The record is written first, then TSLOTS, then LEAGUE: a crash on the way leaves at
// worst a tslot in use that no place names.
void copy_team(const TeamPlace& source, Division target, int place) {
    TslotTable tslots;
    const int copy = tslots.take();
    if (copy == 0) {
        message_box(no_tslot_message);
        return;
    }
    Journal journal("team copy");
    journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
    journal.begin();
    current_team().bytes.fill(0);
    load_team(source.tslot());
    journal.says(format_message(
        "copied %s %s (tslot %d) to tslot %d", std::string(current_team().city()).c_str(),
        std::string(current_team().nickname()).c_str(), source.tslot(), copy));
    current_team().set_tslot(copy);
    save_team();
    tslots.write();

    TeamPlace to = target.place(place);
    to.set_tslot(copy);
    to.set_won(source.won());
    to.set_lost(source.lost());
    to.set_tied(source.tied());
    target.set_team_count(std::min(target.team_count() + 1, places_per_division));
    save_league_table();
    journal.commit();
}

}  // namespace

int teams_in_league(int league) {
    int teams = 0;
    for (int c = 0; c < conferences_per_league; ++c)
        for (int d = 0; d < divisions_per_conference; ++d)
            teams += division_entry(league, c, d).team_count();
    return teams;
}

void duplicate_team() {
    shell_state.screen_mode = 5;
    // A copy that could not be saved is refused before anything is chosen.
    if (refuse_change({"LEAGUE", "TSLOTS", "TEAMS"})) return;
    if (count_free_tslots() == 0) {
        message_box(no_tslot_message);
        return;
    }
    load_league_table();
    load_team_name_cache();
    LeagueState& st = league_state;
    if (choose_in_turn(source_steps)) {
        const TeamPlace source =
            division_entry(st.current_league, st.current_conference, st.current_division)
                .place(st.current_place);
        if (choose_in_turn(target_steps)) {
            const Division target = current_division_entry();
            int free_place = -1;
            for (int p = 0; p < places_per_division && free_place < 0; ++p)
                if (target.place(p).tslot() == 0) free_place = p;
            if (free_place < 0) {
                message_box("Target Division is Full!  Delete a Team First");
            } else {
                st.current_place = free_place;
                copy_team(source, target, free_place);
            }
        }
    }
    free_team_name_cache();
}

}  // namespace td
