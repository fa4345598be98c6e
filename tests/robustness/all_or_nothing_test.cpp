// Every change of several files is all or nothing: killed at any write, flush or rename (in
// a child process), or failing or cut short at any of them, and then recovered, the disk
// is byte for byte the disk before the change or the disk after it. Recovery itself killed
// at each of its steps and run again ends the same.
//
// The sweep over every write point of each change, with recovery killed at each of its own
// steps after each of them, is the default. On a full disk every fourth point is taken
// (all of them with TEAMDISK_LONG_CRASH_TEST=1).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/own_files.h"
#include "disk/undo_history.h"
#include "draft/draft_screen.h"
#include "dupe/duplicate_league.h"
#include "dupe/duplicate_team.h"
#include "interchange/disk_export.h"
#include "interchange/disk_import.h"
#include "league/league_editor.h"
#include "merge/merge_transfer.h"
#include "platform/dos.h"
#include "platform/seeded_random.h"
#include "season/season_changes.h"
#include "season/season_screen.h"
#include "support/directory_bytes.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/kill_points.h"
#include "support/player_builder.h"
#include "support/session.h"
#include "units/unit_editor.h"
#include "upkeep/disk_repair.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

Disk disk_bytes(const Session& s) {
    return directory_bytes(s.dir());
}

// Kills and failed writes need no flushes to the device: they are counted, not made.
struct FaultGuard {
    explicit FaultGuard(WriteFault fault) {
        write_fault = fault;
        write_fault.flush = false;
    }
    ~FaultGuard() { write_fault = {.flush = false}; }
};

// League 1 of five teams (tslot 3 free between them) in two conferences, league 2 of one.
void league_disk(Session& s) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").conference(1, 2, "West");
    b.division(1, 1, 1, "North").division(1, 1, 2, "South").division(1, 2, 1, "Coast");
    b.team(1, 1, 1, "Aa", "Ants", 3, 1, 0, 1990, 1);
    b.team(1, 1, 1, "Bb", "Bees", 2, 2, 0, 1990, 2);
    b.team(1, 1, 1, "Cc", "Cats", 1, 3, 0, 1990, 4);
    b.team(1, 1, 2, "Dd", "Dogs", 0, 0, 0, 1990, 5);
    b.team(1, 2, 1, "Ee", "Eels", 4, 0, 0, 1990, 6);
    b.league(2, "Beta").conference(2, 1, "Only").division(2, 1, 1, "Lone");
    b.team(2, 1, 1, "Ff", "Foxes", 0, 0, 0, 1990, 7);
    b.write(s);
}

// The league disk with a week of two games on league 1's schedule.
void season_disk(Session& s) {
    league_disk(s);
    const SeasonOutcome out = schedule_league(
        {.league = 0, .from_name = "s.csv", .from_text = "week,home,away\n1,1,2\n1,4,5\n"});
    EXPECT_TRUE(out.done) << out.error;
    // As the other disks start: without the journal the schedule's change left, so that
    // the disk before is the one recovery (which removes the journal) gives back, and
    // without its history, so that undo stops at the change under test.
    fs::remove(fs::path(s.dir()) / journal_file_name);
    fs::remove(fs::path(s.dir()) / disk_file_name(log_file_base, s.disk_number()));
    fs::remove(fs::path(s.dir()) / disk_file_name(undo_file_base, s.disk_number()));
}

void draft_disk(Session& s) {
    DraftDisk disk(s, {2, 4, 5});
}

// The sort indexes of the disk in the directory as the rebuild makes them, so that the
// disk before a change is one recovery can give back byte for byte.
void index_disk(const std::string& dir) {
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    rebuild_sort_indexes();
    fs::current_path(back);
}

// The merge's two disks: FROM in the session's directory (a team of three of five players,
// with statistics), TO in target/ (three players, one team).
void make_merge_disk(const std::string& dir, int number, int players,
                     const std::vector<int>& roster, int seed) {
    std::string error;
    fs::create_directories(dir);
    ASSERT_TRUE(create_blank_disk(dir, number, error)) << error;
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    const int tslot = b.team(1, 1, 1, "City" + std::to_string(seed), "Nick", 2, 1, 0);
    const size_t record = team_record_at(tslot);
    b.teams_bytes[record + 33] = static_cast<uint8_t>(roster.size());
    for (size_t k = 0; k < roster.size(); ++k)
        b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(roster[k]);
    std::vector<uint8_t> player_file, locators, rpkcol;
    for (int p = 1; p <= players; ++p) {
        TestPlayer tp{.last = "P" + std::to_string(p + seed), .first = "X"};
        tp.positions = {{1 + p % 15, 1 + p % 9}};
        tp.rpkcol = {3 * p - 2, 3 * p - 1, 3 * p};
        tp.locators = {p % 7, 1, 2};
        std::vector<uint8_t> bytes = player_bytes(tp);
        bytes[62] = static_cast<uint8_t>(p % 2);  // a rushing record for every other one
        player_file.insert(player_file.end(), bytes.begin(), bytes.end());
        for (int c : tp.locators) locators.push_back(static_cast<uint8_t>(c));
        locators.push_back(0);
        for (int j = 0; j < 3 * 36; ++j) rpkcol.push_back(static_cast<uint8_t>(seed + p + j));
    }
    auto write = [&](const char* base, const std::vector<uint8_t>& bytes) {
        File f = dos::open_or_create(disk_file_name(base, number));
        f.truncate(0);
        f.write(bytes.data(), bytes.size());
    };
    write("LEAGUE", b.league_bytes);
    write("TEAMS", b.teams_bytes);
    write("TSLOTS", b.tslot_bytes);
    write("PLAYERS", player_file);
    write("LOCATORS", locators);
    write("RPKCOL", rpkcol);
    write("ST_RUSH", std::vector<uint8_t>(10, static_cast<uint8_t>(seed)));
    fs::current_path(back);
    index_disk(dir);
}

