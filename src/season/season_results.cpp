/*
 * Carries game results into the in-memory league table and season, and takes them out again. Text
 * goes through read_results, which turns names and numbers into rows; check_results then compares
 * the rows with the table and the schedule and changes nothing; enter_results applies them and
 * repeats none of those checks. Before counting a week it stores a snapshot of each division
 * involved, and undo_week later uses that snapshot to restore the order of the places. Teams are
 * found by tslot in the league table at each step, so the table has to be loaded first.
 */
#include "season/season_results.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "season/table_input.h"

namespace td {

namespace {

// The team's place in the league table, when it has one.
std::optional<PlaceOfTeam> place_of(int tslot) {
    // The first place with this tslot is returned. It carries league, conference and division
    // along with the standing, so a caller can group teams by division without a second search.
    for (const PlaceOfTeam& p : existing_places())
        if (p.standing.tslot() == tslot) return p;
    return std::nullopt;
}

std::string team_text(int tslot) {
    return team_name(tslot).display_name(29);
}

// Home and away must match in that order, which lets check_results ask again with the teams
// swapped and recognise a reversed game. Games marked added are passed over because they were not
// on the schedule. The pointer leads into week->games and goes stale when that vector grows.
const Game* scheduled_game(const Week* week, int a, int b) {
    if (!week) return nullptr;
    for (const Game& g : week->games)
        if (!g.added && g.home == a && g.away == b) return &g;
    return nullptr;
}

// Empty places are kept as blank entries, so entry p of the snapshot is place p of the division.
// undo_week needs this to put each team back into its old position.
DivisionBefore snapshot(int league, int conference, int division) {
    DivisionBefore before{conference, division, {}};
    const Division d = division_entry(league, conference, division);
    for (int p = 0; p < places_per_division; ++p) {
        const TeamPlace place = d.place(p);
        if (place.tslot() == 0)
            before.places.push_back({});
        else
            before.places.push_back({place.tslot(), place.won(), place.lost(), place.tied()});
    }
    return before;
}

// Adds (or, with sign -1, takes back) a game's result to both teams' places.
void count_game(int home, int away, int home_score, int away_score, int sign) {
    // The score is looked at from each side in turn: for 21 to 14 the home pass has ours 21 and
    // adds sign to won, the away pass has ours 14 and adds it to lost. Equal scores change tied
    // for both.
    for (const bool is_home : {true, false}) {
        const std::optional<PlaceOfTeam> p = place_of(is_home ? home : away);
        if (!p) continue;
        // The copy still refers to the league table's own bytes: the setters below change the
        // table, and nothing is stored back afterwards.
        TeamPlace place = p->standing;
        const int ours = is_home ? home_score : away_score;
        const int theirs = is_home ? away_score : home_score;
        if (ours > theirs)
            place.set_won(place.won() + sign);
        else if (ours < theirs)
            place.set_lost(place.lost() + sign);
        else
            place.set_tied(place.tied() + sign);
    }
}

}  // namespace

// Callers rely on the -1: read_results hands it on as the league to search, and enter_results
// skips rows whose home team yields it.
int league_of(int tslot) {
    const std::optional<PlaceOfTeam> p = place_of(tslot);
    return p ? p->league : -1;
}

std::vector<FileProblem> read_results(std::string_view text, std::vector<ResultRow>& rows) {
    rows.clear();
    std::vector<InputRow> input;
    const std::vector<std::string> columns = {"week", "home", "away", "home score", "away score"};
    std::vector<FileProblem> problems = read_input_rows(text, columns, input);
    // When the rows themselves cannot be read, no cell is looked at and the caller's rows stay
    // empty.
    if (!problems.empty()) return problems;
    std::vector<ResultRow> read;
    for (const InputRow& in : input) {
        ResultRow row;
        row.line = in.line;
        // The flag gathers the verdict on all the cells, so one row can report a bad week, a bad
        // team and a bad score together.
        bool sound = true;
        if (!whole_number(in.cells.at("week"), 1, season_week_limit, row.week)) {
            problems.push_back(
                {in.line, "week", "'" + in.cells.at("week") + "' is no week number from 1 to 99"});
            sound = false;
        }
        // The other team's league narrows a name down, and names the league of a stranger.
        std::string problems_of[2];
        int tslots[2] = {0, 0};
        const char* names[2] = {"home", "away"};
        // Both names are first searched without a league, so that either one can supply the league
        // for the second search.
        for (int k = 0; k < 2; ++k)
            tslots[k] = team_named(in.cells.at(names[k]), -1, problems_of[k]);
        for (int k = 0; k < 2; ++k) {
            const int other = tslots[1 - k];
            if (!other) continue;
            const int league = league_of(other);
            std::string narrowed;
            const int t = team_named(in.cells.at(names[k]), league, narrowed);
            // The second answer replaces the first when it found a team, or when the first search
            // had found none, and its message comes with it. A team found at first but not in the
            // other team's league is kept, so that check_results can report the two leagues.
            if (t || !tslots[k]) {
                tslots[k] = t;
                problems_of[k] = narrowed;
            }
        }
        for (int k = 0; k < 2; ++k)
            if (!problems_of[k].empty()) {
                problems.push_back({in.line, names[k], problems_of[k]});
                sound = false;
            }
        row.home = tslots[0];
        row.away = tslots[1];
        const char* score_columns[2] = {"home score", "away score"};
        int* scores[2] = {&row.home_score, &row.away_score};
        for (int k = 0; k < 2; ++k) {
            // The cells are keyed without a space although the problems name the columns with one.
            // at() throws on an absent key, so these spellings must stay in step with the reader.
            const std::string cell = in.cells.at(std::string(k == 0 ? "homescore" : "awayscore"));
            if (!whole_number(cell, 0, 255, *scores[k])) {
                problems.push_back({in.line, score_columns[k],
                                    "'" + cell + "' is no score: a whole number from 0 to 255"});
                sound = false;
            }
        }
        if (sound) read.push_back(row);
    }
    rows = std::move(read);
    return problems;
}

std::vector<FileProblem> check_results(const SeasonFile& season, const std::vector<ResultRow>& rows,
                                       const ResultOptions& options) {
    std::vector<FileProblem> problems;
    std::map<std::pair<int, int>, int> playing;  // (week, tslot) -> line
    struct Totals {
        int won = 0, lost = 0, tied = 0;
    };
    std::map<int, Totals> added;  // by tslot: what the file adds
    for (const ResultRow& row : rows) {
        const std::optional<PlaceOfTeam> home = place_of(row.home);
        const std::optional<PlaceOfTeam> away = place_of(row.away);
        // A row without both places gives one problem, on the home column when both are lacking.
        // The standings used further down need both to be present.
        if (!home || !away) {
            problems.push_back(
                {row.line, home ? "away" : "home", "the team has no place in a league"});
            continue;
        }
        const int league = home->league;
        if (away->league != league) {
            problems.push_back({row.line, "away",
                                team_text(row.away) + " is in league " +
                                    std::to_string(away->league + 1) + ", " + team_text(row.home) +
                                    " in league " + std::to_string(league + 1)});
            continue;
        }
        // A team paired with itself passes the league test, so it needs its own check. Without it
        // an unscheduled row of this kind would be reported as a team playing twice.
        if (row.home == row.away) {
            problems.push_back({row.line, "away", "a team cannot play itself"});
            continue;
        }
        // Only const lookups are used, so checking a league that has no season does not make one;
        // whichever step is lacking, week ends up null.
        const LeagueSeason* ls = season.find(league);
        const Season* current = ls ? ls->current() : nullptr;
        const Week* week = current ? current->week(row.week) : nullptr;
        const std::string week_name =
            "week " + std::to_string(row.week) + " of league " + std::to_string(league + 1);
        if (week && week->entered) {
            problems.push_back({row.line, "week",
                                week_name + " is already entered (results --undo-week " +
                                    std::to_string(league + 1) + " " + std::to_string(row.week) +
                                    " takes it back out)"});
            continue;
        }
        if (!options.unscheduled) {
            if (!week) {
                problems.push_back({row.line, "week",
                                    "there is no " + week_name +
                                        " on the schedule (--unscheduled adds its games)"});
                continue;
            }
            if (!scheduled_game(week, row.home, row.away)) {
                std::string message = team_text(row.away) + " at " + team_text(row.home) +
                                      " is not on the schedule of " + week_name;
                if (scheduled_game(week, row.away, row.home))
                    message += "; it has " + team_text(row.home) + " at " + team_text(row.away);
                else
                    message += " (--unscheduled adds it)";
                problems.push_back({row.line, "home", message});
                continue;
            }
        }
        bool twice = false;
        for (const auto& [tslot, column] :
             {std::pair{row.home, "home"}, std::pair{row.away, "away"}}) {
            const auto [at, fresh] = playing.emplace(std::make_pair(row.week, tslot), row.line);
            if (!fresh) {
                problems.push_back({row.line, column,
                                    team_text(tslot) + " plays twice in week " +
                                        std::to_string(row.week) + " (line " +
                                        std::to_string(at->second) + " too)"});
                twice = true;
            }
        }
        if (twice) continue;
        for (const bool is_home : {true, false}) {
            const PlaceOfTeam& p = is_home ? *home : *away;
            const int ours = is_home ? row.home_score : row.away_score;
            const int theirs = is_home ? row.away_score : row.home_score;
            Totals& t = added[is_home ? row.home : row.away];
            int& count = ours > theirs ? t.won : ours < theirs ? t.lost : t.tied;
            const int now = ours > theirs   ? p.standing.won()
                            : ours < theirs ? p.standing.lost()
                                            : p.standing.tied();
            const char* what = ours > theirs ? "won" : ours < theirs ? "lost" : "tied";
            // The count runs over the whole file, not just this row. A team with 98 wins in the
            // table and two more in the file passes on the first (98 + 1 = 99) and is reported on
            // the second (98 + 2 = 100).
            if (now + ++count > 99)
                problems.push_back({row.line, is_home ? "home score" : "away score",
                                    team_text(is_home ? row.home : row.away) + " would have " +
                                        std::to_string(now + count) + " games " + what +
                                        "; the team editor keeps each total to 99"});
        }
    }
    // Being stable, the sort keeps the problems of one line in the order they were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
    return problems;
}

std::vector<int> enter_results(SeasonFile& season, const std::vector<ResultRow>& rows) {
    // League and week in order, each week's rows in the file's order.
    std::map<std::pair<int, int>, std::vector<const ResultRow*>> weeks;
    // The map holds pointers into the caller's rows and walks them by league, then by week. With
    // two weeks in one file, the later week's snapshot therefore already includes the earlier
    // week's results.
    for (const ResultRow& row : rows) weeks[{league_of(row.home), row.week}].push_back(&row);
    std::vector<int> leagues;
    for (const auto& [key, games] : weeks) {
        const auto [league, number] = key;
        if (league < 0) continue;
        if (std::find(leagues.begin(), leagues.end(), league) == leagues.end())
            leagues.push_back(league);
        Season& current = season.league(league).current();
        Week* week = current.week(number);
        if (!week) {
            // The new week goes in front of the first one with a higher number, which keeps the
            // weeks in number order: 3 entered into 1, 2, 4 lands before 4. The insertion can move
            // the weeks, so the pointer is taken from its result.
            const auto at = std::find_if(current.weeks.begin(), current.weeks.end(),
                                         [&](const Week& w) { return w.number > number; });
            week = &*current.weeks.insert(at, Week{});
            week->number = number;
        }
        std::set<std::pair<int, int>> divisions;
        for (const ResultRow* row : games)
            for (const int tslot : {row->home, row->away})
                if (const std::optional<PlaceOfTeam> p = place_of(tslot))
                    divisions.insert({p->conference, p->division});
        week->entered = true;
        week->before.clear();
        // This must come before count_game runs, or the snapshot would hold the new totals. The
        // set has already reduced the teams to one entry per division.
        for (const auto& [c, d] : divisions) week->before.push_back(snapshot(league, c, d));
        for (const ResultRow* row : games) {
            Game* game = nullptr;
            for (Game& g : week->games)
                if (!g.added && !g.played() && g.home == row->home && g.away == row->away)
                    game = &g;
            if (!game) {
                // The game gets the added mark so that undo_week removes it again. The pointer is
                // fetched after push_back because growing the vector can move its games.
                week->games.push_back({row->home, row->away, {}, {}, true});
                game = &week->games.back();
            }
            game->home_score = row->home_score;
            game->away_score = row->away_score;
            count_game(row->home, row->away, row->home_score, row->away_score, +1);
        }
        // Sorting waits until the week's games are all counted, so the order rests on the final
        // totals.
        for (const auto& [c, d] : divisions) order_division(division_entry(league, c, d));
    }
    return leagues;
}

std::string undo_week(SeasonFile& season, int league, int number) {
    const std::string week_name =
        "week " + std::to_string(number) + " of league " + std::to_string(league + 1);
    // The league and its season are looked up by hand because season.league() and current() make
    // what is lacking, and a refused undo must leave the season as it was.
    LeagueSeason* ls = nullptr;
    for (LeagueSeason& s : season.leagues)
        if (s.league == league) ls = &s;
    Season* current = ls && !ls->seasons.empty() ? &ls->seasons.back() : nullptr;
    Week* week = current ? current->week(number) : nullptr;
    if (!week || !week->entered) return week_name + " has not been entered";
    // Check first, so that a refusal changes nothing.
    struct Back {
        int won = 0, lost = 0, tied = 0;
    };
    std::map<int, Back> back;
    for (const Game& g : week->games) {
        // A week can be entered with only some of its scheduled games played, and the others gave
        // nobody a result to take back.
        if (!g.played()) continue;
        for (const bool is_home : {true, false}) {
            const int ours = is_home ? *g.home_score : *g.away_score;
            const int theirs = is_home ? *g.away_score : *g.home_score;
            Back& b = back[is_home ? g.home : g.away];
            (ours > theirs ? b.won : ours < theirs ? b.lost : b.tied)++;
        }
    }
    // The sums are tested for each team before a single total is changed. A team that left the
    // league, or whose totals are smaller than what the week gave, stops the whole undo.
    for (const auto& [tslot, b] : back) {
        const std::optional<PlaceOfTeam> p = place_of(tslot);
        if (!p || p->league != league)
            return team_text(tslot) + " is no longer in league " + std::to_string(league + 1) +
                   ", so its results of " + week_name + " cannot be taken back";
        if (p->standing.won() < b.won || p->standing.lost() < b.lost || p->standing.tied() < b.tied)
            return team_text(tslot) + " has fewer games won, lost or tied than " + week_name +
                   " gave it (changed by hand since?)";
    }
    // Once a later week has been entered, the order from before this week no longer applies, so
    // undoing week 3 after week 4 went in sorts the divisions afresh.
    const bool last = std::none_of(current->weeks.begin(), current->weeks.end(),
                                   [&](const Week& w) { return w.entered && w.number > number; });
    std::set<std::pair<int, int>> divisions;
    for (const auto& [tslot, b] : back) {
        const std::optional<PlaceOfTeam> p = place_of(tslot);
        TeamPlace place = p->standing;
        place.set_won(place.won() - b.won);
        place.set_lost(place.lost() - b.lost);
        place.set_tied(place.tied() - b.tied);
        // The division is the one the team stands in now, so a team moved since then leads to a
        // comparison with the snapshot of its present division, if there is one.
        divisions.insert({p->conference, p->division});
    }
    for (const auto& [c, d] : divisions) {
        Division division = division_entry(league, c, d);
        const auto before = std::find_if(
            week->before.begin(), week->before.end(),
            [&](const DivisionBefore& b) { return b.conference == c && b.division == d; });
        // The places as they were, when they hold the same teams with the same totals:
        // then LEAGUE is back byte for byte. Otherwise (a later week, or hand edits since)
        // the standing key orders them.
        bool same = last && before != week->before.end();
        if (same) {
            // Only the teams are compared here, whatever their positions; the totals follow below.
            // Either difference sends the division to order_division instead.
            std::multiset<int> was, is;
            for (const PlaceBefore& p : before->places)
                if (p.tslot) was.insert(p.tslot);
            for (int p = 0; p < places_per_division; ++p)
                if (division.place(p).tslot()) is.insert(division.place(p).tslot());
            same = was == is;
            for (const PlaceBefore& p : before->places) {
                if (!same || !p.tslot) continue;
                for (int q = 0; q < places_per_division; ++q) {
                    const TeamPlace now = division.place(q);
                    if (now.tslot() == p.tslot &&
                        (now.won() != p.won || now.lost() != p.lost || now.tied() != p.tied))
                        same = false;
                }
            }
        }
        if (!same) {
            order_division(division);
            continue;
        }
        // The rows are gathered in a buffer first, because copying within the division would
        // overwrite places still to be read. Places empty in the snapshot stay zero bytes.
        std::array<std::array<uint8_t, team_place_size>, places_per_division> places{};
        for (size_t p = 0; p < before->places.size(); ++p) {
            if (!before->places[p].tslot) continue;
            for (int q = 0; q < places_per_division; ++q)
                if (division.place(q).tslot() == before->places[p].tslot)
                    std::memcpy(places[p].data(), division.place(q).bytes(), team_place_size);
        }
        for (int p = 0; p < places_per_division; ++p)
            std::memcpy(division.place(p).bytes(), places[static_cast<size_t>(p)].data(),
                        team_place_size);
    }
    // Scheduled games stay and lose their scores, so the week can be entered again; added ones go.
    std::erase_if(week->games, [](const Game& g) { return g.added; });
    for (Game& g : week->games) g.home_score = g.away_score = std::nullopt;
    week->entered = false;
    week->before.clear();
    // A week left with no games, such as one enter_results made for unscheduled games only, is
    // dropped. The week pointer must not be used after this.
    if (week->games.empty())
        std::erase_if(current->weeks, [&](const Week& w) { return w.number == number; });
    return "";
}

}  // namespace td
