// teamdisk-util schedule: a season's schedule for the teams of a league, made by rule or
// read from a file.
#include <memory>
#include <string>

#include "commands.h"
#include "season_common.h"

namespace td::util {

namespace {

// The initial values are the defaults for options left out. 0 weeks can only mean that --weeks was
// not given, because the option itself accepts nothing below 1.
struct ScheduleOptions {
    std::string directory;
    int league = 0;
    int weeks = 0;
    int division_games = 2;
    // A fixed seed rather than a random one, so that repeating the command without --seed asks for
    // the same schedule.
    uint64_t seed = 1;
    bool replace = false;
    std::string from;
};

// Turns the options into a request and leaves the decision to schedule_league, which runs under
// the lock with the disk's directory as the current one.
int schedule(const ScheduleOptions& o) {
    ScheduleRequest request;
    // The command line counts leagues from 1, the season code from 0: league 1 becomes 0.
    request.league = o.league - 1;
    request.rules = {.weeks = o.weeks, .division_games = o.division_games, .seed = o.seed};
    request.replace = o.replace;
    // The request's from fields are set only with --from; left alone, they leave the schedule to
    // be made by the rules.
    if (!o.from.empty()) {
        std::string text;
        // Has to come before run_season_change, which enters the disk's directory: a relative FILE
        // would be looked for there. A failure has already been reported, so only the status is
        // returned.
        if (!read_text_file(o.from, text)) return 1;
        request.from_name = o.from;
        request.from_text = std::move(text);
    }
    return run_season_change(o.directory, [&] { return schedule_league(request); });
}

}  // namespace

void add_schedule_command(CLI::App& app) {
    auto options = std::make_shared<ScheduleOptions>();
    CLI::App* cmd = app.add_subcommand("schedule", "make the season's schedule of a league of DIR");
    cmd->footer(
        "Makes the schedule of league L's season for the teams placed in it, and keeps it in "
        "the disk's season file (SEASON.NNN): each team meets each of its division's rivals K "
        "times (home and away in turn), its other weeks against the teams of its conference "
        "and then of the league; no team twice in a week, a bye when a week has an odd number "
        "of teams, each team's home and away games within one of each other, and the same "
        "schedule for the same seed. Without --weeks the season has the weeks the division "
        "games need, and at least 17 (or a game against every other team, when that is fewer). "
        "--from FILE takes a schedule made elsewhere instead (CSV or JSON with the columns "
        "week, home and away; a team by its tslot or its \"City Nickname\"; rows of another "
        "league or an earlier season of `export DIR schedule` are left out): every problem is "
        "printed as FILE:LINE: column: what is wrong, and nothing is written. A league that "
        "has a schedule keeps it unless --replace, and keeps it even then once a score is in. "
        "Exit status 0 when the schedule was written, 1 when it was refused, 2 for a bad "
        "argument or a DIR that holds no team disk.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    cmd->add_option("--league", options->league, "the league, 1 to 6")
        ->required()
        ->check(CLI::Range(1, 6));
    // The three option pointers are kept so that --from can exclude them further down.
    auto* weeks = cmd->add_option("--weeks", options->weeks, "the season's weeks, 1 to 99")
                      ->check(CLI::Range(1, 99));
    auto* games = cmd->add_option("--division-games", options->division_games,
                                  "games against each division rival, 0 to 8 (default 2)")
                      ->check(CLI::Range(0, 8));
    auto* seed = cmd->add_option("--seed", options->seed, "the seed (default 1)");
    cmd->add_flag("--replace", options->replace, "replace a schedule that has no score yet");
    // Weeks, division games and seed only steer a schedule made by rule, so giving one along with
    // a ready schedule is a usage error. --replace is not excluded, as it applies to both ways.
    cmd->add_option("--from", options->from, "read the schedule from FILE (CSV or JSON)")
        ->excludes(weeks)
        ->excludes(games)
        ->excludes(seed);
    // The callback shares ownership of the options, which CLI11 has filled by the time it runs.
    cmd->callback([options] { exit_status = schedule(*options); });
}

}  // namespace td::util
