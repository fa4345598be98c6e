// A draft settle (A, then R on the demo disk's draft screen: the roster saved under the
// journal, flushed to the device) beside one small durable SQLite transaction in WAL mode
// (synchronous=FULL, one 514-byte row updated) and beside one 4 KB write and flush, all on
// the same file system in the same run. Wall time, as flushes wait off the CPU.
//
// The directory is TEAMDISK_BENCH_DIR, or else the current one: it must be on the disk to
// be measured (not a tmpfs, where a flush costs nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "bench_disk.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace {

using td::bench::BenchDir;
using td::bench::make_demo;
using td::bench::run_keys;

void BM_DraftSettle(benchmark::State& state) {
    const BenchDir dir(td::bench::bench_root(), "teamdisk-settle");
    make_demo(dir.path());
    // As the program, which holds its disk, reads TEAMDISK's number once.
    const td::KeepDiskNumber number;
    td::ScriptedConsole console;
    td::set_console(&console);
    const td::Keystroke enter{13, 0x1C};
    run_keys(console, {enter, enter, enter}, [] { td::draft_players(); });
    const td::TeamRecord team = td::current_team();
    for (auto _ : state) {
        run_keys(console, {td::char_key('A'), td::char_key('R'), enter},
                 [] { td::draft_screen(); });
        state.PauseTiming();
        td::current_team() = team;
        td::save_team();
        td::load_roster();
        ::sync();  // the restore's write is not the next settle's to flush
        state.ResumeTiming();
    }
    td::set_console(nullptr);
}

// The settle's change alone, without the screen: the team record saved under the journal,
// as the settle saves it (one 514-byte record of TEAMS written in place, three flushes).
void BM_SettleChange(benchmark::State& state) {
    const BenchDir dir(td::bench::bench_root(), "teamdisk-settle");
    make_demo(dir.path());
    const td::KeepDiskNumber number;
    td::load_team(1);
    unsigned char fill = 0;
    for (auto _ : state) {
        td::current_team().bytes[300] = ++fill;
        td::Journal journal("draft settle");
        journal.keeps("TEAMS");
        journal.begin();
        td::save_team();
        journal.commit();
    }
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void BM_SqliteWalTransaction(benchmark::State& state) {
    const BenchDir dir(td::bench::bench_root(), "teamdisk-settle");
    sqlite3* db = nullptr;
    check(sqlite3_open((dir.path() + "/teams.db").c_str(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                       "CREATE TABLE teams(tslot INTEGER PRIMARY KEY, record BLOB);",
                       nullptr, nullptr, nullptr),
          db);
    std::vector<unsigned char> record(514, 7);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO teams VALUES(?, ?)", -1, &insert, nullptr), db);
    for (int t = 1; t <= 150; ++t) {
        sqlite3_bind_int(insert, 1, t);
        sqlite3_bind_blob(insert, 2, record.data(), static_cast<int>(record.size()), nullptr);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* update = nullptr;
    check(sqlite3_prepare_v2(db, "UPDATE teams SET record = ? WHERE tslot = 17", -1, &update,
                             nullptr),
          db);
    unsigned char fill = 0;
    for (auto _ : state) {
        record.assign(record.size(), ++fill);
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_bind_blob(update, 1, record.data(), static_cast<int>(record.size()), nullptr);
        check(sqlite3_step(update), db);
        sqlite3_reset(update);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// The machine's own floor: one 4 KB write in place and its flush.
void BM_WriteAndFlush4K(benchmark::State& state) {
    const BenchDir dir(td::bench::bench_root(), "teamdisk-settle");
    const int fd = ::open((dir.path() + "/floor").c_str(), O_RDWR | O_CREAT, 0644);
    std::vector<char> block(4096, 1);
    if (fd < 0 || ::pwrite(fd, block.data(), block.size(), 0) != 4096 || fsync(fd) != 0)
        std::abort();
    for (auto _ : state) {
        ++block[0];
        if (::pwrite(fd, block.data(), block.size(), 0) != 4096 || fdatasync(fd) != 0) std::abort();
    }
    ::close(fd);
}

}  // namespace

// Interleaved so that each figure is measured beside the others, in the same minute.
BENCHMARK(BM_DraftSettle)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SettleChange)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SqliteWalTransaction)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_WriteAndFlush4K)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK_MAIN();
