// Bringing a whole pool in and a whole disk out and back: the import of 1,449 players in
// the --full columns onto a blank disk (checking every row, then every write and the index
// rebuild), and the dump and the load of a demo disk with a full pool. Goal: each under
// 100 ms of CPU.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "interchange/disk_dump.h"
#include "interchange/disk_export.h"
#include "interchange/disk_import.h"

namespace {

namespace fs = std::filesystem;

// A directory of the run's own, gone when the run ends.
const fs::path& work_dir() {
    static const fs::path dir = [] {
        char pattern[] = "/tmp/teamdisk-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(work_dir(), ec);
        });
        return fs::path(made);
    }();
    return dir;
}

void blank_disk(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::string error;
    if (!td::create_blank_disk(dir.string(), 1001, error)) std::abort();
}

// The demo disk with a full pool, made once; its --full CSV and its document.
struct FullDisk {
    fs::path dir;
    std::string csv, document;
};
const FullDisk& full_disk() {
    static const FullDisk disk = [] {
        FullDisk d{work_dir() / "full", "", ""};
        blank_disk(d.dir);
        fs::current_path(d.dir);
        td::fill_demo_disk({1, td::demo_most_players});
        d.csv = td::to_csv(td::export_players_full());
        d.document = td::dump_disk();
        return d;
    }();
    return disk;
}

void BM_ImportFullPool(benchmark::State& state) {
    const FullDisk& full = full_disk();
    const fs::path dir = work_dir() / "import";
    for (auto _ : state) {
        state.PauseTiming();
        blank_disk(dir);
        fs::current_path(dir);
        state.ResumeTiming();
        std::vector<td::ImportProblem> problems;
        const td::ImportPlan plan =
            td::plan_import(td::read_csv_rows(full.csv, problems), problems);
        if (!problems.empty() || plan.added.size() != td::demo_most_players) std::abort();
        td::apply_import(plan);
    }
}
BENCHMARK(BM_ImportFullPool)->Unit(benchmark::kMillisecond);

void BM_DumpFullDisk(benchmark::State& state) {
    const FullDisk& full = full_disk();
    fs::current_path(full.dir);
    for (auto _ : state) {
        const std::string document = td::dump_disk();
        if (document.size() != full.document.size()) std::abort();
        benchmark::DoNotOptimize(document.data());
    }
}
BENCHMARK(BM_DumpFullDisk)->Unit(benchmark::kMillisecond);

void BM_LoadFullDisk(benchmark::State& state) {
    const FullDisk& full = full_disk();
    const fs::path dir = work_dir() / "load";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        fs::current_path(dir);
        state.ResumeTiming();
        td::LoadedDisk disk;
        std::vector<std::string> problems;
        if (!td::parse_dump(full.document, disk, problems)) std::abort();
        td::write_loaded_disk(disk);
    }
}
BENCHMARK(BM_LoadFullDisk)->Unit(benchmark::kMillisecond);

// The load's reading and checking alone, without the making of the files.
void BM_ReadDocument(benchmark::State& state) {
    const FullDisk& full = full_disk();
    for (auto _ : state) {
        td::LoadedDisk disk;
        std::vector<std::string> problems;
        if (!td::parse_dump(full.document, disk, problems)) std::abort();
        benchmark::DoNotOptimize(disk.files.data());
    }
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
