// teamdisk-util new-season: a league's next season, its last one kept as history.
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "season_common.h"

namespace td::util {

namespace {

// The league is kept as the user types it, from 1. A year that was not given stays empty, which
// keeps it apart from a given year 0.
struct NewSeasonOptions {
    std::string directory;
    int league = 0;
    std::optional<int> year;
    bool dry_run = false;
};

// Season code counts leagues from 0, so league 6 on the command line is passed as 5.
// run_season_change supplies the lock, the change of directory and the printing of the outcome.
int new_season(const NewSeasonOptions& o) {
    return run_season_change(o.directory, [&] {
        return start_new_season({.league = o.league - 1, .year = o.year, .dry_run = o.dry_run});
    });
}

}  // namespace

void add_new_season_command(CLI::App& app) {
    auto options = std::make_shared<NewSeasonOptions>();
    CLI::App* cmd = app.add_subcommand("new-season", "start the next season of a league of DIR");
    cmd->footer(
        "In one change of LEAGUE, TEAMS and the season file: the places of league L back to "
        "0-0-0, each of its teams' year one on (or Y), and its season's schedule and games kept "
        "as last season's history, with a new season, still without a schedule, after it "
        "(teamdisk-util schedule makes one). Other leagues are untouched. Exit status 0 when "
        "the season was started (or would be, with --dry-run), 1 when it was refused, 2 for a "
        "bad argument or a DIR that holds no team disk.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    cmd->add_option("--league", options->league, "the league, 1 to 6")
        ->required()
        ->check(CLI::Range(1, 6));
    // CLI11 fills the optional only when --year is on the command line; the range check does not
    // run otherwise.
    cmd->add_option("--year", options->year, "every team's year, 0 to 9999")
        ->check(CLI::Range(0, 9999));
    cmd->add_flag("--dry-run", options->dry_run, "say what would change, writing nothing");
    // The callback holds its own copy of the shared pointer, so the options that CLI11 fills
    // outlive this function.
    cmd->callback([options] { exit_status = new_season(*options); });
}

}  // namespace td::util
