// A whole merge through the headless console: a team of one demo disk onto another of
// 1,405 players, its writes flushed as the program flushes them. The wall time of the merge
// (the TO disk's files are put back between runs, outside the timing) and the number of
// flushes of files and directories it makes; beside each merge, in the same run and on the
// same file system, the floor of a durable change: three 4 KB writes each followed by its
// fsync (a journal, a data file, and the directory's fsync), so that the ratio of the
// medians says how far the merge is from it whatever the machine's flush latency.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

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

    // The floor's files, made beforehand: only their writes and flushes are timed.
    const int journal_fd = open((root + "/floor_journal").c_str(), O_RDWR | O_CREAT, 0644);
    const int data_fd = open((root + "/floor_data").c_str(), O_RDWR | O_CREAT, 0644);
    const int dir_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (journal_fd < 0 || data_fd < 0 || dir_fd < 0) std::abort();
    std::vector<char> page(4096, 'x');
    auto flush_floor = [&] {
        for (int fd : {journal_fd, data_fd}) {
            if (pwrite(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) ||
                fsync(fd) != 0)
                std::abort();
        }
        if (fsync(dir_fd) != 0) std::abort();
    };
    using Clock = std::chrono::steady_clock;
    auto ms_since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    auto cpu_ms = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };

    int64_t flushes = 0, merges = 0;
    std::vector<double> merge_ms, floor_ms, ratios, merge_cpu_ms;
    for (auto _ : state) {
        for (const auto& e : fs::directory_iterator(kept))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string(),
                          fs::copy_options::overwrite_existing);
        fs::current_path(from);
        td::reset_program_state();
        // As the program does: it holds the disk it started on.
        if (!td::hold_current_disk()) std::abort();
        console.push(keys);
        const int before = td::write_fault.syncs;
        const Clock::time_point floor_start = Clock::now();
        flush_floor();
        floor_ms.push_back(ms_since(floor_start));
        const Clock::time_point start = Clock::now();
        const double cpu_start = cpu_ms();
        try {
            td::merge_team();
        } catch (const td::ScriptEnd&) {
        } catch (const td::ProgramEnd&) {
            std::abort();
        }
        merge_ms.push_back(ms_since(start));
        merge_cpu_ms.push_back(cpu_ms() - cpu_start);
        ratios.push_back(merge_ms.back() / floor_ms.back());
        state.SetIterationTime(merge_ms.back() / 1000);
        flushes += td::write_fault.syncs - before;
        ++merges;
        if (fs::file_size(to + "/PLAYERS.990") == fs::file_size(kept + "/PLAYERS.990"))
            state.SkipWithError("the merge added no players");
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["flushes"] =
        benchmark::Counter(static_cast<double>(flushes) / static_cast<double>(merges ? merges : 1));
    state.counters["merge_ms"] = median(merge_ms);
    state.counters["merge_cpu_ms"] = median(merge_cpu_ms);
    state.counters["floor_ms"] = median(floor_ms);
    state.counters["x_floor"] = median(ratios);
    close(journal_fd);
    close(data_fd);
    close(dir_fd);
    td::set_console(nullptr);
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);
BENCHMARK_MAIN();