std::string target_dir(const Session& s) {
    return s.dir() + "/target";
}

void merge_disks(Session& s) {
    make_merge_disk(s.dir(), s.disk_number(), 5, {4, 2, 5}, 10);
    make_merge_disk(target_dir(s), 1990, 3, {1, 2, 3}, 40);
}

// A disk with a tslot in use that no place names and a stale sort index.
void repair_disk_fixture(Session& s) {
    draft_disk(s);
    index_disk(s.dir());
    std::vector<uint8_t> tslots = s.file("TSLOTS");
    tslots[9] = 1;
    s.write_file("TSLOTS", tslots);
    // The alphabetical index in pindex order, which is not the pool's name order: of its
    // right length, so that the rebuild fits in its blocks on a full disk.
    std::vector<uint8_t> alphabetical;
    for (int p = 1; p <= 30; ++p)
        alphabetical.insert(alphabetical.end(), {static_cast<uint8_t>(p), 0});
    s.write_file("SRT_ALP", alphabetical);
}

struct Operation {
    const char* name;
    void (*prepare)(Session&);
    std::function<void()> run;
    std::function<std::vector<Keystroke>(const Session&)> keys;
    bool on_target = false;  // the change is made on the merge's TO disk
};

std::vector<Keystroke> keys_of(std::initializer_list<KeyItem> items) {
    return key_script(items);
}

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"league copy", league_disk, [] { duplicate_league(); },
         [](const Session&) {
             return keys_of({Enter, "3", Enter});
         }},
        {"team copy", league_disk, [] { duplicate_team(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, Enter, Enter, Enter, "2", Enter});
         }},
        {"team create", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "4", "C", Enter, Enter});
         }},
        {"team drop", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "2", "D", "y", Enter});
         }},
        {"division drop", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, "D", "y", Esc, Esc, Esc});
         }},
        {"conference drop", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, "D", "y", Esc, Esc});
         }},
        {"league drop", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({"D", "y", Esc});
         }},
        {"season week", season_disk, [] { season_screen(); },
         [](const Session&) {
             return keys_of({Enter, Enter, "7\t3\t10\t10", Enter, "y", Esc, Esc, Esc});
         }},
        {"draft settle", draft_disk, [] { draft_players(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "a", Up, "A", Esc});
         }},
        {"unit save", draft_disk, [] { unit_editor(); },
         [](const Session&) {
             std::vector<Keystroke> keys = pick_first_team();
             const std::vector<Keystroke> more = keys_of({"a", "F", "U"});
             keys.insert(keys.end(), more.begin(), more.end());
             return keys;
         }},
        {"merge", merge_disks, [] { merge_team(); },
         [](const Session& s) {
             const std::string to = target_dir(s);
             return keys_of(
                 {Enter, to.c_str(), Enter, " ", Enter, Enter, Enter, " ", Enter, Enter, "1"});
         },
         true},
        {"repair", repair_disk_fixture, [] { repair_disk(); },
         [](const Session&) { return std::vector<Keystroke>{}; }},
    };
    return all;
}

// The operation of the name; the table grows, so its places are not to be counted on.
const Operation& operation_named(const std::string& name) {
    for (const Operation& op : operations())
        if (op.name == name) return op;
    ADD_FAILURE() << "no operation " << name;
    return operations().front();
}

// Recovery on the disk the change was made on, as the next start would run it.
RecoveryResult recover(const Session& s, const Operation& op) {
    const fs::path back = fs::current_path();
    fs::current_path(op.on_target ? target_dir(s) : s.dir());
    const RecoveryResult result = recover_interrupted_change();
    remove_unfinished_rewrites();  // as the start does after a program that keeps no journal
    fs::current_path(back);
    return result;
}

struct CleanRun {
    Disk before, after;
    int points = 0;
};

