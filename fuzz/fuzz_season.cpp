// SEASON: the season file read and checked whole, written back the same, and a week's
// results checked against it and entered, as results and the standings do.
#include <cstdlib>
#include <vector>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "fuzz_disk.h"
#include "season/season_file.h"
#include "season/season_results.h"
#include "season/standings.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("season"), data, size);
    fuzz::run([] {
        load_league_table();
        load_team_name_cache();
        SeasonFile season;
        if (!load_season_file(season).ok()) return;
        // What was read is written back as it was read.
        const std::string text = format_season(season);
        SeasonFile again;
        if (!parse_season(text, again).ok() || format_season(again) != text) std::abort();
        for (int l = 0; l < league_count; ++l)
            for (const DivisionStandings& d : league_standings(l, season.find(l)))
                fuzz::keep(d.rows.size());
        DiskFile file = open_disk_file("RESULTS_TEXT", Access::read);
        const std::vector<uint8_t> bytes = file.read_whole();
        std::vector<ResultRow> rows;
        std::vector<FileProblem> problems = read_results(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), rows);
        if (problems.empty()) problems = check_results(season, rows, {.unscheduled = true});
        if (!problems.empty()) return;
        for (const int l : enter_results(season, rows)) {
            // Entered weeks are taken back out again, as --undo-week does.
            std::vector<int> entered;
            for (const Week& w : season.find(l)->current()->weeks)
                if (w.entered) entered.push_back(w.number);
            for (const int week : entered) fuzz::keep(undo_week(season, l, week).size());
        }
        fuzz::keep(format_season(season).size());
    });
    return 0;
}
