// teamdisk-util results: a week's scores from a file into the season and the standings, or
// a week taken back out.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "platform/program_end.h"
#include "season/season_results.h"
#include "season_common.h"

namespace td::util {

namespace {

struct ResultsOptions {
    std::string directory;
    std::string file;
    bool dry_run = false;
    bool unscheduled = false;
    std::vector<int> undo;  // league and week
};

void write_change(const char* operation, const SeasonFile& season) {
    Journal journal(operation);
    journal.keeps("LEAGUE").keeps(season_file_base);
    journal.begin();
    save_league_table();
    save_season_file(season);
    journal.commit();
}

int results(const ResultsOptions& o) {
    std::string text;
    if (o.undo.empty() && !read_text_file(o.file, text)) return 1;
    std::string said;
    const int status = with_disk_locked(o.directory, [&] {
        return run_on_disk(o.directory, [&] {
            load_league_table();
            load_team_name_cache();
            SeasonFile season;
            load_season_or_refuse(season);
            if (!o.undo.empty()) {
                const int league = existing_league_or_refuse(o.undo[0]);
                if (const std::string refusal = undo_week(season, league, o.undo[1]);
                    !refusal.empty()) {
                    std::fprintf(stderr, "teamdisk-util: %s; nothing was changed\n",
                                 refusal.c_str());
                    end_program(1);
                }
                write_change("undo week", season);
                said = "week " + std::to_string(o.undo[1]) + " of league " +
                       std::to_string(o.undo[0]) + " taken back out\n";
                return;
            }
            std::vector<ResultRow> rows;
            std::vector<FileProblem> problems = read_results(text, rows);
            const std::vector<FileProblem> more =
                check_results(season, rows, {.unscheduled = o.unscheduled});
            problems.insert(problems.end(), more.begin(), more.end());
            std::stable_sort(
                problems.begin(), problems.end(),
                [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
            for (const FileProblem& p : problems)
                std::fprintf(stderr, "%s\n", problem_line(o.file, p).c_str());
            if (!problems.empty()) {
                std::fprintf(stderr, "teamdisk-util: nothing was written to %s\n",
                             o.directory.c_str());
                end_program(1);
            }
            if (rows.empty()) {
                std::fprintf(stderr, "teamdisk-util: %s holds no game; nothing was changed\n",
                             o.file.c_str());
                end_program(1);
            }
            const std::vector<int> leagues = enter_results(season, rows);
            if (!o.dry_run) write_change("results", season);
            said = std::to_string(rows.size()) + (rows.size() == 1 ? " game" : " games") +
                   (o.dry_run ? " would be entered; the standings would be:\n"
                              : " entered; the standings now:\n");
            for (const int league : leagues) said += standings_text(league, season);
        });
    });
    if (status == 0) std::fputs(said.c_str(), stdout);
    return status;
}

}  // namespace

void add_results_command(CLI::App& app) {
    auto options = std::make_shared<ResultsOptions>();
    CLI::App* cmd =
        app.add_subcommand("results", "enter a week's scores from FILE into the season of DIR");
    cmd->footer(
        "FILE is CSV (a header row: week, home, away, home score, away score) or JSON (an "
        "array of objects with the keys week, home, away, home_score and away_score); a team "
        "is given by its tslot or its \"City Nickname\" as the screens show it, a score is a "
        "whole number from 0 to 255. Every row is checked against the league's schedule and "
        "places first: both teams of one league, no team twice in a week, the game on the "
        "schedule (unless --unscheduled, which adds it), its week not entered already, no won, "
        "lost or tied total past 99. Every problem is printed as FILE:LINE: column: what is "
        "wrong, and then nothing is written. Otherwise, in one change of LEAGUE and the season "
        "file, the games are recorded, each result is added to both teams' won, lost or tied "
        "totals, each changed division is ordered by the standing key, and the standings are "
        "printed. --undo-week L N takes week N of league L back out: the totals and the season "
        "file as they were before it. Exit status 0 when the results were entered (or would "
        "be, with --dry-run), 1 when they were refused, 2 for a bad argument or a DIR that "
        "holds no team disk.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    auto* file = cmd->add_option("FILE", options->file, "the CSV or JSON file of scores");
    cmd->add_flag("--dry-run", options->dry_run,
                  "check FILE and print the standings as they would be, writing nothing");
    cmd->add_flag("--unscheduled", options->unscheduled,
                  "add a game that is not on the schedule instead of refusing it");
    auto* undo = cmd->add_option("--undo-week", options->undo, "take week N of league L back out")
                     ->expected(2)
                     ->type_name("L N");
    undo->excludes(file);
    cmd->callback([options, file, undo] {
        if (undo->count() == 0 && file->count() == 0)
            throw CLI::RequiredError("FILE or --undo-week");
        if (undo->count() > 0 && (options->dry_run || options->unscheduled))
            throw CLI::ValidationError("--undo-week", "takes neither --dry-run nor --unscheduled");
        if (undo->count() > 0 && (options->undo[0] < 1 || options->undo[0] > 6 ||
                                  options->undo[1] < 1 || options->undo[1] > 99))
            throw CLI::ValidationError("--undo-week", "needs a league 1-6 and a week 1-99");
        exit_status = results(*options);
    });
}

}  // namespace td::util
