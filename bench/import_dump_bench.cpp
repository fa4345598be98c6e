// Bringing a whole pool in and a whole disk out and back: the import of 1,449 players in
// the --full columns onto a blank disk (checking every row, then every write and the index
// rebuild), and the dump and the load of a demo disk with a full pool. Goal: each under
// 100 ms of CPU.
//
// The same three at 65,535 players (the most PLAYERS can be numbered by), each reading or
// writing its text through a file as the commands do, with the heap they hold at most
// counted by this program's own operator new: the `heap_per_player` counter is the peak of
// the bytes allocated while one runs, less what was allocated before it, over 65,535.
// Goal: under 3 KB a player. The speed beside sqlite3 is scripts/bench_interchange.sh.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/locators.h"
#include "disk/player_record.h"
#include "disk/stat_records.h"
#include "interchange/disk_dump.h"
#include "interchange/disk_export.h"
#include "interchange/disk_import.h"
#include "interchange/text_source.h"

// Every allocation of the program counted: what is held now, and the most held since the
// mark was last set.
namespace {
std::atomic<size_t> heap_now{0}, heap_peak{0};
void* counted(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const size_t now = heap_now += malloc_usable_size(p);
    size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void uncounted(void* p) {
    if (!p) return;
    heap_now -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace
void* operator new(size_t size) {
    return counted(size);
}
void* operator new[](size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    uncounted(p);
}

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

// ---- 65,535 players ---------------------------------------------------------------------

constexpr int most_players = 65535;
constexpr int copied_players = 1285;  // 51 copies of them make 65,535

// A demo disk whose pool is copied over and over to 65,535 players: each copy's statistics
// records copied with it, the rating columns shared (RPKCOL is numbered by 16 bits too,
// as merges share identical ones); its document and a --full CSV that changes every player
// in place, each on a file.
struct HugeDisk {
    fs::path dir, document, csv;
};
const HugeDisk& huge_disk() {
    static const HugeDisk disk = [] {
        HugeDisk d{work_dir() / "huge", work_dir() / "huge.json", work_dir() / "huge.csv"};
        blank_disk(d.dir);
        fs::current_path(d.dir);
        td::fill_demo_disk({1, copied_players});
        std::vector<uint8_t> players, locators;
        td::read_whole_file(td::disk_file_name("PLAYERS"), players);
        td::read_whole_file(td::disk_file_name("LOCATORS"), locators);
        std::array<std::vector<uint8_t>, td::stat_kinds> stats;
        std::array<int, td::stat_kinds> counts{};
        for (int k = 0; k < td::stat_kinds; ++k) {
            const auto& kind = td::stat_files[static_cast<size_t>(k)];
            td::read_whole_file(td::disk_file_name(kind.base), stats[static_cast<size_t>(k)]);
            counts[static_cast<size_t>(k)] =
                static_cast<int>(stats[static_cast<size_t>(k)].size()) / kind.record_size;
        }
        std::vector<uint8_t> all_players = players, all_locators = locators;
        auto all_stats = stats;
        for (int copy = 1; copy * copied_players < most_players; ++copy) {
            for (size_t at = 0; at < players.size(); at += td::player_record_size) {
                td::PlayerRecord r;
                std::copy_n(players.begin() + static_cast<long>(at), td::player_record_size,
                            r.bytes.begin());
                for (int k = 0; k < td::stat_kinds; ++k)
                    if (r.stat_ref(k) > 0)
                        r.set_stat_ref(k, r.stat_ref(k) + copy * counts[static_cast<size_t>(k)]);
                all_players.insert(all_players.end(), r.bytes.begin(), r.bytes.end());
            }
            all_locators.insert(all_locators.end(), locators.begin(), locators.end());
            for (int k = 0; k < td::stat_kinds; ++k)
                all_stats[static_cast<size_t>(k)].insert(all_stats[static_cast<size_t>(k)].end(),
                                                         stats[static_cast<size_t>(k)].begin(),
                                                         stats[static_cast<size_t>(k)].end());
        }
        if (all_players.size() != size_t{most_players} * td::player_record_size) std::abort();
        td::rewrite_disk_file("PLAYERS", all_players);
        td::rewrite_disk_file("LOCATORS", all_locators);
        for (int k = 0; k < td::stat_kinds; ++k)
            td::rewrite_disk_file(td::stat_files[static_cast<size_t>(k)].base,
                                  all_stats[static_cast<size_t>(k)]);
        td::rebuild_sort_indexes();
        std::ofstream(d.document, std::ios::binary) << td::dump_disk();
        td::ExportTable table = td::export_players_full();
        size_t injury = 0;
        while (table.columns[injury] != "injury") ++injury;
        for (auto& row : table.rows) row[injury] = row[injury].get<int>() == 1 ? 2 : 1;
        std::ofstream(d.csv, std::ios::binary) << td::to_csv(table);
        return d;
    }();
    return disk;
}

// Runs the work with the peak of the heap counted from here; the counter per player.
template <class F>
void count_heap(benchmark::State& state, F work) {
    const size_t before = heap_now.load();
    heap_peak = before;
    work();
    const size_t peak = heap_peak.load() - before;
    state.counters["heap_per_player"] = static_cast<double>(peak) / most_players;
}

void BM_Dump65535(benchmark::State& state) {
    const HugeDisk& huge = huge_disk();
    fs::current_path(huge.dir);
    for (auto _ : state)
        count_heap(state, [&] {
            std::FILE* out = std::fopen("/dev/null", "wb");
            td::dump_disk(
                [&](std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); });
            std::fclose(out);
        });
}
BENCHMARK(BM_Dump65535)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Load65535(benchmark::State& state) {
    const HugeDisk& huge = huge_disk();
    const fs::path dir = work_dir() / "huge-load";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(dir, ec);
        state.ResumeTiming();
        count_heap(state, [&] {
            std::FILE* in = std::fopen(huge.document.c_str(), "rb");
            td::TextSource text(in);
            td::LoadedDisk disk;
            std::vector<std::string> problems;
            if (!td::parse_dump(text, disk, problems)) std::abort();
            std::fclose(in);
            std::string error;
            if (td::load_disk_beside(dir.string(), disk, error) != 0) std::abort();
        });
    }
}
BENCHMARK(BM_Load65535)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Import65535(benchmark::State& state) {
    const HugeDisk& huge = huge_disk();
    const fs::path dir = work_dir() / "huge-import";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::copy(huge.dir, dir, ec);
        fs::current_path(dir);
        state.ResumeTiming();
        count_heap(state, [&] {
            std::FILE* in = std::fopen(huge.csv.c_str(), "rb");
            td::TextSource text(in);
            std::vector<td::ImportProblem> problems;
            td::ImportPlanner planner(problems);
            td::read_csv_rows(text, problems, [&](td::InputRow&& row) { planner.add(row); });
            std::fclose(in);
            const td::ImportPlan plan = planner.finish();
            if (!problems.empty() || plan.changed.size() != most_players) std::abort();
            td::apply_import(plan);
        });
    }
}
BENCHMARK(BM_Import65535)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
