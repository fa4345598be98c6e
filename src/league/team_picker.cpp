/*
 * Lets the user choose one team by stepping from a league to a conference to a team in that
 * conference's standings, and returns the team's tslot. pick_team runs the steps in nested loops,
 * so Esc in a later step leads back to the one before it. The steps share league_state: the key
 * loops change its league, conference, division and place, and the drawing code reads the last
 * three for the highlight. The league table is loaded before the leagues are listed, and the team
 * names before the conferences, whose overview prints cities. win_pct supplies the percentage
 * column of the standings.
 */
#include "league/team_picker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "league/list_screens.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"

namespace td {

namespace {

// Equals the format in draw_standing_line: 24 for the name, three times 3 for the games, 1 space
// and 5 for the percentage. Blocks start in columns 1 and 41, so a line ends in column 39 or 79.
constexpr int standings_line_width = 39;

// A damaged LEAGUE may hold any count byte; only the eight places exist.
int teams_of(const Division& division) {
    return std::clamp(division.team_count(), 0, places_per_division);
}

// Decides where the highlight may stand: both highlight functions pass over a division for which
// this is false.
bool has_teams(int league, int conference, int division) {
    const Division entry = division_entry(league, conference, division);
    return entry.exists() && teams_of(entry) > 0;
}

// centre_text takes a C string and a string_view need not end in a null, hence the copy, which
// lives until the call returns.
void print_centred(int row, std::string_view text) {
    centre_text(row, std::string(text).c_str());
}

// standings_view calls this for every division, even one that does not exist, so the headings
// appear also for a conference without divisions.
void draw_standings_headings(int league, int conference) {
    mode_banner();
    set_colour(14, 2);
    print_centred(2, league_entry(league).name());
    set_colour(14, 5);
    print_centred(3, conference_entry(league, conference).name());
}

// The blocks form a two by two grid: divisions 0 and 1 above, 2 and 3 below, even ones on the
// left. These are the rows of the first team; the block's heading goes one row higher, so eight
// teams fill rows 5 to 12 and the lower heading sits on row 15.
int block_top(int division) {
    return division < 2 ? 5 : 16;
}
int block_left(int division) {
    return division % 2 == 0 ? 1 : 41;
}

// One team's line of a standings block; places past the division's teams have none.
void draw_standing_line(int league, int conference, int division, int place, bool highlighted) {
    const Division entry = division_entry(league, conference, division);
    if (!entry.exists() || place < 0 || place >= teams_of(entry)) return;
    const TeamPlace team = entry.place(place);
    const WinPct pct = win_pct(team.won(), team.lost(), team.tied());
    char line[80];
    std::snprintf(line, sizeof line, "%-24s %2d %2d %2d %c.%3s",
                  team_name(team.tslot()).display_name(24).c_str(), team.won(), team.lost(),
                  team.tied(), pct.lead, pct.text);
    // Games out of the two-digit range would push a right-hand line past column 79.
    line[standings_line_width] = '\0';
    if (highlighted)
        set_colour(0, 7);
    else
        set_colour(15, 0);
    set_cursor(block_top(division) + place, block_left(division));
    screen_printf("%s", line);
}

// Leaves room for one conference above the other: name on row 3, division names on row 4, teams on
// rows 5 to 12; the second one starts at row 15 and its teams end on row 24.
int conference_row(int conference) {
    return conference == 0 ? 3 : 15;
}

// Paints just the name, so that choose_conference can move the highlight by repainting two names
// instead of the whole overview.
void draw_conference_name(int league, int conference, bool highlighted) {
    if (highlighted)
        set_colour(15, 6);
    else
        set_colour(shell_state.normal_colour, 0);
    print_centred(conference_row(conference), conference_entry(league, conference).name());
}

bool both_conferences(int league) {
    return conference_entry(league, 0).exists() && conference_entry(league, 1).exists();
}

// Up or Down from the highlighted place: within the division, else on to the nearest
// division in that direction that has teams. A remembered division without teams steps
// on in the same way, so that it cannot hold the highlight.
void move_team_highlight(int league, int conference, bool up) {
    LeagueState& st = league_state;
    const int division = st.current_division;
    const int place = st.current_place;
    const bool here = has_teams(league, conference, division);
    if (here) {
        const int last = teams_of(division_entry(league, conference, division)) - 1;
        if (up && place > 0) {
            st.current_place = place - 1;
        } else if (!up && place < last) {
            st.current_place = place + 1;
        }
    }
    // An unchanged place means that the highlight stood at the edge of its division, or that the
    // division has no teams.
    if (st.current_place == place) {
        // The last step comes back to the starting division, so when it alone has teams the
        // highlight wraps from its last team to its first, or the reverse.
        for (int step = 1; step <= divisions_per_conference; ++step) {
            // The added multiple keeps the left side of % from going negative. With four
            // divisions, Up from division 0 gives (0 - 1 + 16) % 4 = 3.
            const int d = (division + (up ? -step : step) + 4 * divisions_per_conference) %
                          divisions_per_conference;
            if (!has_teams(league, conference, d)) continue;
            st.current_division = d;
            // Going up enters a division at its last team, going down at its first, so the
            // movement reads as one continuous list.
            st.current_place = up ? teams_of(division_entry(league, conference, d)) - 1 : 0;
            break;
        }
    }
    // Reached with nothing moved when the conference has a single team or none.
    if (st.current_division == division && st.current_place == place) return;
    draw_standing_line(league, conference, division, place, false);
    draw_standing_line(league, conference, st.current_division, st.current_place, true);
}

// A remembered place that holds no team (an empty place highlighted in item 1, or one
// past the teams of a division another function left shorter) gives the highlight to the
// division's nearest team, its last; a division without teams gives it to the first team
// of the next division that has some. Enter then always takes a team the user sees
// highlighted, unless the conference has none.
void highlight_a_team(int league, int conference) {
    LeagueState& st = league_state;
    // Step 0 is the remembered division itself; the later steps wrap round past the last division.
    // If no division has teams, the selection stays as it was and highlighted_tslot later answers
    // 0.
    for (int step = 0; step < divisions_per_conference; ++step) {
        const int d = (st.current_division + step) % divisions_per_conference;
        if (!has_teams(league, conference, d)) continue;
        const int teams = teams_of(division_entry(league, conference, d));
        if (step == 0) {
            // Place 6 in a division of four teams becomes place 3.
            st.current_place = std::clamp(st.current_place, 0, teams - 1);
        } else {
            st.current_division = d;
            st.current_place = 0;
        }
        return;
    }
}

// The team step: 0 on Enter, -1 on Esc.
int choose_team(int league, int conference) {
    // Enter returns without looking for a team under the highlight; highlighted_tslot makes that
    // check afterwards.
    prompt_line(15, 1, 25, 1);
    screen_printf("[ %c %c ] to select team [ENTER] to proceed [ESC] to conferences", arrow_up,
                  arrow_down);
    for (;;) {
        const int key = read_key();
        if (is_help_key(key))
            show_help("Team choice keys", {{"Up Down", "Move the highlight over the teams"},
                                           {"Enter", "Take the highlighted team"},
                                           {"Esc", "Back to the conferences"},
                                           {"F1 ?", "This help"}});
        if (key == key_up || key == key_down) {
            move_team_highlight(league, conference, key == key_up);
        } else if (key == key_enter) {
            return 0;
        } else if (key == key_escape) {
            return -1;
        }
    }
}

// The tslot of the highlighted place, when it is one of the teams the standings show.
int highlighted_tslot(int league, int conference) {
    const Division entry = division_entry(league, conference, league_state.current_division);
    const int place = league_state.current_place;
    if (!entry.exists() || place < 0 || place >= teams_of(entry)) return 0;
    const int tslot = entry.place(place).tslot();
    // A place inside the team count can still hold an unusable tslot in a damaged table; it gives
    // 0, like a place without a team.
    return valid_tslot(tslot) ? tslot : 0;
}

}  // namespace

// A tie counts as half a win, and the result is in thousandths, cut off rather than rounded. 10
// won, 5 lost, 1 tied gives 10500 / 16 = 656, shown as .656; 2 won and 1 lost gives 666.
WinPct win_pct(int won, int lost, int tied) {
    WinPct pct;
    const int64_t games = int64_t{won} + lost + tied;
    // Damaged standings can make the game count zero or negative; they show .000.
    if (won + tied == 0 || games <= 0) return pct;
    // A negative win count could make the quotient negative; it is raised to 0 and shows as 000.
    const int64_t p = std::max<int64_t>((int64_t{1000} * won + int64_t{500} * tied) / games, 0);
    if (p >= 1000) {
        // A perfect record changes only the digit before the point. Above 1000, possible when a
        // damaged loss count is negative, the text keeps its initial value, as it has room for
        // three digits only.
        if (p == 1000) pct.lead = '1';
    } else if (p >= 100) {
        std::snprintf(pct.text, sizeof pct.text, "%3d", static_cast<int>(p));
    } else if (p >= 10) {
        // The zeros are written out to keep three digits: 1 win in 20 games is 50 and becomes 050,
        // not 50.
        std::snprintf(pct.text, sizeof pct.text, "0%2d", static_cast<int>(p));
    } else {
        std::snprintf(pct.text, sizeof pct.text, "00%d", static_cast<int>(p));
    }
    return pct;
}

int pick_league() {
    LeagueState& st = league_state;
    // Each visit starts at the first league, while conference, division and place keep their
    // remembered values; pick_conference and highlight_a_team adjust those to the league taken.
    st.current_league = 0;
    draw_league_list(1);
    for (;;) {
        const int key = read_key();
        if (key == key_up) {
            // Adding the count before taking one off avoids a negative remainder: with six
            // leagues, Up from 0 gives 5 % 6 = 5.
            st.current_league = (st.current_league + league_count - 1) % league_count;
        } else if (key == key_down) {
            st.current_league = (st.current_league + 1) % league_count;
        } else if (key >= '1' && key <= '0' + league_count) {
            st.current_league = key - '1';
        } else if (key == key_enter) {
            if (!current_league_entry().exists()) continue;
            clear_screen();
            return 0;
        } else if (key == key_escape) {
            clear_screen();
            return -1;
        } else {
            if (is_help_key(key))
                show_help("League choice keys", {{"Up Down", "Move the highlight"},
                                                 {"1 - 6", "Choose a league by its number"},
                                                 {"Enter", "Take the highlighted league"},
                                                 {"Esc", "Back"},
                                                 {"F1 ?", "This help"}});
            // Keys that leave the selection alone skip the redraw below.
            continue;
        }
        draw_league_list(1);
    }
}

// Does not clear the screen; pick_team's steps do so before it is called, or the league list or
// standings would show through.
void conference_overview(int league) {
    static constexpr int division_columns[divisions_per_conference] = {1, 20, 40, 60};
    mode_banner();
    set_colour(14, 2);
    print_centred(2, league_entry(league).name());
    for (int c = 0; c < conferences_per_league; ++c) {
        const Conference conference = conference_entry(league, c);
        if (!conference.exists()) continue;
        draw_conference_name(league, c, c == league_state.current_conference);
        const int row = conference_row(c) + 1;
        for (int d = 0; d < divisions_per_conference; ++d) {
            const Division division = conference.division(d);
            if (!division.exists()) continue;
            set_colour(14, 4);
            set_cursor(row, division_columns[d]);
            const std::string name(division.name());
            screen_printf("%s", name.c_str());
            set_colour(15, 0);
            for (int p = 0; p < teams_of(division); ++p) {
                const std::string city(team_name(division.place(p).tslot()).city());
                set_cursor(row + 1 + p, division_columns[d]);
                screen_printf("%s", city.c_str());
            }
        }
    }
    prompt_line(15, 1, 25, 1);
    screen_printf("[ %c %c ] [SPACEBAR] to select [ENTER] to proceed [ESC] to leagues", arrow_up,
                  arrow_down);
}

int choose_conference() {
    LeagueState& st = league_state;
    const int league = st.current_league;
    for (;;) {
        const int key = read_key();
        if (is_help_key(key))
            show_help("Conference choice keys",
                      {{"Space", "Switch to the other conference (Up, Down too)"},
                       {"Enter", "Take the highlighted conference"},
                       {"Esc", "Back to the leagues"},
                       {"F1 ?", "This help"}});
        if (key == ' ' || key == key_up || key == key_down) {
            if (!both_conferences(league)) continue;
            draw_conference_name(league, st.current_conference, false);
            // Swaps 0 and 1, which is why Up, Down and Space can share one branch.
            st.current_conference = 1 - st.current_conference;
            draw_conference_name(league, st.current_conference, true);
        } else if (key == key_enter) {
            return 0;
        } else if (key == key_escape) {
            return -1;
        }
    }
}

int pick_conference(int league) {
    LeagueState& st = league_state;
    // A conference the overview does not show could never be left for one it does, since
    // the switch needs both conferences.
    if (!conference_entry(league, st.current_conference).exists() &&
        conference_entry(league, 1 - st.current_conference).exists())
        st.current_conference = 1 - st.current_conference;
    // Drawn after the correction above, because the overview highlights whatever
    // current_conference then names.
    conference_overview(league);
    return choose_conference();
}

// Takes the highlight from league_state, so highlight_a_team has to run before the first block is
// drawn.
void standings_view(int league, int conference, int division) {
    draw_standings_headings(league, conference);
    const Division entry = division_entry(league, conference, division);
    if (!entry.exists()) return;
    set_colour(14, 2);
    set_cursor(block_top(division) - 1, block_left(division));
    const std::string name(entry.name());
    screen_printf("%-24s  W  L  T  .PCT", name.c_str());
    for (int p = 0; p < teams_of(entry); ++p) {
        const bool highlighted =
            division == league_state.current_division && p == league_state.current_place;
        draw_standing_line(league, conference, division, p, highlighted);
    }
}

int pick_team() {
    LeagueState& st = league_state;
    for (;;) {
        // Runs again whenever Esc leads back from the conferences, so the league list is drawn
        // from a freshly loaded table.
        load_league_table();
        if (pick_league() == -1) {
            free_team_name_cache();
            return -1;
        }
        const int league = st.current_league;
        load_team_name_cache();
        for (;;) {
            if (pick_conference(league) == -1) {
                clear_screen();
                break;
            }
            const int conference = st.current_conference;
            clear_screen();
            highlight_a_team(league, conference);
            for (int d = 0; d < divisions_per_conference; ++d)
                standings_view(league, conference, d);
            if (choose_team(league, conference) == -1) {
                clear_screen();
                // Back to the conferences of the same league, with the table and the names still
                // loaded.
                continue;
            }
            clear_screen();
            free_team_name_cache();
            // Reads only the league table and league_state, so the names may already be freed. The
            // result is 0 when Enter was pressed with no team to take, as distinct from -1 for Esc
            // at the leagues.
            return highlighted_tslot(league, conference);
        }
    }
}

}  // namespace td
