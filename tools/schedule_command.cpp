// teamdisk-util schedule: a season's schedule for the teams of a league, made by rule or
// read from a file.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "platform/program_end.h"
#include "season/schedule.h"
#include "season_common.h"

namespace td::util {

namespace {

struct ScheduleOptions {
    std::string directory;
    int league = 0;
    int weeks = 0;
    int division_games = 2;
    uint64_t seed = 1;
    bool replace = false;
    std::string from;
};

int schedule(const ScheduleOptions& o) {
    std::string text;
    if (!o.from.empty() && !read_text_file(o.from, text)) return 1;
    std::string said;
    const int status = with_disk_locked(o.directory, [&] {
        return run_on_disk(o.directory, [&] {
            load_league_table();
            load_team_name_cache();
            const int league = existing_league_or_refuse(o.league);
            SeasonFile season;
            load_season_or_refuse(season);
            const LeagueSeason* had = season.find(league);
            const Season* current = had ? had->current() : nullptr;
            if (current && current->any_score()) {
                std::fprintf(stderr,
                             "teamdisk-util: league %d's season already has scores, so its "
                             "schedule stays (teamdisk-util new-season starts the next one); "
                             "nothing was changed\n",
                             o.league);
                end_program(1);
            }
            if (current && !current->weeks.empty() && !o.replace) {
                std::fprintf(stderr,
                             "teamdisk-util: league %d has a schedule already (--replace makes "
                             "a new one); nothing was changed\n",
                             o.league);
                end_program(1);
            }
            const std::vector<LeagueTeam> teams = league_teams(league);
            std::vector<Week> weeks;
            if (!o.from.empty()) {
                const std::vector<FileProblem> problems = read_schedule(text, league, teams, weeks);
                for (const FileProblem& p : problems)
                    std::fprintf(stderr, "%s\n", problem_line(o.from, p).c_str());
                if (!problems.empty()) {
                    std::fprintf(stderr, "teamdisk-util: nothing was written to %s\n",
                                 o.directory.c_str());
                    end_program(1);
                }
            } else {
                const ScheduleResult made = make_schedule(
                    teams, {.weeks = o.weeks, .division_games = o.division_games, .seed = o.seed});
                if (!made.error.empty()) {
                    std::fprintf(stderr,
                                 "teamdisk-util: no schedule for league %d: %s; nothing was "
                                 "changed\n",
                                 o.league, made.error.c_str());
                    end_program(1);
                }
                weeks = made.weeks;
            }
            season.league(league).current().weeks = weeks;
            Journal journal("schedule");
            journal.keeps(season_file_base);
            journal.begin();
            save_season_file(season);
            journal.commit();
            size_t games = 0;
            for (const Week& w : weeks) games += w.games.size();
            said = "schedule of " + std::to_string(weeks.size()) + " weeks and " +
                   std::to_string(games) + " games for league " + std::to_string(o.league) + " (" +
                   std::to_string(teams.size()) + " teams) written to " + season_file_name();
        });
    });
    if (status == 0) std::printf("%s\n", said.c_str());
    return status;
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
    auto* weeks = cmd->add_option("--weeks", options->weeks, "the season's weeks, 1 to 99")
                      ->check(CLI::Range(1, 99));
    auto* games = cmd->add_option("--division-games", options->division_games,
                                  "games against each division rival, 0 to 8 (default 2)")
                      ->check(CLI::Range(0, 8));
    auto* seed = cmd->add_option("--seed", options->seed, "the seed (default 1)");
    cmd->add_flag("--replace", options->replace, "replace a schedule that has no score yet");
    cmd->add_option("--from", options->from, "read the schedule from FILE (CSV or JSON)")
        ->excludes(weeks)
        ->excludes(games)
        ->excludes(seed);
    cmd->callback([options] { exit_status = schedule(*options); });
}

}  // namespace td::util
