// teamdisk-util new-season: a league's next season, its last one kept as history.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"
#include "platform/bytes.h"
#include "platform/program_end.h"
#include "season_common.h"

namespace td::util {

namespace {

struct NewSeasonOptions {
    std::string directory;
    int league = 0;
    std::optional<int> year;
    bool dry_run = false;
};

int new_season(const NewSeasonOptions& o) {
    std::string said;
    const int status = with_disk_locked(o.directory, [&] {
        return run_on_disk(o.directory, [&] {
            load_league_table();
            load_team_name_cache();
            const int league = existing_league_or_refuse(o.league);
            SeasonFile season;
            load_season_or_refuse(season);
            const std::vector<int> tslots = [&] {
                std::vector<int> out;
                for (const int t : placed_tslots())
                    for (const PlaceOfTeam& p : existing_places())
                        if (p.league == league && p.standing.tslot() == t) {
                            out.push_back(t);
                            break;
                        }
                return out;
            }();
            // Each team's year as it will be; every record checked before anything is written.
            DiskFile teams = open_disk_file("TEAMS", Access::read);
            std::vector<std::pair<int, int>> years;
            for (const int t : tslots) {
                uint8_t bytes[2] = {0, 0};
                const int64_t at =
                    static_cast<int64_t>(t - 1) * team_record_size + TeamRecord::year_offset;
                if (teams.read_at(at, bytes, 2) != 2) {
                    std::fprintf(stderr,
                                 "teamdisk-util: TEAMS has no record for tslot %d of league %d "
                                 "(teamdisk-util check tells more); nothing was changed\n",
                                 t, o.league);
                    end_program(1);
                }
                const int year = o.year ? *o.year : static_cast<int16_t>(le16(bytes)) + 1;
                if (year < 0 || year > 9999) {
                    std::fprintf(stderr,
                                 "teamdisk-util: %s would have the year %d, past the four digits "
                                 "of the team editor; nothing was changed\n",
                                 team_name(t).display_name(29).c_str(), year);
                    end_program(1);
                }
                years.emplace_back(t, year);
            }
            for (const PlaceOfTeam& p : existing_places()) {
                if (p.league != league || p.standing.tslot() == 0) continue;
                TeamPlace place = p.standing;
                place.set_won(0);
                place.set_lost(0);
                place.set_tied(0);
            }
            LeagueSeason& ls = season.league(league);
            const Season& last = ls.current();
            const int number = last.number;
            const bool keep = !last.weeks.empty();
            if (keep) ls.seasons.push_back({number + 1, {}});
            if (!o.dry_run) {
                Journal journal("new season");
                journal.keeps("LEAGUE").keeps("TEAMS").keeps(season_file_base);
                journal.begin();
                DiskFile out = open_disk_file("TEAMS");
                for (const auto& [t, year] : years) {
                    uint8_t bytes[2];
                    set_le16(bytes, year);
                    out.write_at(
                        static_cast<int64_t>(t - 1) * team_record_size + TeamRecord::year_offset,
                        bytes, 2);
                }
                save_league_table();
                save_season_file(season);
                journal.commit();
            }
            said = std::string(o.dry_run ? "would start" : "started") + " season " +
                   std::to_string(keep ? number + 1 : number) + " of league " +
                   std::to_string(o.league) + ": " + std::to_string(tslots.size()) +
                   " teams back to 0-0-0";
            if (!years.empty())
                said += o.year ? ", their year " + std::to_string(*o.year)
                               : ", each team's year one on";
            said += keep ? "; season " + std::to_string(number) + " kept as history\n" : "\n";
        });
    });
    if (status == 0) std::fputs(said.c_str(), stdout);
    return status;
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
    cmd->add_option("--year", options->year, "every team's year, 0 to 9999")
        ->check(CLI::Range(0, 9999));
    cmd->add_flag("--dry-run", options->dry_run, "say what would change, writing nothing");
    cmd->callback([options] { exit_status = new_season(*options); });
}

}  // namespace td::util
