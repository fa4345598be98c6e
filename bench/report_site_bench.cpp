// teamdisk-util report on a full demo disk of 1,449 players: the CPU time of building every
// page in memory, and of the whole command's work with the pages written and put in place.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "report/report_site.h"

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
        td::reset_program_state();
        if (!td::report_blocker().empty()) std::abort();
    }
    ~ReportBench() {
        std::error_code ec;
        fs::current_path(dir_.parent_path(), ec);
        fs::remove_all(dir_, ec);
    }
    fs::path out() const { return dir_ / "site"; }

private:
    fs::path dir_;
};

ReportBench& bench() {
    static ReportBench b;
    return b;
}

void BuildReport(benchmark::State& state) {
    bench();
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

// As the command does it: the check, the pages, and OUT written anew (it replaces the
// report of the run before).
void WholeReport(benchmark::State& state) {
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
BENCHMARK(WholeReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
