// Building the twenty index lists of a merged disk: build_index_list against the plain
// exchange sort it stands in for, on the same pools in the same run. Both must give the
// same lists and pass counts; the run stops at once if they do not. At the end a summary
// gives both times and how many times faster build_index_list is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "disk/index_rebuild.h"
#include "support/exchange_sort_reference.h"

namespace {

using td::BuiltList;
using td::SortKey;
using Lists = std::vector<BuiltList>;

const std::vector<SortKey>& pool_keys(int players) {
    static std::map<int, std::vector<SortKey>> pools;
    auto [at, made] = pools.try_emplace(players);
    if (made)
        at->second = td::test::keys_of(
            td::test::synthetic_pool(players, 20240u + static_cast<uint32_t>(players)));
    return at->second;
}

Lists exchange_sort_all(const std::vector<SortKey>& keys) {
    Lists lists;
    for (int n = 0; n < td::rebuild_list_count; ++n)
        lists.push_back(td::test::exchange_sort_list(keys, n));
    return lists;
}

// As the rebuild does it: the pool made once, then the twenty lists.
Lists build_all(const std::vector<SortKey>& keys) {
    const td::IndexPool pool = td::index_pool(keys);
    Lists lists;
    for (int n = 0; n < td::rebuild_list_count; ++n) lists.push_back(td::build_index_list(pool, n));
    return lists;
}

// The exchange sort's lists of each pool, made once: it is slow.
std::map<int, Lists>& exchange_results() {
    static std::map<int, Lists> results;
    return results;
}
const Lists& exchange_lists(int players) {
    auto [at, made] = exchange_results().try_emplace(players);
    if (made) at->second = exchange_sort_all(pool_keys(players));
    return at->second;
}

// A time for a wrong result means nothing: stop the whole run.
void require_same(int players, const Lists& fast, const Lists& exchange) {
    for (int n = 0; n < td::rebuild_list_count; ++n) {
        const BuiltList& f = fast[static_cast<size_t>(n)];
        const BuiltList& e = exchange[static_cast<size_t>(n)];
        if (f.entries == e.entries && f.passes == e.passes) continue;
        std::fprintf(stderr,
                     "index_rebuild_bench: %s of %d players differs: build_index_list gives %zu "
                     "entries in %d passes, the exchange sort %zu entries in %d passes\n",
                     td::rebuild_lists[static_cast<size_t>(n)].base, players, f.entries.size(),
                     f.passes, e.entries.size(), e.passes);
        std::abort();
    }
}

void ExchangeSort(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const std::vector<SortKey>& keys = pool_keys(players);
    Lists lists;
    for (auto _ : state) {
        lists = exchange_sort_all(keys);
        benchmark::DoNotOptimize(lists.data());
    }
    require_same(players, build_all(keys), lists);
    exchange_results().try_emplace(players, std::move(lists));
    state.counters["alp_passes"] = exchange_lists(players)[0].passes;
}

void BuildIndexList(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const std::vector<SortKey>& keys = pool_keys(players);
    Lists lists;
    for (auto _ : state) {
        lists = build_all(keys);
        benchmark::DoNotOptimize(lists.data());
    }
    require_same(players, lists, exchange_lists(players));
    state.counters["alp_passes"] = lists[0].passes;
    state.SetComplexityN(players);
}

constexpr int pool_sizes[] = {100, 1449, 15000};

BENCHMARK(ExchangeSort)
    ->Arg(pool_sizes[0])
    ->Arg(pool_sizes[1])
    ->Arg(pool_sizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BuildIndexList)
    ->Arg(pool_sizes[0])
    ->Arg(pool_sizes[1])
    ->Arg(pool_sizes[2])
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The console report, and the time of each run kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved report stays plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double ms =
                run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& [sum, count] = times_[{run.run_name.function_name, run.run_name.args}];
            sum += ms;
            ++count;
        }
    }
    // Mean real time in milliseconds, or a negative number when the run was not made.
    double time(const std::string& name, int players) const {
        const auto at = times_.find({name, std::to_string(players)});
        return at == times_.end() ? -1 : at->second.first / at->second.second;
    }

private:
    std::map<std::pair<std::string, std::string>, std::pair<double, int>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nall 20 index lists, real time per rebuild:\n");
    std::printf("%8s %16s %18s %10s\n", "players", "exchange sort", "build_index_list", "faster");
    for (int players : pool_sizes) {
        const double slow = reporter.time("ExchangeSort", players);
        const double fast = reporter.time("BuildIndexList", players);
        if (slow < 0 || fast < 0) continue;
        std::printf("%8d %13.3f ms %15.3f ms %9.0fx\n", players, slow, fast, slow / fast);
    }
    return 0;
}