CleanRun clean_run(const Operation& op) {
    Session s;
    op.prepare(s);
    CleanRun run;
    run.before = disk_bytes(s);
    {
        const FaultGuard counting({WriteFault::crash, 0, 0});
        push(s, op.keys(s));
        const RunResult r = s.run(op.run);
        EXPECT_NE(r.outcome, Outcome::program_ended) << op.name << "\n" << s.screen_dump();
        EXPECT_EQ(s.keys_left(), 0u) << op.name;
        run.points = write_fault.count;
    }
    run.after = disk_bytes(s);
    EXPECT_NE(run.after, run.before) << op.name << " changed nothing";
    return run;
}

// The fixtures too are made without flushes to the device, for the same reason.
class AllOrNothing : public ::testing::Test {
protected:
    void SetUp() override { write_fault.flush = false; }
    void TearDown() override { write_fault = {}; }
};

bool long_run() {
    const char* v = std::getenv("TEAMDISK_LONG_CRASH_TEST");
    return v && *v && std::string(v) != "0";
}

TEST_F(AllOrNothing, ACrashAtAnyWriteFlushOrRenameIsUndoneByRecoveryEvenWhenRecoveryIsKilled) {
    for (const Operation& op : operations()) {
        const CleanRun clean = clean_run(op);
        ASSERT_GT(clean.points, 0) << op.name;
        int undone = 0;
        for (int k = 1; k <= clean.points; ++k) {
            const std::string at = std::string(op.name) + ", killed at point " + std::to_string(k) +
                                   " of " + std::to_string(clean.points);
            Session s;
            op.prepare(s);
            push(s, op.keys(s));
            ASSERT_TRUE(killed_at(k, [&] { s.run(op.run); })) << at;
            // The disk the kill left, recovered by a recovery that is itself killed at its
            // first, second, ... step until it runs through.
            for (int r = 1; killed_at(r, [&] { recover(s, op); }); ++r) {
            }
            const RecoveryResult result = recover(s, op);
            ASSERT_NE(result.outcome, Recovery::failed) << at << ": " << result.message;
            const Disk left = disk_bytes(s);
            if (left == clean.before) {
                ++undone;
                continue;
            }
            EXPECT_EQ(differences(left, clean.after), "")
                << at << "; from the disk before: " << differences(left, clean.before);
        }
        EXPECT_GT(undone, 0) << op.name;
    }
}

TEST_F(AllOrNothing, AFailedOrShortWriteFlushOrRenameLeavesTheDiskAsItWas) {
    for (const Operation& op : operations()) {
        const CleanRun clean = clean_run(op);
        for (const WriteFault::Kind kind : {WriteFault::fail, WriteFault::short_write}) {
            for (int k = 1; k <= clean.points; ++k) {
                const std::string at = std::string(op.name) +
                                       (kind == WriteFault::fail ? ", failed" : ", short") +
                                       " at point " + std::to_string(k);
                Session s;
                op.prepare(s);
                push(s, op.keys(s));
                RunResult r;
                {
                    const FaultGuard fault({kind, k, 0});
                    r = s.run(op.run);
                }
                // A failure ends the program, the change undone on the way out; nothing is
                // left for the next start to undo.
                EXPECT_EQ(recover(s, op).outcome, Recovery::nothing) << at;
                const Disk left = disk_bytes(s);
                if (left == clean.before) {
                    EXPECT_EQ(r.outcome, Outcome::program_ended) << at;
                    continue;
                }
                // Repair without room for its journal goes on without one.
                EXPECT_EQ(differences(without_journal(left), without_journal(clean.after)), "")
                    << at << "; from the disk before: " << differences(left, clean.before);
            }
        }
    }
}

// Any one file that the change writes, write-protected alone, refuses the change by name
// before anything is written: no tslot taken, no record appended. A screen that knows its
// files refuses in a message box before the change is typed and goes on; the others end in
// the fatal-error window. Repair alone goes on with the mends it can make.
TEST_F(AllOrNothing, AnyOneWriteProtectedFileRefusesTheChangeBeforeItsFirstWrite) {
    for (const Operation& op : operations()) {
        const CleanRun clean = clean_run(op);
        for (const auto& [name, bytes] : clean.after) {
            const auto was = clean.before.find(name);
            if (was == clean.before.end() || was->second == bytes) continue;
            const std::string at = std::string(op.name) + ", " + name + " write-protected";
            Session s;
            op.prepare(s);
            const std::string path = s.dir() + "/" + name;
            chmod(path.c_str(), 0444);
            push(s, op.keys(s));
            const RunResult r = s.run(op.run);
            chmod(path.c_str(), 0644);
            if (std::string(op.name) == "repair") {
                // Repair makes the mends that need no such file, each whole, and lists the
                // one that does for a person.
                EXPECT_EQ(r.outcome, Outcome::returned) << at;
                const Disk left = disk_bytes(s);
                EXPECT_EQ(left.at(name), was->second) << at;
                for (const auto& [file, now] : left)
                    EXPECT_TRUE(now == clean.before.at(file) || now == clean.after.at(file))
                        << at << ": " << file;
                continue;
            }
            EXPECT_EQ(differences(disk_bytes(s), clean.before), "") << at;
            const std::string refusal = fs::path(name).filename().string() + " is write-protected";
            if (r.outcome == Outcome::program_ended) {
                EXPECT_EQ(r.status, 1) << at;
                EXPECT_NE(s.find(refusal).first, 0) << at << "\n" << s.screen_dump();
                continue;
            }
            // The message box took a key of the script and the screen went on: the script cut
            // short just before that key leaves the box up.
            bool shown = false;
            for (size_t n = op.keys(s).size(); n-- > 0 && !shown;) {
                Session again;
                op.prepare(again);
                std::vector<Keystroke> keys = op.keys(again);
                keys.resize(n);
                push(again, keys);
                const std::string again_path = again.dir() + "/" + name;
                chmod(again_path.c_str(), 0444);
                const RunResult cut = again.run(op.run);
                chmod(again_path.c_str(), 0644);
                shown = cut.outcome == Outcome::script_ended && again.find(refusal).first != 0;
            }
            EXPECT_TRUE(shown) << at;
        }
    }
}

