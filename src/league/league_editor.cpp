/*
 * Runs the keyboard screens on which leagues, conferences and divisions are created, renamed and
 * dropped. create_teams_and_leagues nests the lists of the three levels, with the team list at the
 * bottom, and run_list drives each of the three from a ListLevel. The highlighted places live in
 * league_state: run_list moves them and the command functions read them to find their entry. A
 * change is made in the table in memory and then saved between a journal's begin and commit. A
 * drop gathers the tslots under the entry, clears it, saves the table and only then frees the
 * tslots that no place names any longer.
 */
#include "league/league_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "league/list_screens.h"
#include "league/team_editor.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

namespace {

// A name typed for a league, a conference or a division, saved as one logged change.
void save_entry_name(const char* level, bool creating, const std::string& old_name,
                     NamedEntry entry) {
    // The entry already holds its new name and the file still has the old one, so the journal must
    // begin before the table is saved.
    Journal journal(std::string(level) + (creating ? " create" : " rename"));
    journal.keeps("LEAGUE").begin();
    save_league_table();
    // The old name comes in as a copy, since the entry itself can only give the new one by now.
    journal.says(creating ? "created " + std::string(level) + " " + std::string(entry.name())
                          : "renamed " + std::string(level) + " " + old_name + " to " +
                                std::string(entry.name()));
    journal.commit();
}

// Chooses only the word in the prompt; whether the entry is cleared first depends on its exists
// byte.
enum class Form { create, rename };

// Lets the user type the name of a league, conference or division at the prompt line and
// stores it. An entry that did not exist is cleared first, so that nothing left in its
// bytes comes back with it.
void edit_entry_name(NamedEntry entry, const char* level, int number, Form form, int limit) {
    prompt_line(12, 0, 25, 1);
    screen_printf("%s %s #%d:", form == Form::create ? "CREATE" : "RENAME", level, number);
    if (!entry.exists()) entry.clear();
    const std::string current(entry.name());
    set_colour(15, 0);
    screen_printf("%s", current.c_str());
    edit_name(current.c_str(), limit);
    // The entry is a handle on the table's own bytes, so the name set here is what the caller's
    // save writes, although the handle is passed by value.
    entry.set_name(edit_buffer());
    entry.set_exists(true);
}

// A count kept beside the exists bytes, for the companion game; it never leaves its range.
void add_to_count(NamedEntry entry, int change, int most) {
    // With a most of 2, adding 1 to 2 leaves 2, and taking 1 from 0 leaves 0.
    entry.set_count(std::clamp(entry.count() + change, 0, most));
}

// The message shows the number counted from 1, as the lists and their digit keys do.
bool ask_drop(const char* level, int number, const NamedEntry& entry) {
    const std::string name(entry.name());
    return confirm_drop(
        format_message(" DROP %s #%d - (%s)\n\tAre you sure? (y/n)", level, number, name.c_str()));
}

// One level of the editor: its selection index, places, drawing and commands.
struct ListLevel {
    // Points at the level's field in league_state, so the draw and command functions see the same
    // highlight without being handed it.
    int* index;
    int places;
    void (*draw)(int display);
    bool (*exists)(int place);
    void (*command)(int key);  // C, R or D on the highlighted place
    // True for the league list alone; the conference and division lists clear the screen
    // themselves as they start.
    bool clear_on_enter;
};

// Returns list_entered or list_left and leaves the index on the chosen place for the level below.
// Each call starts at the first place, so coming back up a level does not restore the old
// highlight.
int run_list(const ListLevel& level) {
    // A reference and not a copy: a division drop may set the index back to 0 while this loop
    // runs.
    int& index = *level.index;
    index = 0;
    level.draw(0);
    for (;;) {
        const int key = upper_key(read_key());
        if (key == key_up) {
            // Up from the first place wraps to the last, and Down from the last wraps to the
            // first.
            index = index > 0 ? index - 1 : level.places - 1;
            level.draw(0);
        } else if (key == key_down) {
            index = index < level.places - 1 ? index + 1 : 0;
            level.draw(0);
        } else if (key >= '1' && key < '1' + level.places) {
            // With 4 places the keys 1 to 4 give the indexes 0 to 3, and 5 falls through to the
            // tests below.
            index = key - '1';
            level.draw(0);
        } else if (key == key_escape) {
            clear_screen();
            return list_left;
        } else if (key == key_enter) {
            // An empty place cannot be entered, so the lists below work under an entry that
            // exists.
            if (!level.exists(index)) continue;
            if (level.clear_on_enter) clear_screen();
            return list_entered;
        } else if (key == 'C' || key == 'R' || key == 'D') {
            // The command itself tests whether the place is filled and redraws the list after a
            // change; R and D on an empty place do nothing.
            level.command(key);
        } else if (is_help_key(key)) {
            show_help("League editor keys",
                      {{"Up Down", "Move the highlight"},
                       {"1 - 6", "Choose a place by its number (1 - 2, 1 - 4 below)"},
                       {"Enter", "Go down a level"},
                       {"Esc", "Go back up a level"},
                       {"C", "Create (rename when it exists)"},
                       {"R", "Rename"},
                       {"D", "Drop, with its teams"},
                       {"F1 ?", "This help"}});
        }
    }
}

// What a name and a drop write: a change that could not be saved is refused before the
// name is typed or the drop asked.
constexpr std::initializer_list<const char*> name_files = {"LEAGUE"};
// The same three files that the drop journals keep: freeing tslots reaches beyond LEAGUE. A file
// added to one list belongs in the other too.
constexpr std::initializer_list<const char*> drop_files = {"LEAGUE", "TSLOTS", "TEAMS"};

// League level.
bool league_exists(int l) {
    return league_entry(l).exists();
}

void league_command(int key) {
    const int l = league_state.current_league;
    League league = league_entry(l);
    // R or D on an empty place changes nothing, so it is passed over without asking refuse_change.
    const bool changes = key == 'C' || league.exists();
    if (changes && refuse_change(key == 'D' ? drop_files : name_files)) return;
    if (key == 'C' || (key == 'R' && league.exists())) {
        // A league has no count: CREATE on one that exists only gives it a new name.
        const std::string old_name(league.name());
        edit_entry_name(league, "LEAGUE", l + 1, key == 'C' ? Form::create : Form::rename,
                        league_name_limit);
        save_entry_name("league", key == 'C', old_name, league);
        draw_league_list(0);
    } else if (key == 'D' && league.exists()) {
        if (!ask_drop("LEAGUE", l + 1, league)) return;
        Journal journal("league drop");
        journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
        // The text is built while the entry still has its name; after the clear there would be
        // none to report.
        journal.says("dropped league " + std::string(league.name()));
        journal.begin();
        // The tslots have to be read out before the clear, which wipes the places that refer to
        // them.
        const std::vector<int> freed = release_league();
        league.clear();
        save_league_table();
        // Comes after the clear, because the table in memory decides which tslots are still in
        // use.
        free_released_tslots(freed);
        journal.commit();
        draw_league_list(0);
    }
}

// Conference level.
bool conference_exists(int c) {
    return conference_entry(league_state.current_league, c).exists();
}

void conference_command(int key) {
    const int l = league_state.current_league;
    const int c = league_state.current_conference;
    League league = league_entry(l);
    Conference conference = conference_entry(l, c);
    const bool changes = key == 'C' || conference.exists();
    if (changes && refuse_change(key == 'D' ? drop_files : name_files)) return;
    if (key == 'C' || (key == 'R' && conference.exists())) {
        // Goes by the entry and not the key: C on a conference that exists is a rename, so the
        // count is not raised a second time.
        const bool creating = !conference.exists();
        const std::string old_name(conference.name());
        edit_entry_name(conference, "CONFERENCE", c + 1, creating ? Form::create : Form::rename,
                        conference_name_limit);
        // Raised before the save, so that the new name and the count reach the file in one logged
        // change.
        if (creating) add_to_count(league, 1, conferences_per_league);
        save_entry_name("conference", creating, old_name, conference);
        draw_conference_list(0);
    } else if (key == 'D' && conference.exists()) {
        if (!ask_drop("CONFERENCE", c + 1, conference)) return;
        Journal journal("conference drop");
        journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
        journal.says("dropped conference " + std::string(conference.name()));
        journal.begin();
        // Must run before the second conference is copied down, or it would gather the tslots of
        // the conference that stays.
        const std::vector<int> freed = release_conference(c);
        Conference second = conference_entry(l, 1);
        if (c == 0 && second.exists()) {
            // The second conference moves up with its divisions; its teams keep their tslots.
            std::memcpy(conference.bytes(), second.bytes(), conference_entry_size);
            // Without this the moved conference would stand in both places, its teams named twice.
            second.clear();
        } else {
            conference.clear();
        }
        add_to_count(league, -1, conferences_per_league);
        save_league_table();
        free_released_tslots(freed);
        journal.commit();
        draw_conference_list(0);
    }
}

// Division level.
bool division_exists(int d) {
    return division_entry(league_state.current_league, league_state.current_conference, d).exists();
}

void division_command(int key) {
    const int l = league_state.current_league;
    const int c = league_state.current_conference;
    const int d = league_state.current_division;
    Conference conference = conference_entry(l, c);
    Division division = division_entry(l, c, d);
    const bool changes = key == 'C' || division.exists();
    if (changes && refuse_change(key == 'D' ? drop_files : name_files)) return;
    if (key == 'C' || (key == 'R' && division.exists())) {
        const bool creating = !division.exists();
        const std::string old_name(division.name());
        edit_entry_name(division, "DIVISION", d + 1, creating ? Form::create : Form::rename,
                        division_name_limit);
        if (creating) add_to_count(conference, 1, divisions_per_conference);
        save_entry_name("division", creating, old_name, division);
        draw_division_list(0);
    } else if (key == 'D' && division.exists()) {
        if (!ask_drop("DIVISION", d + 1, division)) return;
        Journal journal("division drop");
        journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
        journal.says("dropped division " + std::string(division.name()));
        journal.begin();
        // Also clears the division, so when the last place is dropped the loop below has nothing
        // to move.
        const std::vector<int> freed = release_division(c, d);
        // The places after the dropped one move down one each, so the divisions keep their
        // order; their teams keep their tslots.
        bool moved = false;
        // With 4 places and d = 1, place 2 moves to 1 and 3 to 2, and then place 3 is cleared.
        // Empty places move as well, so gaps between divisions stay as they were.
        for (int k = d; k + 1 < divisions_per_conference; ++k) {
            Division next = conference.division(k + 1);
            moved = moved || next.exists();
            std::memcpy(conference.division(k).bytes(), next.bytes(), division_entry_size);
        }
        conference.division(divisions_per_conference - 1).clear();
        // The highlighted place now holds another division or none, so the highlight returns to
        // the first. With nothing after the dropped one it stays where it is.
        if (moved) league_state.current_division = 0;
        add_to_count(conference, -1, divisions_per_conference);
        save_league_table();
        free_released_tslots(freed);
        journal.commit();
        draw_division_list(0);
    }
}

}  // namespace

