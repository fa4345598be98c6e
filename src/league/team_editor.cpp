#include "league/team_editor.h"

#include <algorithm>
#include <string>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "league/league_editor.h"
#include "league/list_screens.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/video.h"

namespace td {

namespace {

const char* const max_teams_message =
    "You have exceeded the Max Teams allowed.\n You must drop a team before creating another";

TeamPlace highlighted_place() {
    return current_division_entry().place(league_state.current_place);
}

// A team as the log names it: "Boston Harpooners (tslot 12)".
std::string team_words(int tslot) {
    const TeamNameEntry& team = team_name(tslot);
    return std::string(team.city()) + " " + std::string(team.nickname()) + " (tslot " +
           std::to_string(tslot) + ")";
}

void add_to_team_count(Division division, int change) {
    division.set_team_count(std::clamp(division.team_count() + change, 0, places_per_division));
}

// City, then nickname, typed at the prompt line into the name cache; each is written to
// TEAMS as soon as it is entered.
void edit_team_names(int tslot, const char* form, int number) {
    TeamNameEntry& team = team_name(tslot);
    prompt_line(12, 0, 25, 1);
    screen_printf("%s TEAM #%d CITY NAME:", form, number);
    std::string current(team.city());
    set_colour(15, 0);
    screen_printf("%s", current.c_str());
    edit_name(current.c_str(), team_name_limit);
    team.set_city(edit_buffer());
    write_team_names(tslot, false);

    prompt_line(12, 0, 25, 1);
    screen_printf("%s TEAM #%d NICKNAME:", form, number);
    current = std::string(team.nickname());
    set_colour(15, 0);
    screen_printf("%s", current.c_str());
    edit_name(current.c_str(), team_name_limit);
    team.set_nickname(edit_buffer());
    write_team_names(tslot, false);
}

void create_team() {
    Journal journal("team create");
    journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
    journal.begin();
    const int tslot = allocate_tslot();
    if (tslot == 0) {
        hit_space_box(max_teams_message);
        return;
    }
    const int number = league_state.current_place + 1;
    Division division = current_division_entry();
    journal.says("created a team in " + std::string(division.name()) + " (tslot " +
                 std::to_string(tslot) + ")");
    TeamPlace place = highlighted_place();
    place.clear();
    place.set_tslot(tslot);
    add_to_team_count(division, 1);
    // Occupied places stay packed at the front: the new team goes to the first empty one.
    for (int p = 0; p < league_state.current_place; ++p) {
        TeamPlace free_place = division.place(p);
        if (free_place.tslot() != 0) continue;
        std::copy_n(place.bytes(), team_place_size, free_place.bytes());
        place.clear();
        league_state.current_place = p;
        break;
    }
    // The team is on the disk before its names are typed, so that the tslot just taken is
    // never left without a place; its names start from what the tslot's record held.
    write_team_names(tslot, true);
    save_league_table();
    // The team is made; its names are then typed into its record one at a time.
    journal.commit();
    Journal names("team rename");
    names.keeps("LEAGUE").keeps("TEAMS").begin();
    edit_team_names(tslot, "CREATE", number);
    save_league_table();
    names.says("named the team " + team_words(tslot)).commit();
    draw_team_list(0);
}

void rename_team() {
    const int tslot = highlighted_place().tslot();
    Journal journal("team rename");
    journal.keeps("LEAGUE").keeps("TEAMS").begin();
    const std::string old_words = team_words(tslot);
    edit_team_names(tslot, "RENAME", league_state.current_place + 1);
    save_league_table();
    journal.says("renamed " + old_words + " to " + team_words(tslot)).commit();
    draw_team_list(0);
}

void drop_team() {
    const int number = league_state.current_place + 1;
    TeamPlace place = highlighted_place();
    const int tslot = place.tslot();
    TeamNameEntry& team = team_name(tslot);
    const std::string city(team.city());
    const std::string nickname(team.nickname());
    if (!confirm_drop(format_message(" DROP TEAM #%d - (%s %s)\n\tAre you sure? (y/n)", number,
                                     city.c_str(), nickname.c_str())))
        return;
    Journal journal("team drop");
    journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS").says("dropped " + team_words(tslot));
    journal.begin();
    place.clear();
    Division division = current_division_entry();
    add_to_team_count(division, -1);
    // One pass closes the gap: each empty place takes the team after it.
    for (int p = 0; p + 1 < places_per_division; ++p) {
        TeamPlace here = division.place(p);
        TeamPlace next = division.place(p + 1);
        if (here.tslot() == 0 && next.tslot() != 0) {
            std::copy_n(next.bytes(), team_place_size, here.bytes());
            next.clear();
        }
    }
    // LEAGUE lets go of the team first, then its record is cleared and last its tslot
    // freed: a crash on the way leaves at worst a tslot in use that no place names.
    save_league_table();
    if (valid_tslot(tslot) && !tslot_named(tslot)) {
        team = TeamNameEntry{};
        clear_team_record(tslot);
        free_tslots({tslot});
    }
    journal.commit();
    draw_team_list(0);
}

int ask_number(const char* prompt, int value, int limit) {
    prompt_line(12, 0, 25, 1);
    screen_printf("%s", prompt);
    set_colour(15, 0);
    screen_printf("%d", value);
    return edit_number(value, limit);
}

void edit_standing(int key) {
    TeamPlace place = highlighted_place();
    Journal journal("standings edit");
    journal.keeps("LEAGUE").begin();
    if (key == 'W') place.set_won(ask_number("Change # of games Won:", place.won(), 2));
    if (key == 'L') place.set_lost(ask_number("Change # of games Lost:", place.lost(), 2));
    if (key == 'T') place.set_tied(ask_number("Change # of games Tied:", place.tied(), 2));
    draw_team_list(0);
    save_league_table();
    journal.says(format_message("set %s to %d won, %d lost, %d tied",
                                team_words(place.tslot()).c_str(), place.won(), place.lost(),
                                place.tied()));
    journal.commit();
}

void edit_year() {
    const int tslot = highlighted_place().tslot();
    TeamNameEntry& team = team_name(tslot);
    Journal journal("year edit");
    journal.keeps("LEAGUE").keeps("TEAMS").begin();
    const int year = ask_number("Change Year of Team:", team.year(), 4);
    team.set_year(year);
    load_team(tslot);
    // A record that TEAMS lacks, or that does not carry its own tslot, is written out
    // from the names first, so that the year goes to this team and no other.
    if (current_team().tslot() != tslot) {
        write_team_names(tslot, false);
        load_team(tslot);
    }
    if (current_team().tslot() == tslot) {
        current_team().set_year(year);
        save_team();
    }
    draw_team_list(0);
    save_league_table();
    journal.says(format_message("set the year of %s to %d", team_words(tslot).c_str(), year));
    journal.commit();
}

// A change that could not be saved is refused before anything of it is typed.
bool refuse_team_change(int key, bool occupied) {
    if (key == 'C' && !occupied) return refuse_change({"LEAGUE", "TSLOTS", "TEAMS"});
    if (!occupied) return false;
    if (key == 'C' || key == 'R' || key == 'Y') return refuse_change({"TEAMS", "LEAGUE"});
    if (key == 'D') return refuse_change({"LEAGUE", "TSLOTS", "TEAMS"});
    if (key == 'W' || key == 'L' || key == 'T') return refuse_change({"LEAGUE"});
    return false;
}

}  // namespace

int team_list() {
    league_state.current_place = 0;
    clear_screen();
    draw_team_list(0);
    int standings_edits = 0;
    for (;;) {
        const int key = upper_key(read_key());
        const bool occupied = highlighted_place().tslot() != 0;
        if (refuse_team_change(key, occupied)) continue;
        if (key == 'C') {
            if (occupied)
                rename_team();
            else
                create_team();
        } else if (key == 'R' && occupied) {
            rename_team();
        } else if (key == 'D' && occupied) {
            drop_team();
        } else if ((key == 'W' || key == 'L' || key == 'T') && occupied) {
            // Standings belong to a team: an empty place keeps its zeros.
            edit_standing(key);
            ++standings_edits;
        } else if (key == 'Y' && occupied) {
            edit_year();
        } else if (key == key_up) {
            league_state.current_place = league_state.current_place > 0
                                             ? league_state.current_place - 1
                                             : places_per_division - 1;
            draw_team_list(0);
        } else if (key == key_down) {
            league_state.current_place = league_state.current_place < places_per_division - 1
                                             ? league_state.current_place + 1
                                             : 0;
            draw_team_list(0);
        } else if (key >= '1' && key <= '8') {
            league_state.current_place = key - '1';
            draw_team_list(0);
        } else if (is_help_key(key)) {
            show_help("Team list keys", {{"Up Down", "Move the highlight"},
                                         {"1 - 8", "Choose a place by its number"},
                                         {"C", "Create a team (rename when there is one)"},
                                         {"R", "Rename the team"},
                                         {"D", "Drop the team"},
                                         {"W L T", "Change the games won, lost or tied"},
                                         {"Y", "Change the team's year"},
                                         {"Enter", "Leave to the main menu"},
                                         {"Esc", "Back to the divisions"},
                                         {"F1 ?", "This help"}});
        } else if (key == key_enter) {
            if (standings_edits != 0) sort_division(current_division_entry());
            return list_entered;
        } else if (key == key_escape) {
            clear_screen();
            if (standings_edits != 0) sort_division(current_division_entry());
            return list_left;
        }
    }
}

}  // namespace td
