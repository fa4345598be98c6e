/*
 * Runs season changes on a locked disk and turns season data into export tables. A change travels
 * as a function: run_season_change locks the disk, enters its directory, calls the function and
 * prints the outcome it returned once the directory has been left. Input files have to be read
 * before that, while relative paths still start where the command was given. The table functions
 * only read the season handed to them and write nothing; the standings table widens the rows of
 * the ordinary standings export and relies on both lists having the same order.
 */
#include "season_common.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/program_end.h"
#include "season/standings.h"

namespace td::util {

// Meant for work run by run_on_disk: end_program leaves that work and run_on_disk returns the
// status 1. A caller that gets control back has a loaded season.
void load_season_or_refuse(SeasonFile& season) {
    const SeasonError error = load_season_file(season);
    if (error.ok()) return;
    std::fprintf(stderr, "teamdisk-util: %s; nothing was written\n",
                 season_error_line(error).c_str());
    end_program(1);
}

int run_season_change(const std::string& directory, const std::function<SeasonOutcome()>& change) {
    SeasonOutcome out;
    // The lock is the outer call, so recovery from an interrupted change is finished before the
    // disk is entered. The outcome is kept in a variable outside because the work itself returns
    // nothing.
    const int status = with_disk_locked(
        directory, [&] { return run_on_disk(directory, [&] { out = change(); }); });
    // Anything but 0 means that the change did not run to its end, so the outcome holds nothing to
    // print and the message is already out.
    if (status != 0) return status;
    for (const std::string& line : out.problems) std::fprintf(stderr, "%s\n", line.c_str());
    if (!out.error.empty()) std::fprintf(stderr, "teamdisk-util: %s\n", out.error.c_str());
    // done alone decides the status; problems and an error are printed whether or not it is set.
    // The report is held back when the change was not made.
    if (!out.done) return 1;
    std::fputs(out.report.c_str(), stdout);
    return 0;
}

bool read_text_file(const std::string& path, std::string& text) {
    // Opened as binary so that the bytes, line ends included, arrive as they are in the file. When
    // opening fails, text is left as it was.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "teamdisk-util: could not read %s\n", path.c_str());
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

ExportTable schedule_table(const SeasonFile& season) {
    using nlohmann::json;
    ExportTable table;
    table.columns = {"league",     "season",     "week",  "home",       "away",
                     "home_score", "away_score", "added", "home_tslot", "away_tslot"};
    // One row for each game, in the order the season holds them. Leagues count from 0 in the file
    // and from 1 in the table. A game without a score gets null in both score cells, which keeps
    // it apart from a 0-0 result.
    for (const LeagueSeason& l : season.leagues)
        for (const Season& s : l.seasons)
            for (const Week& w : s.weeks)
                for (const Game& g : w.games)
                    table.rows.push_back({l.league + 1, s.number, w.number,
                                          team_name(g.home).display_name(29),
                                          team_name(g.away).display_name(29),
                                          g.played() ? json(*g.home_score) : json(nullptr),
                                          g.played() ? json(*g.away_score) : json(nullptr), g.added,
                                          g.home, g.away});
    return table;
}

ExportTable season_standings_table(const SeasonFile& season) {
    using nlohmann::json;
    ExportTable table = export_standings();
    // The width before the season's columns are added, which is the place where the new cells of
    // every row must begin.
    const size_t first_new = table.columns.size();
    for (const char* c : {"points_for", "points_against", "difference", "streak", "last_five",
                          "division_record", "conference_record", "home_record", "away_record"})
        table.columns.push_back(c);
    // The rows of export_standings come in the picker's order, as the divisions do here.
    size_t row = 0;
    // Walks league, division and place in step with the rows of the export, using one running row
    // number. If either order changed, a team's figures would land in another team's row.
    for (int l = 0; l < league_count; ++l)
        for (const DivisionStandings& d : league_standings(l, season.find(l)))
            for (const StandingRow& r : d.rows) {
                // Guards the index when the standings have more rows than the export; the rows
                // beyond it are dropped.
                if (row >= table.rows.size()) break;
                auto& cells = table.rows[row++];
                // Brings the row to exactly the old width, padding a short one with null, so that
                // points_for falls under its own heading.
                cells.resize(first_new);
                cells.insert(cells.end(), {r.points_for, r.points_against, r.difference(), r.streak,
                                           r.last_five.text(), r.division.text(),
                                           r.conference.text(), r.home.text(), r.away.text()});
            }
    return table;
}

}  // namespace td::util
