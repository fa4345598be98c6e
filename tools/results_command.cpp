// teamdisk-util results: a week's scores from a file into the season and the standings, or
// a week taken back out.
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "season_common.h"

namespace td::util {

namespace {

// Holds both forms of the command: a file of scores with its two flags, or a week to undo. The
// callback makes sure that the two are not mixed.
struct ResultsOptions {
    std::string directory;
    std::string file;
    bool dry_run = false;
    bool unscheduled = false;
    // Empty means that no undo was asked for. CLI11 is told to expect two values, so a filled one
    // has both.
    std::vector<int> undo;  // league and week
};

int results(const ResultsOptions& o) {
    // Only the league is shifted to count from 0; weeks count from 1 throughout. --undo-week 2 5
    // becomes undo_results_week(1, 5).
    if (!o.undo.empty())
        return run_season_change(o.directory,
                                 [&] { return undo_results_week(o.undo[0] - 1, o.undo[1]); });
    ResultsRequest request;
    request.file_name = o.file;
    request.dry_run = o.dry_run;
    request.unscheduled = o.unscheduled;
    // Read before the disk is locked and entered, so that a relative FILE is found from where the
    // command was given and an unreadable one leaves the disk alone.
    if (!read_text_file(o.file, request.text)) return 1;
    return run_season_change(o.directory, [&] { return enter_results_file(request); });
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
    // Not marked as required, because --undo-week stands in for it; the callback checks that one
    // of the two is there.
    auto* file = cmd->add_option("FILE", options->file, "the CSV or JSON file of scores");
    cmd->add_flag("--dry-run", options->dry_run,
                  "check FILE and print the standings as they would be, writing nothing");
    cmd->add_flag("--unscheduled", options->unscheduled,
                  "add a game that is not on the schedule instead of refusing it");
    auto* undo = cmd->add_option("--undo-week", options->undo, "take week N of league L back out")
                     ->expected(2)
                     ->type_name("L N");
    // Makes CLI11 itself refuse a FILE given together with --undo-week.
    undo->excludes(file);
    // The option pointers belong to the command object, which is alive while its callback runs.
    // They are needed for count(), which tells whether an option was given at all.
    cmd->callback([options, file, undo] {
        // Errors thrown here leave app.parse as parse errors, so main prints them as usage errors
        // and returns 2, before the disk has been touched.
        if (undo->count() == 0 && file->count() == 0)
            throw CLI::RequiredError("FILE or --undo-week");
        if (undo->count() > 0 && (options->dry_run || options->unscheduled))
            throw CLI::ValidationError("--undo-week", "takes neither --dry-run nor --unscheduled");
        // The count is tested first, because the list is empty without --undo-week and must not be
        // indexed. A range check on the option would apply one range to both numbers, so they are
        // checked here: 7 1 is refused for its league, 6 100 for its week.
        if (undo->count() > 0 && (options->undo[0] < 1 || options->undo[0] > 6 ||
                                  options->undo[1] < 1 || options->undo[1] > 99))
            throw CLI::ValidationError("--undo-week", "needs a league 1-6 and a week 1-99");
        exit_status = results(*options);
    });
}

}  // namespace td::util
