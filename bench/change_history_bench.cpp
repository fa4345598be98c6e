// What the log of every change and the undo history cost, each beside the same work without
// them in the same run:
//
// - BM_SettleChange/0 and /1: a draft settle's change (one team record saved under the
//   journal, flushed), without and with the log entry and the undo record;
// - BM_Merge/0 and /1: a whole merge of a team onto a 1,405-player demo disk through the
//   headless console, without and with them; BM_UndoMerge: the undo of that merge;
// - BM_SettleTurns and BM_MergeTurns: the same, with and without the history taken in turns
//   within one benchmark, so that the machine's load falls on both alike (the medians of
//   each, the cost added in per cent, and for the merge the undo of each logged merge);
// - BM_SeasonHistory: a season of scripted changes on a 1,449-player demo disk (17 weeks,
//   every team of the demo league settling a roster change, saving its units and having its
//   standing edited each week, and a team renamed each week), reporting the sizes of LOG,
//   UNDO and the disk's own files at the end.
//
// The directory is TEAMDISK_BENCH_DIR, or else the current one: it must be on the disk to be
// measured (not a tmpfs, where a flush costs nothing). Wall time, as flushes wait off the CPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "bench_disk.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "disk/undo_history.h"
#include "merge/merge_transfer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace {

namespace fs = std::filesystem;

using td::bench::bench_root;
using td::bench::BenchDir;
using td::bench::make_demo;

// The history on for arg 1, off for arg 0.
struct History {
    explicit History(bool on) {
        if (on) td::install_change_history();
    }
    ~History() { td::set_pre_commit_hook({}); }
};

// The settle's change: the team record, one byte of it changed, saved under the journal.
void settle_change(unsigned char fill) {
    td::current_team().bytes[300] = fill;
    td::Journal journal("draft settle");
    journal.keeps("TEAMS").says("settled Aa Ants: added ADAMS B (player 837)");
    journal.begin();
    td::save_team();
    journal.commit();
}

void BM_SettleChange(benchmark::State& state) {
    BenchDir dir;
    make_demo(dir.path(), 1001, {1, 1405});
    const td::KeepDiskNumber number;
    const History history(state.range(0) != 0);
    td::load_team(1);
    unsigned char fill = 0;
    for (auto _ : state) {
        settle_change(++fill);
    }
}

std::vector<td::Keystroke> typed(const std::string& text) {
    std::vector<td::Keystroke> keys;
    for (char c : text) keys.push_back(td::char_key(static_cast<uint8_t>(c)));
    return keys;
}

struct MergeDisks {
    BenchDir dir{std::getenv("TEAMDISK_BENCH_DIR") ? bench_root() : "/tmp"};
    std::string from = dir.path() + "/from", to = dir.path() + "/to", kept = dir.path() + "/kept";
    std::vector<td::Keystroke> keys;
    MergeDisks() {
        make_demo(from, 1001, {7, 1405});
        make_demo(to, 1990, {8, 1405});
        fs::copy(to, kept);
        const td::Keystroke enter{13, 0x1C};
        keys = {enter};
        for (const td::Keystroke& k : typed(to)) keys.push_back(k);
        for (const td::Keystroke& k : {enter, td::char_key(' '), enter, enter, enter,
                                       td::char_key(' '), enter, enter, td::char_key('1')})
            keys.push_back(k);
    }
    void restore() const {
        for (const auto& e : fs::directory_iterator(to)) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(kept))
            fs::copy_file(e.path(), to + "/" + e.path().filename().string());
        ::sync();  // the copy's writes are not the merge's to flush
    }
    void merge(td::ScriptedConsole& console) const {
        fs::current_path(from);
        td::reset_program_state();
        if (!td::hold_current_disk()) std::abort();
        console.push(keys);
        try {
            td::merge_team();
        } catch (const td::ScriptEnd&) {
        } catch (const td::ProgramEnd&) {
            std::abort();
        }
    }
};

void BM_Merge(benchmark::State& state) {
    const MergeDisks disks;
    const History history(state.range(0) != 0);
    td::ScriptedConsole console;
    td::set_console(&console);
    for (auto _ : state) {
        state.PauseTiming();
        disks.restore();
        state.ResumeTiming();
        disks.merge(console);
        state.PauseTiming();
        if (fs::file_size(disks.to + "/PLAYERS.990") ==
            fs::file_size(disks.kept + "/PLAYERS.990")) {
            state.SkipWithError("the merge added no players");
            break;
        }
        state.ResumeTiming();
    }
    td::set_console(nullptr);
}

void BM_UndoMerge(benchmark::State& state) {
    const MergeDisks disks;
    const History history(true);
    td::ScriptedConsole console;
    td::set_console(&console);
    for (auto _ : state) {
        state.PauseTiming();
        disks.restore();
        disks.merge(console);
        td::disk_hold_state.held.release();
        fs::current_path(disks.to);
        td::reset_program_state();
        ::sync();
        state.ResumeTiming();
        const td::UndoOutcome undone = td::undo_last_change();
        state.PauseTiming();
        if (!undone.possible || fs::file_size(disks.to + "/PLAYERS.990") !=
                                    fs::file_size(disks.kept + "/PLAYERS.990")) {
            state.SkipWithError(
                ("the undo did not take the merge back: " + undone.refusal).c_str());
            break;
        }
        state.ResumeTiming();
    }
    td::set_console(nullptr);
}