// Waits until Y or N is typed; other keys, Esc among them, do not answer the question.
bool confirm_drop(const char* text) {
    set_colour(15, 1);
    const int window = open_window(4, 15, 8, 65);
    double_frame(4, 15, 8, 65);
    window_print(window, text);
    int answer;
    do {
        answer = upper_key(read_typed_key());
        if (is_help_key(answer))
            show_help("Drop keys",
                      {{"Y", "Yes: drop it"}, {"N", "No: keep it"}, {"F1 ?", "This help"}});
    } while (answer != 'Y' && answer != 'N');
    close_window(window);
    return answer == 'Y';
}

// Clears the division of the current league in memory and returns the tslots it referred to.
// Saving the table and freeing the tslots, in that order, are left to the caller. An index out of
// range gives an empty list and changes nothing.
std::vector<int> release_division(int conference, int division) {
    std::vector<int> tslots;
    if (conference < 0 || conference >= conferences_per_league || division < 0 ||
        division >= divisions_per_conference)
        return tslots;
    Division entry = division_entry(league_state.current_league, conference, division);
    // Every team the division refers to goes with it, whatever its count byte says.
    for (int p = 0; p < places_per_division; ++p) {
        const int tslot = entry.place(p).tslot();
        // A tslot of 0 is a place without a team.
        if (tslot != 0) tslots.push_back(tslot);
    }
    entry.clear();
    return tslots;
}