// A small file system mounted over the directory of a disk, the disk's files copied into
// it; none where the test may not mount one (it is not run as root).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& dir) : dir_(dir) {
        Disk files;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] =
                std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=2m") != 0) return;
        mounted_ = true;
        for (const auto& [name, bytes] : files) {
            std::ofstream out(dir + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        if (fs::current_path() == fs::path(dir)) fs::current_path(dir);  // into the mount
    }
    ~SmallFileSystem() {
        if (!mounted_) return;
        const bool inside = fs::current_path() == fs::path(dir_);
        if (inside) fs::current_path("/");
        umount2(dir_.c_str(), MNT_DETACH);
        if (inside) fs::current_path(dir_);
    }
    bool mounted() const { return mounted_; }
    // Fills every byte that is left with a file of its own.
    void fill() const {
        File filler = dos::open_or_create(filler_name);
        std::vector<uint8_t> block(4096, 0xEE);
        for (size_t size = block.size(); size > 0; size /= 2)
            while (::write(filler.fd(), block.data(), size) == static_cast<ssize_t>(size)) {
            }
    }
    static constexpr const char* filler_name = "FILL.BIN";

private:
    std::string dir_;
    bool mounted_ = false;
};

// The disk without the filler.
Disk without_filler(Disk disk, const Operation& op) {
    disk.erase(std::string(op.on_target ? "target/" : "") + SmallFileSystem::filler_name);
    return disk;
}

std::string change_dir(const Session& s, const Operation& op) {
    return op.on_target ? target_dir(s) : s.dir();
}

// On a full disk every change is refused before it writes anything, the journal being
// its first write; repair alone works there, with no journal and its rewrites in place.
TEST_F(AllOrNothing, AFullDiskRefusesEveryChangeButRepairBeforeAnythingIsWritten) {
    for (const Operation& op : operations()) {
        const CleanRun clean = clean_run(op);
        Session s;
        op.prepare(s);
        const SmallFileSystem small(change_dir(s, op));
        if (!small.mounted()) GTEST_SKIP() << "no file system can be mounted here";
        const Disk before = disk_bytes(s);
        {
            const fs::path back = fs::current_path();
            fs::current_path(change_dir(s, op));
            small.fill();
            fs::current_path(back);
        }
        push(s, op.keys(s));
        const RunResult r = s.run(op.run);
        const Disk left = without_filler(disk_bytes(s), op);
        if (std::string(op.name) == "repair") {
            // Without room for a journal, none is made; the mends are those of the disk
            // with room.
            EXPECT_NE(r.outcome, Outcome::program_ended) << s.screen_dump();
            EXPECT_EQ(differences(left, without_journal(clean.after)), "") << op.name;
            continue;
        }
        EXPECT_EQ(r.outcome, Outcome::program_ended) << op.name;
        EXPECT_NE(s.find("could not write TEAMDISK.JNL").first, 0) << op.name << s.screen_dump();
        EXPECT_EQ(differences(left, without_filler(before, op)), "") << op.name;
    }
}

// Recovery needs no free space: a change killed at any of its points on a disk that is then
// filled to the last byte is undone all the same.
TEST_F(AllOrNothing, RecoveryUndoesAChangeOnAFullDisk) {
    for (const Operation& op : operations()) {
        const std::string name = op.name;
        if (name != "merge" && name != "league copy" && name != "draft settle") continue;
        const CleanRun clean = clean_run(op);
        for (int k = 3; k < clean.points; k += long_run() ? 1 : 4) {
            const std::string at = name + ", killed at point " + std::to_string(k);
            Session s;
            op.prepare(s);
            const SmallFileSystem small(change_dir(s, op));
            if (!small.mounted()) GTEST_SKIP() << "no file system can be mounted here";
            push(s, op.keys(s));
            ASSERT_TRUE(killed_at(k, [&] { s.run(op.run); })) << at;
            {
                const fs::path back = fs::current_path();
                fs::current_path(change_dir(s, op));
                small.fill();
                fs::current_path(back);
            }
            const RecoveryResult result = recover(s, op);
            EXPECT_NE(result.outcome, Recovery::failed) << at << ": " << result.message;
            const Disk left = without_filler(disk_bytes(s), op);
            EXPECT_TRUE(left == clean.before || left == clean.after)
                << at << ": " << differences(left, clean.before);
        }
    }
}

