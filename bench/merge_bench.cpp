// A whole merge through the headless console: a team of one demo disk onto another of
// 1,405 players, its writes flushed as the program flushes them. The wall time of the merge
// (the TO disk's files are put back between runs, outside the timing) and the number of
// flushes of files and directories it makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_hold.h"
#include "merge/merge_transfer.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace {

namespace fs = std::filesystem;

void make_demo(const std::string& dir, int number, uint64_t seed) {
    std::string error;
    fs::create_directories(dir);
    if (!td::create_blank_disk(dir, number, error)) std::abort();
    fs::current_path(dir);
    td::reset_program_state();
    td::fill_demo_disk(td::DemoSettings{seed, 1405});
}

std::vector<td::Keystroke> typed(const std::string& text) {
    std::vector<td::Keystroke> keys;
    for (char c : text) keys.push_back(td::char_key(static_cast<uint8_t>(c)));
    return keys;
}

void BM_Merge(benchmark::State& state) {
    char pattern[] = "/tmp/teamdisk-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string from = root + "/from", to = root + "/to", kept = root + "/kept";
    make_demo(from, 1001, 7);
    make_demo(to, 1990, 8);
    fs::copy(to, kept);

    td::ScriptedConsole console;
    td::set_console(&console);
    const td::Keystroke enter{13, 0x1C};
    std::vector<td::Keystroke> keys = {enter};
    for (const td::Keystroke& k : typed(to)) keys.push_back(k);
    for (const td::Keystroke& k : {enter, td::char_key(' '), enter, enter, enter, td::char_key(' '),
                                   enter, enter, td::char_key('1')})
        keys.push_back(k);

    int64_t flushes = 0, merges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(kept))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        fs::current_path(from);
        td::reset_program_state();
        // As the program does: it holds the disk it started on.
        if (!td::hold_current_disk()) std::abort();
        console.push(keys);
        const int before = td::write_fault.syncs;
        state.ResumeTiming();
        try {
            td::merge_team();
        } catch (const td::ScriptEnd&) {
        } catch (const td::ProgramEnd&) {
            std::abort();
        }
        state.PauseTiming();
        flushes += td::write_fault.syncs - before;
        ++merges;
        if (fs::file_size(to + "/PLAYERS.990") == fs::file_size(kept + "/PLAYERS.990"))
            state.SkipWithError("the merge added no players");
        state.ResumeTiming();
    }
    state.counters["flushes"] =
        benchmark::Counter(static_cast<double>(flushes) / static_cast<double>(merges ? merges : 1));
    td::set_console(nullptr);
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