// The same work with and without the history taken in turns, so that the load of this shared
// machine falls on both alike: the counters are the median of each and their ratio.
struct Turns {
    std::vector<double> plain, logged;
    template <typename F>
    void take(bool on, F work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        (on ? logged : plain).push_back(ms);
    }
    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    void report(benchmark::State& state) const {
        const double p = median(plain), l = median(logged);
        state.counters["plain_ms"] = p;
        state.counters["logged_ms"] = l;
        state.counters["added_pct"] = p > 0 ? 100.0 * (l - p) / p : 0;
    }
};

void BM_SettleTurns(benchmark::State& state) {
    BenchDir dir;
    make_demo(dir.path(), 1001, {1, 1405});
    const td::KeepDiskNumber number;
    td::load_team(1);
    unsigned char fill = 0;
    Turns turns;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const History history(on);
        turns.take(on, [&] { settle_change(++fill); });
    }
    turns.report(state);
}

void BM_MergeTurns(benchmark::State& state) {
    const MergeDisks disks;
    td::ScriptedConsole console;
    td::set_console(&console);
    Turns turns, undo;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        disks.restore();
        const History history(on);
        turns.take(on, [&] { disks.merge(console); });
        if (on) {
            // The undo of the merge just made, beside the merge.
            td::disk_hold_state.held.release();
            fs::current_path(disks.to);
            td::reset_program_state();
            ::sync();
            undo.take(true, [] { td::undo_last_change(); });
            if (fs::file_size(disks.to + "/PLAYERS.990") !=
                fs::file_size(disks.kept + "/PLAYERS.990")) {
                state.SkipWithError("the undo did not take the merge back");
                break;
            }
        }
    }
    turns.report(state);
    state.counters["undo_ms"] = Turns::median(undo.logged);
    state.counters["undo_x_merge"] = Turns::median(undo.logged) / Turns::median(turns.logged);
    td::set_console(nullptr);
}

int64_t bytes_of(const std::string& dir, bool own) {
    int64_t total = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const bool is_own = name.rfind("LOG.", 0) == 0 || name.rfind("UNDO.", 0) == 0 ||
                            name == td::journal_file_name;
        if (is_own == own) total += static_cast<int64_t>(e.file_size());
    }
    return total;
}

void BM_SeasonHistory(benchmark::State& state) {
    BenchDir dir;
    make_demo(dir.path(), 1001, {3, 1449});
    const td::KeepDiskNumber number;
    const History history(true);
    const int64_t disk = bytes_of(dir.path(), false);
    int64_t changes = 0;
    for (auto _ : state) {
        td::load_league_table();
        const std::vector<td::PlaceOfTeam> places = td::existing_places();
        for (int week = 1; week <= 17; ++week) {
            for (const td::PlaceOfTeam& p : places) {
                const int tslot = p.standing.tslot();
                // A roster change: the last player swapped for a free agent and back.
                td::load_team(tslot);
                td::TeamRecord& team = td::current_team();
                const int count = team.roster_count();
                if (count > 0) {
                    const int pindex = team.roster_player(count);
                    team.set_roster_player(count, week % 2 ? pindex + 1 : pindex - 1);
                }
                {
                    td::Journal journal("draft settle");
                    journal.keeps("TEAMS").says(
                        "settled a roster: added ADAMS B (player 837); "
                        "removed (player 838)");
                    journal.begin();
                    td::save_team();
                    journal.commit();
                }
                {
                    *team.unit_slot(11, 13) = static_cast<uint8_t>(week % 44 + 1);
                    td::Journal journal("unit save");
                    journal.keeps("TEAMS").says("saved the units of Riverton Otters");
                    journal.begin();
                    td::save_team();
                    journal.commit();
                }
                {
                    td::TeamPlace place = p.standing;
                    place.set_won(week / 2);
                    place.set_lost(week - week / 2);
                    td::Journal journal("standings edit");
                    journal.keeps("LEAGUE").says(
                        "set Riverton Otters (tslot 12) to 8 won, 9 lost, 0 tied");
                    journal.begin();
                    td::save_league_table();
                    journal.commit();
                }
                changes += 3;
            }
        }
    }
    const int64_t own = bytes_of(dir.path(), true);
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["log_bytes"] = static_cast<double>(
        fs::file_size(dir.path() + "/" + td::disk_file_name(td::log_file_base)));
    state.counters["undo_bytes"] = static_cast<double>(
        fs::file_size(dir.path() + "/" + td::disk_file_name(td::undo_file_base)));
    state.counters["history_bytes"] = static_cast<double>(own);
    state.counters["disk_bytes"] = static_cast<double>(disk);
    std::vector<uint8_t> undo;
    td::read_whole_file(td::disk_file_name(td::undo_file_base), undo);
    state.counters["undoable"] = static_cast<double>(td::parse_undo_stack(undo).records.size());
}

}  // namespace

BENCHMARK(BM_SettleChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Merge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_UndoMerge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SettleTurns)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeTurns)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeasonHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
