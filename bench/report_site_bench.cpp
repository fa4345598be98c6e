// teamdisk-util report on a full demo disk of 1,449 players: the CPU time of building every
// page in memory, and of the whole command's work with the pages written and put in place.
// Beside the first, in the same run, the same disk with a whole season of scores (17 weeks
// of 16 games on league 1): the season's pages and every team's games on top.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "report/report_site.h"
#include "season/season_changes.h"
#include "season/season_file.h"

namespace {

namespace fs = std::filesystem;

// The demo disk in a temporary directory, made current; removed at the end.
class ReportBench {
public:
    ReportBench() {
        char pattern[] = "/tmp/teamdisk-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::string error;
        fs::create_directory(dir_ / "disk");
        if (!td::create_blank_disk(dir_ / "disk", 1001, error)) std::abort();
        fs::current_path(dir_ / "disk");
        td::reset_program_state();
        td::fill_demo_disk(td::DemoSettings{1, td::demo_most_players});
        fs::copy(dir_ / "disk", dir_ / "season", fs::copy_options::recursive);
        use_season(true);
        fill_season();
        use_season(false);
        if (!td::report_blocker().empty()) std::abort();
    }
    // Makes the disk without or with the season current, the program as it starts.
    void use_season(bool season) const {
        fs::current_path(dir_ / (season ? "season" : "disk"));
        td::reset_program_state();
    }
    ~ReportBench() {
        std::error_code ec;
        fs::current_path(dir_.parent_path(), ec);
        fs::remove_all(dir_, ec);
    }
    fs::path out() const { return dir_ / "site"; }

private:
    // A schedule of 17 weeks and every game's scores, entered as results enters a file.
    static void fill_season() {
        td::ScheduleRequest schedule;
        schedule.rules = {.weeks = 17, .division_games = 2, .seed = 3};
        if (!td::schedule_league(schedule).done) std::abort();
        td::SeasonFile season;
        if (!td::load_season_file(season).ok()) std::abort();
        std::string text = "week,home,away,home score,away score\n";
        int n = 0;
        for (const td::Week& w : season.league(0).current().weeks)
            for (const td::Game& g : w.games) {
                text += std::to_string(w.number) + "," + std::to_string(g.home) + "," +
                        std::to_string(g.away) + "," + std::to_string(n * 7 % 45) + "," +
                        std::to_string(n * 11 % 38) + "\n";
                ++n;
            }
        if (!td::enter_results_file({.file_name = "season.csv", .text = text}).done) std::abort();
        td::reset_program_state();
    }

    fs::path dir_;
};

ReportBench& bench() {
    static ReportBench b;
    return b;
}

void build_report_of(benchmark::State& state, bool season) {
    bench().use_season(season);
    td::ReportSite site;
    for (auto _ : state) {
        site = td::build_report();
        benchmark::DoNotOptimize(site.files.data());
    }
    size_t bytes = 0;
    for (const auto& file : site.files) bytes += file.second.size();
    state.counters["files"] = static_cast<double>(site.files.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BuildReport(benchmark::State& state) {
    build_report_of(state, false);
}
void BuildReportFullSeason(benchmark::State& state) {
    build_report_of(state, true);
}

// As the command does it: the check, the pages, and OUT written anew (it replaces the
// report of the run before).
void WholeReport(benchmark::State& state) {
    bench().use_season(false);
    const fs::path out = bench().out();
    std::string error;
    for (auto _ : state) {
        if (!td::report_blocker().empty()) std::abort();
        const td::ReportSite site = td::build_report();
        if (!td::write_report(site, out, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

BENCHMARK(BuildReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildReportFullSeason)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
