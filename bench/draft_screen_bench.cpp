// The draft screen's keystrokes on the demo disk through the headless console: the CPU
// time of one pool move with its full redraw (also with the free agents alone and the
// owner marks on), and of one add with its settle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "bench_disk.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "draft/league_draft.h"
#include "draft/pool_list.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace {

// A demo disk in a temporary directory, made current, with the draft screen open on the
// first team of the first division.
class DraftBench : public td::bench::DemoDiskBench {
public:
    DraftBench() {
        // League, conference and team: Enter three times; the script ends in the screen.
        run({td::Keystroke{13, 0x1C}, td::Keystroke{13, 0x1C}, td::Keystroke{13, 0x1C}},
            [] { td::draft_players(); });
        team_ = td::current_team();
    }
    // Runs the screen's key loop on these keys until the script is used up.
    void keys(const std::vector<td::Keystroke>& k) {
        run(k, [] { td::draft_screen(); });
    }
    // Puts the team back as it was when the screen opened.
    void restore_team() {
        td::current_team() = team_;
        td::save_team();
        td::load_roster();
    }

private:
    td::TeamRecord team_;
};

void pool_move(benchmark::State& state, td::Keystroke key) {
    DraftBench bench;
    for (auto _ : state) bench.keys({key});
}

void BM_PoolDown(benchmark::State& state) {
    pool_move(state, td::extended_key(td::scan::down));
}
void BM_PoolPageDown(benchmark::State& state) {
    pool_move(state, td::extended_key(td::scan::page_down));
}
void BM_PoolEnd(benchmark::State& state) {
    pool_move(state, td::extended_key(td::scan::end));
}

// The same move with the pool showing only the free agents and the owner marks on: the
// marks are looked up for every line the move draws.
void BM_PoolDownFreeAgentsMarked(benchmark::State& state) {
    DraftBench bench;
    bench.keys({td::char_key('V'), td::char_key('O')});
    for (auto _ : state) bench.keys({td::extended_key(td::scan::down)});
}

// A, then R: the player goes on the roster, the batch is sorted, its locators redone and
// the team saved, the roster read back and drawn again; Enter then closes the remove
// prompt without a place.
void BM_AddAndSettle(benchmark::State& state) {
    DraftBench bench;
    for (auto _ : state) {
        bench.keys({td::char_key('A'), td::char_key('R'), td::Keystroke{13, 0x1C}});
        state.PauseTiming();
        bench.restore_team();
        state.ResumeTiming();
    }
}

// The add and settle with the free agents alone and the marks on: the added player leaves
// the list, and the settle reads the other teams' rosters again.
void BM_AddAndSettleFreeAgentsMarked(benchmark::State& state) {
    DraftBench bench;
    bench.keys({td::char_key('V'), td::char_key('O')});
    for (auto _ : state) {
        bench.keys({td::char_key('A'), td::char_key('R'), td::Keystroke{13, 0x1C}});
        state.PauseTiming();
        bench.restore_team();
        td::refilter_pool();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_PoolDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolDownFreeAgentsMarked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAndSettle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAndSettleFreeAgentsMarked)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
