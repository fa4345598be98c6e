// teamdisk-util export: write the players, teams, standings or schedule of DIR as CSV or JSON.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "commands.h"
#include "disk/team_slots.h"
#include "interchange/disk_export.h"
#include "season_common.h"

namespace td::util {

namespace {

// Writes one table of a team disk to standard output as CSV or JSON. The parsed options select a
// builder, which yields an ExportTable, and that is turned into one string while run_on_disk still
// has the disk as its current directory. The string is printed only after the work has ended with
// status 0, so a failure part way leaves standard output empty.
struct ExportOptions {
    std::string directory;
    std::string table;
    std::string format = "csv";
    bool full = false;
};

}  // namespace

void add_export_command(CLI::App& app) {
    // Shared with the callback, which runs after this function has returned and reads what the
    // parser stored here.
    auto options = std::make_shared<ExportOptions>();
    CLI::App* cmd = app.add_subcommand(
        "export", "write the players, teams, standings or schedule of DIR as CSV or JSON");
    cmd->footer(
        "Writes to standard output, reading the disk only: players (names, positions and "
        "ratings, specialties, grade, V-ratings, injury, jersey and team), teams (league, "
        "conference, division, names, year, standings and roster: player numbers, names and "
        "positions) or standings (per division in the order the team picker shows them, with the "
        "points, "
        "streak, last five and the division, conference, home and away records of the "
        "season's games) or schedule (every game of every season of the season file: league, "
        "season, week, home, away, the scores once played). CSV "
        "has a header row; JSON is one array of objects. players --full carries every field of "
        "a player: his whole PLAYERS record, his RUN, PASS and KICK rating columns, each "
        "statistics record he has and his LOCATORS entry, in the columns `import` reads. Exit "
        "status 0 when the table was written, 1 when a file cannot be read, 2 for a bad argument "
        "or a DIR that holds no team disk.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    // The membership check matters further down: the callback treats any name it does not test for
    // as teams.
    cmd->add_option("TABLE", options->table, "players, teams, standings or schedule")
        ->required()
        ->check(CLI::IsMember({"players", "teams", "standings", "schedule"}));
    cmd->add_option("--format", options->format, "csv (the default) or json")
        ->check(CLI::IsMember({"csv", "json"}));
    cmd->add_flag("--full", options->full, "players: every field of each player");
    cmd->callback([options] {
        // The rule joins two options, so it is tested here, once both are parsed, and before the
        // disk is touched. For example, "teams --full" is refused, while "players --full" goes on.
        if (options->full && options->table != "players")
            throw CLI::ValidationError("--full", "is for the players table only");
        // Declared outside the work so that the finished text outlives it.
        std::string out;
        exit_status = run_on_disk(options->directory, [&] {
            // Comes before any table is read, because an export from a half-made change would mix
            // old and new data.
            refuse_interrupted_change(options->directory);
            ExportTable table;
            // These two tables need the season file as well as the disk; the season and the team
            // names are both loaded before either table is built.
            if (options->table == "standings" || options->table == "schedule") {
                // The season's columns: a bad season file is refused with its line.
                SeasonFile season;
                load_season_or_refuse(season);
                load_team_name_cache();
                table = options->table == "schedule" ? schedule_table(season)
                                                     : season_standings_table(season);
            } else {
                // full is tested first and implies players, as the callback has already turned
                // away every other table with it. What remains after players can only be teams.
                table = options->full                 ? export_players_full()
                        : options->table == "players" ? export_players()
                                                      : export_teams();
            }
            // Converted inside the work, so a fatal end here also gives a nonzero status and no
            // output.
            out = options->format == "json" ? to_json(table) : to_csv(table);
        });
        // Nothing is written for a disk that could not be read through.
        if (exit_status == 0) std::fwrite(out.data(), 1, out.size(), stdout);
    });
}

}  // namespace td::util
