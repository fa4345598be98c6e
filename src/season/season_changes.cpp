/*
 * Reads the league table, team names and season file into memory, checks a request against them,
 * changes the copies in memory, and then writes the changed files under one journal. A request
 * passes load_for first, because the later checks read what it loads. Refusals leave through
 * SeasonOutcome before the journal begins, so the disk is untouched by them. Scores from a file
 * and scores from typed rows meet in enter_checked. The league table is shared state outside the
 * functions, while the SeasonFile is a local handed along by reference.
 */
#include "season/season_changes.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "platform/bytes.h"
#include "platform/cp437.h"
#include "season/season_results.h"
#include "season/standings.h"
#include "season/table_input.h"

namespace td {

namespace {

// `done` stays false and `report` empty, so the caller sees just the reason.
SeasonOutcome refused(std::string line) {
    SeasonOutcome out;
    out.error = std::move(line);
    return out;
}

// Leagues are 0-based in the code and 1-based in every text, so league 0 reads "league 1".
std::string league_text(int league) {
    return "league " + std::to_string(league + 1);
}

// The league table and names loaded, the league there, the season file sound: the empty
// text, else why not.
std::string load_for(int league, SeasonFile& season) {
    // The table comes first because the league check below asks it which leagues exist.
    load_league_table();
    load_team_name_cache();
    // A negative league means that no single league is asked for: the results callers pass -1,
    // since their rows are checked against the season later.
    if (league >= 0 && (league >= league_count || !league_entry(league).exists()))
        return "there is no " + league_text(league) + " on this disk; nothing was changed";
    // A season file that does not exist is no error here: load_season_file then gives an empty
    // season.
    if (const SeasonError e = load_season_file(season); !e.ok())
        return season_error_line(e) + "; nothing was changed";
    return "";
}

}  // namespace

// The league table is taken from memory, not passed in, so the caller must have changed both it
// and `season` before calling.
void write_league_and_season(const char* operation, const SeasonFile& season,
                             const std::string& words) {
    Journal journal(operation);
    // The files are named to the journal before begin, and both saves stand between begin and
    // commit. A save moved outside that pair would no longer be undone together with the other.
    journal.keeps("LEAGUE").keeps(season_file_base).says(words);
    journal.begin();
    save_league_table();
    save_season_file(season);
    journal.commit();
}

std::string standings_text(int league, const SeasonFile& season) {
    std::string out;
    char line[240];
    // find gives null for a league with no season yet, and that null is handed on as it is.
    for (const DivisionStandings& d : league_standings(league, season.find(league))) {
        std::snprintf(line, sizeof line, "League %d, %s, %s\n", league + 1,
                      d.conference_name.c_str(), d.division_name.c_str());
        out += line;
        // The widths here must match those of the row format below, or the headings drift off
        // their columns. DIFF has the same width as its signed number, five.
        std::snprintf(line, sizeof line,
                      "  %-29s %2s %2s %2s %5s %4s %4s %5s %4s %-7s %-7s %-7s %-7s %s\n", "Team",
                      "W", "L", "T", "PCT", "PF", "PA", "DIFF", "STRK", "LAST 5", "DIV", "CONF",
                      "HOME", "AWAY");
        out += line;
        for (const StandingRow& r : d.rows) {
            std::snprintf(line, sizeof line,
                          "  %-29s %2d %2d %2d %5s %4d %4d %+5d %4s %-7s %-7s %-7s %-7s %s\n",
                          cp437_text_to_utf8(r.name).c_str(), r.won, r.lost, r.tied,
                          pct_text(r.pct).c_str(), r.points_for, r.points_against, r.difference(),
                          r.streak.c_str(), r.last_five.text().c_str(), r.division.text().c_str(),
                          r.conference.text().c_str(), r.home.text().c_str(),
                          r.away.text().c_str());
            out += line;
        }
    }
    return out;
}

// Checks the current season, gets the weeks from a file or by the rules, puts them in the season
// in memory and writes the season file.
SeasonOutcome schedule_league(const ScheduleRequest& request) {
    SeasonFile season;
    if (std::string refusal = load_for(request.league, season); !refusal.empty())
        return refused(std::move(refusal));
    // Both pointers lead into `season`. They are done with before season.league() below, which may
    // insert a league and move the others.
    const LeagueSeason* had = season.find(request.league);
    const Season* current = had ? had->current() : nullptr;
    // This stands before the --replace test, so --replace cannot discard a schedule that has a
    // score in it.
    if (current && current->any_score())
        return refused(league_text(request.league) +
                       "'s season already has scores, so its schedule stays (new-season starts "
                       "the next one); nothing was changed");
    // A current season without weeks passes without --replace, as there is nothing to lose.
    if (current && !current->weeks.empty() && !request.replace)
        return refused(league_text(request.league) +
                       " has a schedule already (--replace makes a new one); nothing was changed");
    const std::vector<LeagueTeam> teams = league_teams(request.league);
    std::vector<Week> weeks;
    // A given text wins over the rules, which are then not looked at.
    if (request.from_text) {
        const std::string name = request.from_name.value_or("FILE");
        const std::vector<FileProblem> problems =
            read_schedule(*request.from_text, request.league, teams, weeks);
        if (!problems.empty()) {
            SeasonOutcome out;
            for (const FileProblem& p : problems) out.problems.push_back(problem_line(name, p));
            out.error = "nothing was written";
            return out;
        }
        // A file can be free of problems and still hold no game. Without this test its empty
        // schedule would replace the one there.
        if (weeks.empty())
            return refused(name + " holds no game of " + league_text(request.league) +
                           "; nothing was changed");
    } else {
        ScheduleResult made = make_schedule(teams, request.rules);
        if (!made.error.empty())
            return refused("no schedule for " + league_text(request.league) + ": " + made.error +
                           "; nothing was changed");
        weeks = std::move(made.weeks);
    }
    // Counted before the move below, which leaves `weeks` without its contents.
    size_t games = 0;
    for (const Week& w : weeks) games += w.games.size();
    const size_t week_count = weeks.size();
    // season.league() adds the league if the file lacks it, and current() starts season 1 if it
    // has none. The weeks alone are replaced, so the season keeps its number.
    season.league(request.league).current().weeks = std::move(weeks);
    Journal journal("schedule");
    // LEAGUE is not named, because a schedule changes no team's totals.
    journal.keeps(season_file_base)
        .says("scheduled " + std::to_string(week_count) + " weeks and " + std::to_string(games) +
              " games for " + league_text(request.league));
    journal.begin();
    save_season_file(season);
    journal.commit();
    SeasonOutcome out;
    out.done = true;
    out.report = "schedule of " + std::to_string(week_count) + " weeks and " +
                 std::to_string(games) + " games for " + league_text(request.league) + " (" +
                 std::to_string(teams.size()) + " teams) written to " + season_file_name() + "\n";
    return out;
}

// The set puts the weeks in order and drops repeats: rows of weeks 4, 3 and 3 give "entered 3
// games of weeks 3, 4". Two leagues' games in the same week number count as one week.
std::string results_words(const std::vector<ResultRow>& rows) {
    std::set<int> weeks;
    for (const ResultRow& r : rows) weeks.insert(r.week);
    std::string list;
    for (const int w : weeks) list += (list.empty() ? "" : ", ") + std::to_string(w);
    return "entered " + std::to_string(rows.size()) + (rows.size() == 1 ? " game" : " games") +
           " of week" + (weeks.size() == 1 ? " " : "s ") + list;
}

namespace {

// The shared end of both ways to enter scores. `problems` holds what reading already found, and
// the season must be loaded.
SeasonOutcome enter_checked(SeasonFile& season, const std::vector<ResultRow>& rows,
                            std::vector<FileProblem> problems, const ResultsRequest& request) {
    const std::vector<FileProblem> more =
        check_results(season, rows, {.unscheduled = request.unscheduled});
    problems.insert(problems.end(), more.begin(), more.end());
    // Reading and checking each found problems in their own pass, so they are merged by line. The
    // stable sort keeps a line's reading problems ahead of its checking problems.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
    // One problem refuses all the rows, and it does so before enter_results has changed anything
    // in memory.
    if (!problems.empty()) {
        SeasonOutcome out;
        for (const FileProblem& p : problems)
            out.problems.push_back(problem_line(request.file_name, p));
        out.error = "nothing was written";
        return out;
    }
    if (rows.empty()) return refused(request.file_name + " holds no game; nothing was changed");
    // Done for a dry run too: the standings reported below come from the changed memory, and a dry
    // run leaves out just the write.
    const std::vector<int> leagues = enter_results(season, rows);
    if (!request.dry_run) write_league_and_season("results", season, results_words(rows));
    SeasonOutcome out;
    out.done = true;
    out.report = std::to_string(rows.size()) + (rows.size() == 1 ? " game" : " games") +
                 (request.dry_run ? " would be entered; the standings would be:\n"
                                  : " entered; the standings now:\n");
    for (const int league : leagues) out.report += standings_text(league, season);
    return out;
}

}  // namespace

// Rows that could be read are checked even when others could not, so one run reports both kinds of
// problem.
SeasonOutcome enter_results_file(const ResultsRequest& request) {
    SeasonFile season;
    if (std::string refusal = load_for(-1, season); !refusal.empty())
        return refused(std::move(refusal));
    std::vector<ResultRow> rows;
    std::vector<FileProblem> problems = read_results(request.text, rows);
    return enter_checked(season, rows, std::move(problems), request);
}

// The rows come already read, so there are no reading problems to pass on, and request.text is not
// used.
SeasonOutcome enter_result_rows(const std::vector<ResultRow>& rows, const ResultsRequest& request) {
    SeasonFile season;
    if (std::string refusal = load_for(-1, season); !refusal.empty())
        return refused(std::move(refusal));
    return enter_checked(season, rows, {}, request);
}

SeasonOutcome undo_results_week(int league, int week) {
    SeasonFile season;
    if (std::string refusal = load_for(league, season); !refusal.empty())
        return refused(std::move(refusal));
    // undo_week works on the season in memory and answers with a reason when it cannot. Nothing is
    // written until it has answered with the empty text.
    if (const std::string refusal = undo_week(season, league, week); !refusal.empty())
        return refused(refusal + "; nothing was changed");
    write_league_and_season(
        "undo week", season,
        "took week " + std::to_string(week) + " of " + league_text(league) + " back out");
    SeasonOutcome out;
    out.done = true;
    out.report =
        "week " + std::to_string(week) + " of " + league_text(league) + " taken back out\n";
    return out;
}

// Works in the order check, change memory, write: the years are read and tested first, so a bad
// TEAMS record refuses before totals or season are touched.
SeasonOutcome start_new_season(const NewSeasonRequest& request) {
    SeasonFile season;
    if (std::string refusal = load_for(request.league, season); !refusal.empty())
        return refused(std::move(refusal));
    // Each tslot is taken once, even if the league places it twice, so its year is written and its
    // team counted once.
    std::vector<int> tslots;
    for (const PlaceOfTeam& p : existing_places())
        if (p.league == request.league && valid_tslot(p.standing.tslot()) &&
            std::find(tslots.begin(), tslots.end(), p.standing.tslot()) == tslots.end())
            tslots.push_back(p.standing.tslot());
    // Each team's year as it will be, every record checked before anything is written.
    std::vector<std::pair<int, int>> years;
    {
        // The inner block ends this reading handle before TEAMS is opened again for writing.
        DiskFile teams = open_disk_file("TEAMS", Access::read);
        for (const int t : tslots) {
            uint8_t bytes[2] = {0, 0};
            // Tslots count from 1 and records from 0, so tslot 3 has its year at 2 *
            // team_record_size + year_offset. The write below must use the same sum.
            const int64_t at =
                static_cast<int64_t>(t - 1) * team_record_size + TeamRecord::year_offset;
            if (teams.read_at(at, bytes, 2) != 2)
                return refused("TEAMS has no record for tslot " + std::to_string(t) +
                               " (teamdisk-util check tells more); nothing was changed");
            // The stored year is a signed little-endian 16-bit number: bytes CF 07 are 1999, which
            // gives 2000. The sum is made as an int, so 32767 becomes 32768 and is refused below
            // instead of wrapping.
            const int year = request.year ? *request.year : static_cast<int16_t>(le16(bytes)) + 1;
            if (year < 0 || year > 9999)
                return refused(team_text(t) + " would have the year " + std::to_string(year) +
                               ", past the team editor's four digits; nothing was changed");
            years.emplace_back(t, year);
        }
    }
    for (const PlaceOfTeam& p : existing_places()) {
        if (p.league != request.league || p.standing.tslot() == 0) continue;
        TeamPlace place = p.standing;
        place.set_won(0);
        place.set_lost(0);
        place.set_tied(0);
    }
    LeagueSeason& ls = season.league(request.league);
    // Taken before push_back, since current() means the last season and would then give the new
    // number.
    const int number = ls.current().number;
    // A season without weeks has no history to keep, so it is used again under its number. Season
    // 3 with weeks leads to season 4, and without weeks it stays season 3.
    const bool keep = !ls.current().weeks.empty();
    if (keep) ls.seasons.push_back({number + 1, {}});
    if (!request.dry_run) {
        Journal journal("new season");
        // All three files are named before begin, because the year writes go straight into TEAMS
        // ahead of the two saves.
        journal.keeps("LEAGUE").keeps("TEAMS").keeps(season_file_base);
        journal.says("started season " + std::to_string(ls.current().number) + " of " +
                     league_text(request.league));
        journal.begin();
        DiskFile out = open_disk_file("TEAMS");
        for (const auto& [t, year] : years) {
            // Two bytes are written for each team, so the rest of its record stays as it was.
            uint8_t bytes[2];
            set_le16(bytes, year);
            out.write_at(static_cast<int64_t>(t - 1) * team_record_size + TeamRecord::year_offset,
                         bytes, 2);
        }
        save_league_table();
        save_season_file(season);
        journal.commit();
    }
    SeasonOutcome out;
    out.done = true;
    // The number is worked out again from `keep`, so the same sentence serves a dry run and a real
    // one.
    out.report = std::string(request.dry_run ? "would start" : "started") + " season " +
                 std::to_string(keep ? number + 1 : number) + " of " + league_text(request.league) +
                 ": " + std::to_string(tslots.size()) + " teams back to 0-0-0";
    if (!years.empty())
        out.report += request.year ? ", their year " + std::to_string(*request.year)
                                   : ", each team's year one on";
    out.report += keep ? "; season " + std::to_string(number) + " kept as history\n" : "\n";
    return out;
}

}  // namespace td