namespace td::test {
namespace {

// A power cut: what reached the device is what was flushed, and of what was written after
// a file's last flush each write may be there or not, on its own. The names made, removed
// and renamed reach it in order, at least up to the last flush of anything.
//
// The change is run once with every write, cut, flush and name change recorded through the
// file layer; then, for every prefix of that record, the disks a power cut there can leave
// are built (everything after the last flushes lost, everything kept, and a sample of
// mixes), recovery is run on each as the next start would, and each must be byte for byte
// the disk before the change or the disk after it.
struct Recorded {
    FileEvent::Kind kind;
    std::string path, to;  // below the session's directory
    int64_t offset = 0;
    std::vector<uint8_t> bytes;
};
std::vector<Recorded>* recording = nullptr;
std::string recording_root;

std::string below_root(const std::string& name) {
    const std::string full = dos::current_directory() + "/" + name;
    return full.compare(0, recording_root.size() + 1, recording_root + "/") == 0
               ? full.substr(recording_root.size() + 1)
               : full;
}

void record(const FileEvent& e) {
    Recorded r{e.kind, below_root(e.name), e.to.empty() ? "" : below_root(e.to), e.offset, {}};
    if (e.kind == FileEvent::sync_directory) r.path = below_root(".");
    if (e.bytes) r.bytes.assign(e.bytes, e.bytes + e.count);
    recording->push_back(std::move(r));
}

bool is_metadata(FileEvent::Kind k) {
    return k == FileEvent::create || k == FileEvent::remove || k == FileEvent::rename;
}
bool is_data(FileEvent::Kind k) {
    return k == FileEvent::write || k == FileEvent::truncate;
}

// The disk a power cut after the first `prefix` events leaves: `keep` says, for each data
// event after its file's last flush, whether it reached the device; `names` is how many of
// the name changes did (at least those before the last flush).
Disk cut_disk(const Disk& before, const std::vector<Recorded>& events, size_t prefix,
              const std::vector<bool>& keep, size_t names) {
    // Files as inodes: the names point at them.
    std::vector<std::vector<uint8_t>> inodes;
    std::map<std::string, size_t> now;  // every name change applied, to tell each event's file
    for (const auto& [path, bytes] : before) {
        now[path] = inodes.size();
        inodes.push_back(bytes);
    }
    std::vector<std::vector<uint8_t>> content = inodes;
    std::map<std::string, size_t> kept_names = now;
    std::vector<size_t> inode_of(prefix, SIZE_MAX);
    size_t name_changes = 0;
    for (size_t i = 0; i < prefix; ++i) {
        const Recorded& e = events[i];
        if (e.kind == FileEvent::create) {
            now[e.path] = content.size();
            content.emplace_back();
        }
        if (now.count(e.path)) inode_of[i] = now[e.path];
        if (is_metadata(e.kind)) {
            if (e.kind == FileEvent::remove) now.erase(e.path);
            if (e.kind == FileEvent::rename && now.count(e.path)) {
                now[e.to] = now[e.path];
                now.erase(e.path);
            }
            if (name_changes++ < names) kept_names = now;
        }
    }
    // The last flush of each file in the prefix.
    std::map<size_t, size_t> flushed;
    for (size_t i = 0; i < prefix; ++i)
        if (events[i].kind == FileEvent::sync && inode_of[i] != SIZE_MAX) flushed[inode_of[i]] = i;
    content.resize(content.size());
    for (size_t i = 0, pending = 0; i < prefix; ++i) {
        const Recorded& e = events[i];
        if (!is_data(e.kind) || inode_of[i] == SIZE_MAX) continue;
        const auto f = flushed.find(inode_of[i]);
        const bool durable = f != flushed.end() && f->second > i;
        if (!durable && !keep[pending++]) continue;
        std::vector<uint8_t>& bytes = content[inode_of[i]];
        if (e.kind == FileEvent::truncate) {
            bytes.resize(static_cast<size_t>(e.offset));
        } else {
            const size_t end = static_cast<size_t>(e.offset) + e.bytes.size();
            if (bytes.size() < end) bytes.resize(end);
            std::copy(e.bytes.begin(), e.bytes.end(), bytes.begin() + e.offset);
        }
    }
    Disk disk;
    for (const auto& [path, inode] : kept_names) disk[path] = content[inode];
    return disk;
}

void write_disk(const std::string& dir, const Disk& disk) {
    for (const auto& [path, bytes] : disk) {
        const fs::path file = fs::path(dir) / path;
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

// Two teams of a division with rosters, for a move of BAKER from Boise to Houston.
void move_disk(Session& s) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    const int boise = b.team(1, 1, 1, "Boise", "Bats", 7, 3, 1, 1991);
    const int houston = b.team(1, 1, 1, "Houston", "Rockets", 5, 5, 0, 1991);
    const auto roster = [&](int tslot, const std::vector<int>& players) {
        const size_t record = team_record_at(tslot);
        b.teams_bytes[record + 33] = static_cast<uint8_t>(players.size());
        for (size_t k = 0; k < players.size(); ++k)
            b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(players[k]);
    };
    roster(boise, {2, 4, 5});
    roster(houston, {27, 8, 1});
    b.write(s);
    write_players(s, draft_pool());
    index_disk(s.dir());
}

void import_disk(Session& s) {
    draft_disk(s);
    index_disk(s.dir());
}

// A player renamed, which moves him in the name lists.
void import_renamed_player() {
    ExportTable table = export_players_full();
    const auto column = std::find(table.columns.begin(), table.columns.end(), "last_name");
    table.rows.at(0).at(static_cast<size_t>(column - table.columns.begin())) = "AAARDVARK";
    std::vector<ImportProblem> problems;
    const ImportPlan plan = plan_import(read_csv_rows(to_csv(table), problems), problems);
    if (problems.empty() && plan.disk_problems.empty()) apply_import(plan);
}

std::vector<Operation> power_cut_operations() {
    std::vector<Operation> all;
    for (const Operation& op : operations())
        for (const char* name : {"draft settle", "merge", "repair", "league copy"})
            if (std::string(op.name) == name) all.push_back(op);
    all.push_back({"player move", move_disk, [] { draft_players(); },
                   [](const Session&) {
                       std::vector<Keystroke> keys = pick_first_team();
                       const std::vector<Keystroke> more =
                           keys_of({"m", "2", Enter, Enter, Enter, Down, Enter, "y"});
                       keys.insert(keys.end(), more.begin(), more.end());
                       return keys;
                   }});
    all.push_back({"import", import_disk, import_renamed_player,
                   [](const Session&) { return std::vector<Keystroke>{}; }});
    return all;
}

TEST_F(AllOrNothing, APowerCutAtAnyPointLeavesTheDiskBeforeOrAfterOnceRecovered) {
    for (const Operation& op : power_cut_operations()) {
        Session s;
        op.prepare(s);
        const Disk before = disk_bytes(s);
        std::vector<Recorded> events;
        recording = &events;
        recording_root = s.dir();
        file_event_observer = record;
        push(s, op.keys(s));
        const RunResult r = s.run(op.run);
        file_event_observer = nullptr;
        recording = nullptr;
        ASSERT_NE(r.outcome, Outcome::program_ended) << op.name << "\n" << s.screen_dump();
        const Disk after = disk_bytes(s);
        ASSERT_NE(without_journal(after), before) << op.name << " changed nothing";
        ASSERT_EQ(cut_disk(before, events, events.size(), std::vector<bool>(events.size(), true),
                           events.size()),
                  after)
            << op.name << ": the record does not replay to the disk after";

        SeededRandom random(7);
        int states = 0, undone = 0;
        for (size_t prefix = 0; prefix <= events.size(); ++prefix) {
            size_t pending = 0, names = 0, names_flushed = 0;
            std::map<std::string, size_t> last_sync;
            for (size_t i = 0; i < prefix; ++i) {
                if (events[i].kind == FileEvent::sync) last_sync[events[i].path] = i;
                if (is_metadata(events[i].kind)) ++names;
                if (events[i].kind == FileEvent::sync ||
                    events[i].kind == FileEvent::sync_directory)
                    names_flushed = names;
            }
            for (size_t i = 0; i < prefix; ++i) {
                const auto f = last_sync.find(events[i].path);
                if (is_data(events[i].kind) && (f == last_sync.end() || f->second < i)) ++pending;
            }
            std::vector<std::pair<std::vector<bool>, size_t>> cuts = {
                {std::vector<bool>(pending, false), names_flushed},
                {std::vector<bool>(pending, true), names}};
            for (int mix = 0; pending > 1 && mix < 6; ++mix) {
                std::vector<bool> keep(pending);
                for (size_t k = 0; k < pending; ++k) keep[k] = random.below(2) == 1;
                cuts.push_back(
                    {keep, names_flushed + static_cast<size_t>(random.below(
                                               static_cast<int>(names - names_flushed + 1)))});
            }
            std::set<Disk> seen;
            for (const auto& [keep, kept_names] : cuts) {
                const Disk cut = cut_disk(before, events, prefix, keep, kept_names);
                if (!seen.insert(cut).second) continue;
                ++states;
                const std::string at = std::string(op.name) + ", power cut after event " +
                                       std::to_string(prefix) + " of " +
                                       std::to_string(events.size());
                Session state;
                for (const auto& e : fs::directory_iterator(state.dir())) fs::remove_all(e.path());
                write_disk(state.dir(), cut);
                const RecoveryResult result = recover(state, op);
                ASSERT_NE(result.outcome, Recovery::failed) << at << ": " << result.message;
                const Disk left = disk_bytes(state);
                if (left == before) {
                    ++undone;
                    continue;
                }
                EXPECT_EQ(differences(left, after), "")
                    << at << "; from the disk before: " << differences(left, before);
            }
        }
        EXPECT_GT(undone, 0) << op.name;
        RecordProperty(std::string(op.name) + " states", states);
    }
}

}  // namespace
}  // namespace td::test

// Undo: every change logged and kept by the hook, as both programs install it.
class Undo : public AllOrNothing {
protected:
    void SetUp() override {
        AllOrNothing::SetUp();
        install_change_history();
    }
    void TearDown() override {
        set_pre_commit_hook({});
        AllOrNothing::TearDown();
    }
};

// The disk without the files undo leaves changed by design: the log gains the change and the
// undo, the history loses the change, and the journal stays between changes.
Disk without_history(Disk disk) {
    for (const std::string prefix : {"", "target/"})
        for (auto it = disk.begin(); it != disk.end();) {
            const std::string name = it->first;
            const bool own =
                name.rfind(prefix, 0) == 0 && (name.substr(prefix.size()).rfind("LOG.", 0) == 0 ||
                                               name.substr(prefix.size()).rfind("UNDO.", 0) == 0 ||
                                               name.substr(prefix.size()) == journal_file_name);
            it = own ? disk.erase(it) : std::next(it);
        }
    return disk;
}

// The changes the editor makes that are no journalled batch of several files: each is
// logged and undone as the others are.
const std::vector<Operation>& single_file_operations() {
    static const std::vector<Operation> all = {
        {"team rename", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "2", "R", "x", Enter, "y", Enter});
         }},
        {"standings edit", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "2", "W", Backspace, "7", Enter});
         }},
        {"year edit", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Enter, Enter, Enter, "2", "Y", Backspace, Backspace, "85", Enter});
         }},
        {"league rename", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({"R", "x", Enter});
         }},
        {"league create", league_disk, [] { create_teams_and_leagues(); },
         [](const Session&) {
             return keys_of({Down, Down, "C", "Gamma", Enter});
         }},
    };
    return all;
}