// Clears the divisions but not the conference's own name and count; the caller clears or
// overwrites that entry.
std::vector<int> release_conference(int conference) {
    std::vector<int> tslots;
    if (conference < 0 || conference >= conferences_per_league) return tslots;
    // Divisions may have been created in any order: go by their exists bytes.
    for (int d = 0; d < divisions_per_conference; ++d) {
        if (!division_entry(league_state.current_league, conference, d).exists()) continue;
        const std::vector<int> division = release_division(conference, d);
        tslots.insert(tslots.end(), division.begin(), division.end());
    }
    return tslots;
}

// Works through the conferences that exist and, like release_conference, leaves the top entry
// itself for the caller to clear.
std::vector<int> release_league() {
    std::vector<int> tslots;
    for (int c = 0; c < conferences_per_league; ++c) {
        if (!conference_entry(league_state.current_league, c).exists()) continue;
        const std::vector<int> conference = release_conference(c);
        tslots.insert(tslots.end(), conference.begin(), conference.end());
    }
    return tslots;
}

// Looks through every league, and through entries whose exists byte is off as well: a tslot counts
// as named wherever a place still holds its number.
bool tslot_named(int tslot) {
    for (int l = 0; l < league_count; ++l)
        for (int c = 0; c < conferences_per_league; ++c)
            for (int d = 0; d < divisions_per_conference; ++d)
                for (int p = 0; p < places_per_division; ++p)
                    if (division_entry(l, c, d).place(p).tslot() == tslot) return true;
    return false;
}

