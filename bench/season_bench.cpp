// The season on the demo disk's 32-team league: a 16-game week through results (checked,
// entered and written under the journal, LEAGUE and SEASON.NNN), beside a draft settle
// (an add on the draft screen and its settle) measured in the same run as its peer; and a
// schedule of 17 weeks for the 32 teams, made in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "bench_disk.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/league_table.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "draft/draft_screen.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"
#include "season/schedule.h"
#include "season/season_changes.h"

namespace {

// A demo disk in a temporary directory, made current, league 1 scheduled.
class SeasonBench : public td::bench::DemoDiskBench {
public:
    SeasonBench() {
        if (!td::schedule_league({.league = 0}).done) std::abort();
        td::SeasonFile season;
        if (!td::load_season_file(season).ok()) std::abort();
        week1_ = "week,home,away,home score,away score\n";
        int score = 3;
        for (const td::Game& g : season.find(0)->current()->weeks.at(0).games) {
            week1_ += "1," + std::to_string(g.home) + "," + std::to_string(g.away) + "," +
                      std::to_string(score % 40) + "," + std::to_string((score * 7) % 35) + "\n";
            score += 11;
        }
    }
    const std::string& week1() const { return week1_; }

private:
    std::string week1_;
};

// 16 games from a file: read, checked against the schedule and the league, entered, four
// divisions re-sorted, LEAGUE and SEASON.001 written under one journal. The week is taken
// back out between the timed runs.
void BM_ResultsWeek(benchmark::State& state) {
    SeasonBench bench;
    for (auto _ : state) {
        bench.run({}, [&] {
            if (!td::enter_results_file({.file_name = "week1.csv", .text = bench.week1()}).done)
                std::abort();
        });
        state.PauseTiming();
        bench.run({}, [] {
            if (!td::undo_results_week(0, 1).done) std::abort();
        });
        state.ResumeTiming();
    }
}

// The peer: on the draft screen of the first team, A then R settles the batch (roster
// sorted, units renumbered, locators redone, the team saved), Enter closes the prompt.
void BM_DraftSettle(benchmark::State& state) {
    SeasonBench bench;
    const td::Keystroke enter{13, 0x1C};
    bench.run({enter, enter, enter}, [] { td::draft_players(); });
    const td::TeamRecord team = td::current_team();
    for (auto _ : state) {
        bench.run({td::char_key('A'), td::char_key('R'), enter}, [] { td::draft_screen(); });
        state.PauseTiming();
        td::current_team() = team;
        td::save_team();
        td::load_roster();
        state.ResumeTiming();
    }
}

// The schedule of 17 weeks for the 32 teams of league 1, in memory.
void BM_Schedule32Teams17Weeks(benchmark::State& state) {
    SeasonBench bench;
    td::load_league_table();
    const std::vector<td::LeagueTeam> teams = td::league_teams(0);
    if (teams.size() != 32) std::abort();
    uint64_t seed = 1;
    for (auto _ : state) {
        const td::ScheduleResult made =
            td::make_schedule(teams, {.weeks = 17, .division_games = 2, .seed = seed++});
        if (!made.error.empty()) std::abort();
        benchmark::DoNotOptimize(made.weeks.data());
    }
}

}  // namespace

BENCHMARK(BM_ResultsWeek)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DraftSettle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Schedule32Teams17Weeks)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