// Undone as teamdisk-util undo does it, in the directory of the disk the change was made on.
UndoOutcome undo_on(const Session& s, const Operation& op, bool dry_run = false) {
    const fs::path back = fs::current_path();
    fs::current_path(op.on_target ? target_dir(s) : s.dir());
    forget_disk_number();
    const UndoOutcome outcome = dry_run ? plan_undo() : undo_last_change();
    forget_disk_number();
    fs::current_path(back);
    return outcome;
}

std::string log_of(const Session& s, const Operation& op) {
    const std::string dir = op.on_target ? target_dir(s) : s.dir();
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("LOG.", 0) == 0) {
            std::ifstream in(e.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    return "";
}

TEST_F(Undo, EveryChangeUndoneGivesBackTheDiskByteForByteAndIsLogged) {
    // How each begins its words in the log.
    const std::map<std::string, std::string> said = {
        {"league copy", "copied league Alpha to league 3"},
        {"team copy", "copied Aa Ants (tslot 1) to tslot 3"},
        {"team create", "created a team in North (tslot 3)"},
        {"team drop", "dropped Bb Bees (tslot 2)"},
        {"division drop", "dropped division North"},
        {"conference drop", "dropped conference East"},
        {"league drop", "dropped league Alpha"},
        {"draft settle", "settled Boise Bats: added "},
        {"unit save", "saved the units of Boise Bats"},
        {"merge", "merged City10 Nick (tslot 2) from "},
        {"repair", "repaired TSLOTS.001: tslot "},
        {"team rename", "renamed Bb Bees (tslot 2) to Bbx Beesy (tslot 2)"},
        {"standings edit", "set Bb Bees (tslot 2) to 7 won, 2 lost, 0 tied"},
        {"year edit", "set the year of Bb Bees (tslot 2) to 1985"},
        {"league rename", "renamed league Alpha to Alphax"},
        {"league create", "created league Gamma"},
        {"season week", "entered 2 games of week 1"},
    };
    std::vector<Operation> all = operations();
    all.insert(all.end(), single_file_operations().begin(), single_file_operations().end());
    for (const Operation& op : all) {
        Session s;
        op.prepare(s);
        const Disk before = disk_bytes(s);
        push(s, op.keys(s));
        const RunResult r = s.run(op.run);
        ASSERT_NE(r.outcome, Outcome::program_ended) << op.name << "\n" << s.screen_dump();
        const Disk after = disk_bytes(s);
        ASSERT_NE(without_history(after), without_history(before)) << op.name << " changed nothing";
        const std::string logged = log_of(s, op);
        EXPECT_NE(logged.find("\t" + std::string(op.name) + "\t" + said.at(op.name)),
                  std::string::npos)
            << op.name << ":\n"
            << logged;
        // The dry run says what it would undo and writes nothing.
        const UndoOutcome planned = undo_on(s, op, true);
        EXPECT_TRUE(planned.possible) << op.name << ": " << planned.refusal;
        EXPECT_EQ(disk_bytes(s), after) << op.name;
        // A change made of two (a team created, then named) goes back one at a time.
        int undone = 0;
        for (UndoOutcome u = undo_on(s, op); u.possible; u = undo_on(s, op)) {
            EXPECT_FALSE(u.words.empty()) << op.name;
            ++undone;
        }
        EXPECT_GE(undone, 1) << op.name;
        EXPECT_EQ(differences(without_history(disk_bytes(s)), without_history(before)), "")
            << op.name;
        EXPECT_NE(log_of(s, op).find("\tundo\tundid: "), std::string::npos) << op.name;
        EXPECT_EQ(undo_on(s, op).refusal, "there is no change left to undo") << op.name;
    }
}

// What the game program (or anything else) changed since in a file of the change refuses
// the undo, naming the file, and nothing is written.
TEST_F(Undo, ALaterChangeToAFileOfTheChangeRefusesItWritingNothing) {
    const Operation& merge = operation_named("merge");
    struct Case {
        const char* what;
        const char* file;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    const std::vector<Case> cases = {
        {"a byte the merge wrote in place", "TEAMS", [](auto& b) { b.at(team_record_at(2)) ^= 1; }},
        {"a byte the merge appended", "PLAYERS", [](auto& b) { b.back() ^= 1; }},
        {"a record added after it", "PLAYERS", [](auto& b) { b.resize(b.size() + 80); }},
        {"the file cut", "RPKCOL", [](auto& b) { b.resize(b.size() - 1); }},
    };
    for (const Case& c : cases) {
        Session s;
        merge.prepare(s);
        push(s, merge.keys(s));
        ASSERT_NE(s.run(merge.run).outcome, Outcome::program_ended) << s.screen_dump();
        const std::string path = target_dir(s) + "/" + disk_file_name(c.file, 1990);
        std::vector<uint8_t> bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.change(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const Disk changed = disk_bytes(s);
        const UndoOutcome u = undo_on(s, merge);
        EXPECT_FALSE(u.possible) << c.what;
        EXPECT_NE(u.refusal.find(disk_file_name(c.file, 1990) + " has been changed since"),
                  std::string::npos)
            << c.what << ": " << u.refusal;
        EXPECT_EQ(disk_bytes(s), changed) << c.what;
    }
}

TEST_F(Undo, AWriteProtectedDiskRefusesTheUndoWritingNothing) {
    const Operation& settle = operation_named("draft settle");
    Session s;
    settle.prepare(s);
    push(s, settle.keys(s));
    s.run(settle.run);
    const Disk after = disk_bytes(s);
    const std::string teams = s.dir() + "/" + disk_file_name("TEAMS", s.disk_number());
    chmod(teams.c_str(), 0444);
    const UndoOutcome u = undo_on(s, settle);
    chmod(teams.c_str(), 0644);
    EXPECT_FALSE(u.possible);
    EXPECT_EQ(u.refusal, disk_file_name("TEAMS", s.disk_number()) + " is write-protected");
    EXPECT_EQ(disk_bytes(s), after);
}

// An undo killed at any write and then recovered leaves the disk as it was before the undo
// or as the undo leaves it, the log and the history included.
TEST_F(Undo, AKillAtAnyWriteOfAnUndoLeavesTheDiskBeforeOrAfterIt) {
    for (const Operation& op : {operations().at(9), operations().at(7), operations().at(3)}) {
        auto changed = [&](Session& s) {
            op.prepare(s);
            push(s, op.keys(s));
            s.run(op.run);
        };
        Session clean;
        changed(clean);
        const Disk before = disk_bytes(clean);
        int points = 0;
        {
            const FaultGuard counting({WriteFault::crash, 0, 0});
            ASSERT_TRUE(undo_on(clean, op).possible) << op.name;
            points = write_fault.count;
        }
        const Disk after = disk_bytes(clean);
        ASSERT_GT(points, 0) << op.name;
        int undone = 0;
        for (int k = 1; k <= points; ++k) {
            const std::string at = std::string(op.name) + " undone, killed at point " +
                                   std::to_string(k) + " of " + std::to_string(points);
            Session s;
            changed(s);
            ASSERT_TRUE(killed_at(k, [&] { undo_on(s, op); })) << at;
            ASSERT_NE(recover(s, op).outcome, Recovery::failed) << at;
            const Disk left = disk_bytes(s);
            // The log's time may differ by a second between runs: compared apart.
            if (without_history(left) == without_history(before)) {
                ++undone;
                continue;
            }
            EXPECT_EQ(differences(without_history(left), without_history(after)), "") << at;
            EXPECT_FALSE(undo_on(s, op, true).possible && undo_on(s, op, true).words.empty()) << at;
        }
        EXPECT_GT(undone, 0) << op.name;
    }
}

}  // namespace
}  // namespace td::test
