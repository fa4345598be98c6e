/*
 * Runs the season pages: choose a league, choose a week, read or type its scores, and read the
 * standings. season_screen loads the league table, the team names and the season file once, and
 * the views share that one SeasonFile in memory. Each view is a loop that draws the whole page and
 * then acts on one key, so most handlers just change a position or a digit and let the next turn
 * show it. Typed digits stay in a WeekForm and reach the season only when save_week finds no
 * blank, gets a Y and is given no problem by check_results.
 */
#include "season/season_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "league/selection_lists.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "season/season_changes.h"
#include "season/season_file.h"
#include "season/season_results.h"
#include "season/standings.h"

namespace td {

namespace {

// Tab arrives as its character code, while the three keys after it are above 255 and so cannot be
// mistaken for a typed character.
constexpr int key_tab = 9;
constexpr int key_back_tab = 0x0F00;
constexpr int key_left = 0x4B00;
constexpr int key_right = 0x4D00;

// The weeks list: its frame and the rows inside it.
constexpr int weeks_top = 4, weeks_bottom = 23;
// The frame lines themselves are not list rows: 23 - 4 - 1 gives 18 weeks at a time.
constexpr int weeks_shown = weeks_bottom - weeks_top - 1;
// The week's games.
constexpr int games_top = 4, games_bottom = 23;
constexpr int games_first_row = games_top + 2;  // below the column headings
// The bottom frame line is left out, so the games fill rows 6 to 22, 17 of them.
constexpr int games_shown = games_bottom - games_first_row;
constexpr int home_name_column = 6, home_score_column = 35;
constexpr int away_name_column = 40, away_score_column = 69;
constexpr int score_width = 3;
// A name starting in column 6 ends in 33 and one starting in 40 ends in 67, each just short of its
// score field. A wider name would run into the digits.
constexpr int name_width = 28;
// The standings: headings on row 3, the divisions below.
constexpr int standings_first_row = 4, standings_last_row = 23;
// There is no frame here, so both end rows count: 23 - 4 + 1 gives 20 lines.
constexpr int standings_shown = standings_last_row - standings_first_row + 1;

std::string league_title(int league) {
    return std::string(league_entry(league).name());
}

// Rows 1 to 3 of every season screen: the banner, the league and a line of its own.
void season_heading(int league, const std::string& third) {
    // The whole screen is cleared, so a view has to call this before it draws anything of its own.
    clear_screen();
    mode_banner();
    set_colour(14, 2);
    centre_text(2, league_title(league).c_str());
    // An empty third line leaves row 3 to the caller; standings_view puts its column headings
    // there.
    if (!third.empty()) {
        set_colour(11, 0);
        centre_text(3, third.c_str());
    }
}

// A team of a game by its name, or by its tslot when no team of the disk holds it.
std::string game_team(int tslot) {
    const std::string name = team_name(tslot).display_name(name_width);
    return name.empty() ? "team slot " + std::to_string(tslot) : name;
}

std::string season_title(const Season& season) {
    return "Season " + std::to_string(season.number);
}

// The first of the list's rows shown, so that the highlighted one is among them.
int first_shown(int first, int current, int shown) {
    // The window moves just far enough: with 18 rows shown from 0, a highlight on 18 makes the
    // first row 1, and a highlight above the window becomes its first row.
    if (current < first) return current;
    if (current >= first + shown) return current - shown + 1;
    return first;
}

// ---- Standings ----

struct StandingsLine {
    std::string text;
    bool heading = false;
};

std::vector<StandingsLine> standings_lines(int league, const SeasonFile& season) {
    std::vector<StandingsLine> lines;
    char line[96];
    for (const DivisionStandings& d : league_standings(league, season.find(league))) {
        // A blank line separates the divisions, and the test keeps one from appearing above the
        // first.
        if (!lines.empty()) lines.push_back({"", false});
        lines.push_back({d.conference_name + ", " + d.division_name, true});
        for (const StandingRow& r : d.rows) {
            // The field widths are the same as those of the headings in standings_view, so a
            // change to one must be made in the other. The name is cut at 24 characters to keep
            // the numbers in their columns.
            std::snprintf(line, sizeof line, "%-24.24s %2d %2d %2d %5s %4d %4d %+5d %4s %-6s %-6s",
                          r.name.c_str(), r.won, r.lost, r.tied, pct_text(r.pct).c_str(),
                          r.points_for, r.points_against, r.difference(), r.streak.c_str(),
                          r.last_five.text().c_str(), r.division.text().c_str());
            lines.push_back({line, false});
        }
    }
    return lines;
}

// The division standings of the league, scrolled by the arrows and the page keys.
void standings_view(int league, const SeasonFile& season) {
    // The lines are built once on entry, since nothing in this loop changes the season or the
    // league table.
    const std::vector<StandingsLine> lines = standings_lines(league, season);
    const int count = static_cast<int>(lines.size());
    // Scrolling stops when the last line reaches the bottom row: 25 lines with 20 shown allow a
    // first line of at most 5, and a shorter list cannot scroll at all.
    const int most_first = std::max(0, count - standings_shown);
    int first = 0;
    for (;;) {
        season_heading(league, "");
        set_colour(11, 0);
        set_cursor(3, 3);
        screen_printf("%-24s %2s %2s %2s %5s %4s %4s %5s %4s %-6s %-6s", "Standings", "W", "L", "T",
                      "PCT", "PF", "PA", "DIFF", "STRK", "LAST 5", "DIV");
        for (int i = 0; i < standings_shown && first + i < count; ++i) {
            const StandingsLine& l = lines[static_cast<size_t>(first + i)];
            set_colour(l.heading ? 14 : shell_state.normal_colour, 0);
            set_cursor(standings_first_row + i, l.heading ? 2 : 3);
            screen_printf("%.77s", l.text.c_str());
        }
        prompt_line(15, 1, 25, 14);
        screen_printf("[%c %c PGUP PGDN] to scroll [ESC] back to the weeks", arrow_up, arrow_down);
        const int key = read_key();
        if (key == key_escape || key == key_enter) return;
        if (key == key_up) first = std::max(0, first - 1);
        if (key == key_down) first = std::min(most_first, first + 1);
        if (key == key_page_up) first = std::max(0, first - standings_shown);
        if (key == key_page_down) first = std::min(most_first, first + standings_shown);
        if (is_help_key(key))
            show_help("Standings keys", {{"Up Down", "Scroll a line"},
                                         {"PgUp PgDn", "Scroll a page"},
                                         {"Esc Enter", "Back to the weeks"},
                                         {"F1 ?", "This help"}});
    }
}

// ---- A week's scores ----

struct WeekForm {
    int league = 0;
    // Points into the SeasonFile being shown, so it holds only while no week is inserted or
    // removed there.
    const Week* week = nullptr;
    // Text rather than numbers, so that a field not yet typed can be told from a score of 0.
    std::vector<std::array<std::string, 2>> scores;  // typed digits, home and away
    // Field 5, for example, is the away score of the third game: 5 / 2 is 2 and 5 % 2 is 1.
    int field = 0;                                   // game x 2 + side
    int first = 0;                                   // first game shown
    bool typing = false;                             // a week still to play
};

// A game not played gives an empty text, which leaves the score column blank instead of showing 0.
std::string score_text(const Game& g, int side) {
    const std::optional<int>& s = side == 0 ? g.home_score : g.away_score;
    return s ? std::to_string(*s) : std::string();
}

void draw_week(WeekForm& f) {
    const Week& week = *f.week;
    const int games = static_cast<int>(week.games.size());
    season_heading(f.league, "Week " + std::to_string(week.number) +
                                 (week.entered ? ", played" : ", to play"));
    set_colour(4, 0);
    double_frame(games_top, 3, games_bottom, 76);
    set_colour(15, 4);
    set_cursor(games_top, 33);
    screen_printf(" GAMES OF WEEK %d ", week.number);
    set_colour(11, 0);
    set_cursor(games_top + 1, home_name_column);
    screen_printf("%-*s", name_width + 1, "Home");
    set_cursor(games_top + 1, away_name_column);
    screen_printf("%-*s", name_width + 1, "Away");
    // While scores are typed, the window follows the field. When the week is only viewed, the
    // arrow keys move first directly, and adjusting it here would undo the scrolling.
    if (f.typing) f.first = first_shown(f.first, f.field / 2, games_shown);
    for (int i = 0; i < games_shown && f.first + i < games; ++i) {
        const int g = f.first + i;
        const Game& game = week.games[static_cast<size_t>(g)];
        const int row = games_first_row + i;
        set_colour(shell_state.normal_colour, 0);
        set_cursor(row, home_name_column);
        screen_printf("%-*.*s", name_width, name_width, game_team(game.home).c_str());
        set_cursor(row, away_name_column);
        screen_printf("%-*.*s", name_width, name_width, game_team(game.away).c_str());
        for (int side = 0; side < 2; ++side) {
            const bool focused = f.typing && f.field == g * 2 + side;
            // The digits typed so far are shown from the form, because the season's games have no
            // scores until the week is saved.
            const std::string text =
                f.typing ? f.scores[static_cast<size_t>(g)][side] : score_text(game, side);
            if (focused)
                set_colour(15, 6);
            else if (f.typing)
                set_colour(15, 1);
            else
                set_colour(shell_state.normal_colour, 0);
            set_cursor(row, side == 0 ? home_score_column : away_score_column);
            screen_printf("%*s", score_width, text.c_str());
        }
    }
    if (f.typing) {
        prompt_line(15, 1, 25, 3);
        screen_printf(
            "[0-9] score [TAB %c %c %c %c] to move [ENTER] next, on the last to save "
            "[ESC] out",
            27, 26, arrow_up, arrow_down);
        // The cursor is placed after all the printing, which would have moved it. It stands on the
        // last of the three columns, 37 for a home score, because the digits are right-aligned.
        const int g = f.field / 2;
        set_cursor(games_first_row + g - f.first,
                   (f.field % 2 == 0 ? home_score_column : away_score_column) + score_width - 1);
    } else {
        prompt_line(15, 1, 25, 20);
        screen_printf("[%c %c] to scroll [ESC] back to the weeks", arrow_up, arrow_down);
    }
}

// The rows results would read for the typed week; the line of a row is its game's number.
std::vector<ResultRow> typed_rows(const WeekForm& f) {
    // Call this only after first_blank has returned -1: stoi throws on an empty text. Numbering
    // the rows by game lets save_week word a problem as one of a game on the screen.
    std::vector<ResultRow> rows;
    for (size_t g = 0; g < f.week->games.size(); ++g) {
        const Game& game = f.week->games[g];
        rows.push_back({static_cast<int>(g) + 1, f.week->number, game.home, game.away,
                        std::stoi(f.scores[g][0]), std::stoi(f.scores[g][1])});
    }
    return rows;
}

// The first field without a score, or -1 when every one has its score.
int first_blank(const WeekForm& f) {
    // Fields are searched in the order Tab visits them, and the result uses the numbering of
    // WeekForm::field: a blank away score in the third game gives 2 x 2 + 1 = 5.
    for (size_t g = 0; g < f.scores.size(); ++g)
        for (int side = 0; side < 2; ++side)
            if (f.scores[g][side].empty()) return static_cast<int>(g) * 2 + side;
    return -1;
}

// Asks on the key bar; true on Y.
bool ask_save(int week) {
    prompt_line(15, 4, 25, 28);
    screen_printf("Save week %d? (Y/N) ", week);
    // Keys other than Y, N and Esc are ignored, so a stray one neither saves nor cancels.
    for (;;) {
        const int key = upper_key(read_key());
        if (key == 'Y') return true;
        if (key == 'N' || key == key_escape) return false;
    }
}

// weeks_view opens the standings after saved and returns to the list of weeks after left.
enum class WeekEnd { left, saved };

// Checks the typed week and, on Y, enters and writes it. True when written.
bool save_week(WeekForm& f, SeasonFile& season) {
    if (const int blank = first_blank(f); blank >= 0) {
        // The highlight moves to the blank field and the page is redrawn before the message, so
        // the user sees which score is meant.
        f.field = blank;
        draw_week(f);
        fitted_message_box(
            format_message("Game %d has no %s score yet: every game of the week "
                           "needs both scores.",
                           blank / 2 + 1, blank % 2 == 0 ? "home" : "away"));
        return false;
    }
    // On N or Esc the form is untouched, and week_view goes on with the digits as they were typed.
    if (!ask_save(f.week->number)) return false;
    const std::vector<ResultRow> rows = typed_rows(f);
    // The default options refuse unscheduled games. That suits this page, whose rows are made from
    // the week's own games.
    const std::vector<FileProblem> problems = check_results(season, rows, {});
    if (!problems.empty()) {
        const FileProblem& p = problems.front();
        std::string text =
            "Game " + std::to_string(p.line) + ": " + p.message + ". Nothing was written.";
        // The redraw removes the question from the key bar. Only the first problem is shown, and
        // the typed scores stay for correction.
        draw_week(f);
        fitted_message_box(text.c_str());
        return false;
    }
    // The change is made in memory first and then written. The check has to come before it,
    // because enter_results does not test the rows again.
    enter_results(season, rows);
    write_league_and_season("season week", season, results_words(rows));
    return true;
}

WeekEnd week_view(int league, int number, SeasonFile& season) {
    WeekForm f;
    f.league = league;
    // The pointer is used without a test, so the number must be that of a week in the current
    // season; weeks_view takes it from the list itself.
    f.week = season.league(league).current().week(number);
    const int games = static_cast<int>(f.week->games.size());
    // A week already entered is read-only. One without games is too, since it has no field to type
    // in and last would be -1.
    f.typing = !f.week->entered && games > 0;
    f.scores.assign(f.week->games.size(), {});
    const int last = games * 2 - 1;
    for (;;) {
        draw_week(f);
        const int key = read_key();
        if (key == key_escape) return WeekEnd::left;
        // During typing the question mark does not open the help, only the other help key does;
        // the help text for typing lists F1 alone.
        if (is_help_key(key) && !(f.typing && key == '?')) {
            if (f.typing)
                show_help("Week keys", {{"0 - 9", "Type the score of the field"},
                                        {"Backspace", "Erase the field's last digit"},
                                        {"Tab Right", "Next field"},
                                        {"S-Tab Left", "Field before"},
                                        {"Up Down", "The same side of the game above, below"},
                                        {"Enter", "Next field; on the last, save the week"},
                                        {"Esc", "Back to the weeks, nothing written"},
                                        {"F1", "This help"}});
            else
                show_help("Week keys", {{"Up Down", "Scroll the games"},
                                        {"Esc", "Back to the weeks"},
                                        {"F1 ?", "This help"}});
            continue;
        }
        if (!f.typing) {
            if (key == key_up) f.first = std::max(0, f.first - 1);
            // The inner max keeps the limit at 0 when the games fit on the page; with 20 games and
            // 17 shown, first stops at 3.
            if (key == key_down) f.first = std::min(std::max(0, games - games_shown), f.first + 1);
            continue;
        }
        std::string& field = f.scores[static_cast<size_t>(f.field / 2)][f.field % 2];
        if (key >= '0' && key <= '9') {
            // A score is 0-255: a digit that would pass it is not taken.
            const std::string longer = (field == "0" ? std::string() : field) + char(key);
            // The length is tested first, so stoi sees at most three digits. After 25 a 6 would
            // make 256 and is dropped, and a 7 typed over a lone 0 gives 7, not 07.
            if (longer.size() <= score_width && std::stoi(longer) <= 255) field = longer;
        } else if (key == key_backspace) {
            if (!field.empty()) field.pop_back();
        } else if (key == key_tab || key == key_right) {
            f.field = std::min(last, f.field + 1);
        } else if (key == key_back_tab || key == key_left) {
            f.field = std::max(0, f.field - 1);
        } else if (key == key_up) {
            // A step of two fields keeps the side and changes the game. At the first and last game
            // the key does nothing.
            if (f.field >= 2) f.field -= 2;
        } else if (key == key_down) {
            if (f.field + 2 <= last) f.field += 2;
        } else if (key == key_enter) {
            if (f.field < last) {
                ++f.field;
            } else if (save_week(f, season)) {
                return WeekEnd::saved;
            }
        }
    }
}

// ---- The weeks ----

void draw_weeks(int league, const Season& season, int current, int first) {
    season_heading(league, season_title(season));
    set_colour(1, 0);
    double_frame(weeks_top, 20, weeks_bottom, 60);
    set_colour(14, 1);
    set_cursor(weeks_top, 36);
    screen_printf(" WEEKS ");
    const int count = static_cast<int>(season.weeks.size());
    for (int i = 0; i < weeks_shown && first + i < count; ++i) {
        const Week& w = season.weeks[static_cast<size_t>(first + i)];
        const bool highlighted = first + i == current;
        const int games = static_cast<int>(w.games.size());
        char line[40];
        std::snprintf(line, sizeof line, "Week %2d   %-8s %2d game%s", w.number,
                      w.entered ? "played" : "to play", games, games == 1 ? "" : "s");
        set_colour(highlighted ? 15 : shell_state.normal_colour, highlighted ? 6 : 0);
        set_cursor(weeks_top + 1 + i, 24);
        // Padding to 33 columns makes the highlight a bar of even length whatever the text.
        screen_printf("%-33s", line);
    }
    prompt_line(15, 4, 25, 8);
    screen_printf("[%c %c PGUP PGDN] to select [ENTER] to open [S]tandings [ESC] to leagues",
                  arrow_up, arrow_down);
}

// The league's weeks until Esc.
void weeks_view(int league, SeasonFile& season) {
    int current = 0, first = 0;
    for (;;) {
        // Taken afresh on each turn, so a week just saved is listed as played when the list
        // returns.
        const Season& s = season.league(league).current();
        const int count = static_cast<int>(s.weeks.size());
        first = first_shown(first, current, weeks_shown);
        draw_weeks(league, s, current, first);
        const int key = upper_key(read_key());
        if (key == key_escape) return;
        // Adding count before the subtraction keeps the sum from going negative: from 0 of 5
        // weeks, (0 + 5 - 1) % 5 is 4, the last one. The division needs at least one week, which
        // season_screen makes sure of. The page keys stop at the ends instead of wrapping.
        if (key == key_up) current = (current + count - 1) % count;
        if (key == key_down) current = (current + 1) % count;
        if (key == key_page_up) current = std::max(0, current - weeks_shown);
        if (key == key_page_down) current = std::min(count - 1, current + weeks_shown);
        if (key == 'S') standings_view(league, season);
        if (is_help_key(key))
            show_help("Season keys", {{"Up Down", "Move the highlight"},
                                      {"PgUp PgDn", "Move it a page"},
                                      {"Enter", "Open the week: its games, and its scores to type"},
                                      {"S", "The division standings"},
                                      {"Esc", "Back to the leagues"},
                                      {"F1 ?", "This help"}});
        if (key != key_enter) continue;
        const Week& w = s.weeks[static_cast<size_t>(current)];
        // Nothing is typed that could not be written.
        if (!w.entered && refuse_change({"LEAGUE", season_file_base})) continue;
        if (week_view(league, w.number, season) == WeekEnd::saved) standings_view(league, season);
    }
}

}  // namespace

void season_screen() {
    shell_state.screen_mode = season_screen_mode;
    clear_screen();
    load_league_table();
    load_team_name_cache();
    // One object serves the whole visit, so a week saved in one league is still there when another
    // is chosen and the file is written again.
    SeasonFile season;
    if (const SeasonError e = load_season_file(season); !e.ok()) {
        fitted_message_box(
            (season_error_line(e) + ". teamdisk-util check tells more; nothing is shown.").c_str());
    } else {
        while (select_league(1, "Season: choose a league") == selection_confirmed) {
            const int league = league_state.current_league;
            const LeagueSeason* ls = season.find(league);
            // The lookups are const, so merely choosing a league does not add an empty season to
            // what a later save would write.
            const Season* current = ls ? ls->current() : nullptr;
            // weeks_view computes positions modulo the number of weeks, so a season without any
            // must not get past this point.
            if (!current || current->weeks.empty()) {
                fitted_message_box(
                    format_message("League %d has no schedule yet: teamdisk-util "
                                   "schedule makes one.",
                                   league + 1));
                continue;
            }
            weeks_view(league, season);
        }
    }
    clear_screen();
    // Reached after a failed load as well as after the last league, so the name cache loaded above
    // is released on both paths.
    free_team_name_cache();
}

}  // namespace td