// Call it once the dropped entry is out of the table. If the drop released 7 and 12 and another
// division still names 12, only 7 is freed.
void free_released_tslots(const std::vector<int>& tslots) {
    std::vector<int> unnamed;
    for (const int tslot : tslots)
        if (!tslot_named(tslot)) unnamed.push_back(tslot);
    free_tslots(unnamed);
}

int league_list() {
    return run_list({&league_state.current_league, league_count, draw_league_list, league_exists,
                     league_command, true});
}

int conference_list() {
    league_state.current_conference = 0;
    clear_screen();
    return run_list({&league_state.current_conference, conferences_per_league, draw_conference_list,
                     conference_exists, conference_command, false});
}

int division_list() {
    league_state.current_division = 0;
    clear_screen();
    return run_list({&league_state.current_division, divisions_per_conference, draw_division_list,
                     division_exists, division_command, false});
}

void create_teams_and_leagues() {
    shell_state.screen_mode = 1;
    clear_screen();
    load_league_table();
    load_team_name_cache();
    // Enter goes down a level and Esc back up; Enter on the team list leaves the function.
    bool done = false;
    // Each loop tests done before it calls its list, so leaving from the team list ends all three
    // without drawing a list again. Esc on the league list ends the outer loop by itself.
    while (!done && league_list() == list_entered) {
        while (!done && conference_list() == list_entered) {
            while (!done && division_list() == list_entered) {
                if (team_list() == list_entered) done = true;
            }
        }
    }
    clear_screen();
    // Both ways out of the loops come through here, which pairs the release with the load above.
    free_team_name_cache();
}

}  // namespace td
