// Whole-file rewrites survive crashes and failed writes, links and special files are
// refused, and a write-protected team disk can still be looked at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

// Lists the directory itself, so stray files show up as well as the expected ones. A set makes two
// listings comparable with ==, whatever order the directory iterator gives.
std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Takes a full path instead of a base name, for files whose name case was changed or that lie
// outside the disk. A file that cannot be opened reads as empty, and a link is followed to its
// target.
std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using Files = std::map<std::string, std::vector<uint8_t>>;

// The snapshot is keyed by base name, so two of them can be compared whole or file by file with
// at().
Files read_files(const Session& s, const std::vector<std::string>& bases) {
    Files files;
    for (const auto& base : bases) files[base] = s.file(base);
    return files;
}

// Puts back contents only. It removes nothing, so a temporary file left by an earlier crash is
// still there when the next run starts.
void write_files(const Session& s, const Files& files) {
    for (const auto& [base, bytes] : files) s.write_file(base, bytes);
}

// Runs the code in a child process with the write-fault hook set; returns its exit status
// (99 when the hook crashed it, 0 when the code ran to its end).
int run_in_child(Session& s, WriteFault fault, const std::function<void()>& code) {
    // The child gets its own copy of memory, so the fault it sets and the program state it changes
    // never reach the parent. Only what it does to the disk is shared.
    const pid_t child = fork();
    if (child == 0) {
        write_fault = fault;
        const RunResult r = s.run(code);
        // _exit skips destructors and exit handlers, so the child does not tear down its copy of
        // the session or of the test framework. A program that ended with status 1 comes back as
        // 101, apart from the hook's own 99.
        _exit(r.outcome == Outcome::returned ? 0 : 100 + r.status);
    }
    int status = 0;
    // -1 stands for a failed fork, a failed wait or a child killed by a signal. No caller expects
    // it, so each of these fails the test.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// One multi-file or single-file rewrite to be interrupted. prepare runs once in the parent; code
// runs in a child each time, so its results can be seen only on the disk.
struct Rewrite {
    const char* what;
    std::vector<std::string> bases;  // in the order they are rewritten
    std::function<void(Session&)> prepare;
    std::function<void()> code;
};

std::vector<Rewrite> rewrites() {
    std::vector<std::string> indexes;
    // The order comes from the program's own table, so the order check in expect_old_or_new
    // follows it.
    for (const RebuildList& list : rebuild_lists) indexes.emplace_back(list.base);
    return {
        {"LEAGUE",
         {"LEAGUE"},
         [](Session&) {},
         [] {
             load_league_table();
             // XOR with a nonzero value changes the byte whatever it held, so the new file is sure
             // to differ from the old. Done twice it cancels out, so each run must start from the
             // old file.
             league_state.league_table[7] ^= 0x5A;
             save_league_table();
         }},
        {"SRT_", indexes,
         [indexes](Session& s) {
             DraftDisk disk(s);
             // The rebuild leaves an index alone when it is already right. Giving each one the
             // entries 9, 9 first makes every index need a rewrite.
             for (const auto& base : indexes) s.write_file(base, word_bytes({9, 9}));
         },
         [] { rebuild_sort_indexes(); }},
    };
}

// After a crash or a failed write at any point, every file holds its old or its new
// bytes, and the files were replaced in order: none after one still old is new.
void expect_old_or_new(const Session& s, const Rewrite& w, const Files& before, const Files& after,
                       const std::string& point) {
    // Turns true at the first file still holding its old bytes; from then on a new one is an
    // error. For three files, new, old, old passes, while new, old, new fails at the third.
    bool still_old = false;
    for (const auto& base : w.bases) {
        const std::vector<uint8_t> now = s.file(base);
        const bool old = now == before.at(base);
        EXPECT_TRUE(old || now == after.at(base)) << base << " " << point;
        EXPECT_FALSE(still_old && !old) << base << " rewritten out of order " << point;
        still_old = still_old || old;
    }
}

// A clean run first gives the expected new bytes. Then each kind of fault is placed at write point
// 1, 2, 3 and so on until a run gets through untouched, so the number of write points need not be
// known here.
TEST(Rewrites, EveryFileIsOldOrNewAfterACrashOrAFailedWriteAtEachPoint) {
    for (const Rewrite& w : rewrites()) {
        Session s;
        w.prepare(s);
        const Files before = read_files(s, w.bases);
        const std::set<std::string> names = entries(s.dir());
        ASSERT_EQ(run_in_child(s, {}, w.code), 0) << w.what;
        const Files after = read_files(s, w.bases);
        // If a file came out the same, old and new could not be told apart and the later checks
        // would prove nothing.
        for (const auto& base : w.bases) ASSERT_NE(before.at(base), after.at(base)) << base;
        EXPECT_EQ(entries(s.dir()), names) << w.what << ": no temporary file after a clean run";

        for (WriteFault::Kind kind :
             {WriteFault::crash, WriteFault::fail, WriteFault::short_write}) {
            bool finished = false;
            // The loop ends when k lies past the last write point, because the fault then never
            // strikes and the child returns 0. The limit of 100 only keeps a run that never
            // finishes from looping forever.
            for (int k = 1; k <= 100 && !finished; ++k) {
                write_files(s, before);
                const std::string point = std::string(w.what) + " kind " + std::to_string(kind) +
                                          " at " + std::to_string(k);
                const int status = run_in_child(s, {kind, k}, w.code);
                finished = status == 0;
                if (!finished) {
                    // A crash leaves through the hook with 99. A failed or short write is noticed
                    // by the program, which ends with status 1, reported as 100 + 1.
                    EXPECT_EQ(status, kind == WriteFault::crash ? 99 : 101) << point;
                    // Only a program that is still running can clean up after itself, so a crash
                    // may leave a temporary file and the listing is not checked for it.
                    if (kind != WriteFault::crash) {
                        EXPECT_EQ(entries(s.dir()), names) << point << ": temporary file left";
                    }
                }
                if (finished)
                    EXPECT_EQ(read_files(s, w.bases), after) << point;
                else
                    expect_old_or_new(s, w, before, after, point);
            }
            EXPECT_TRUE(finished) << w.what;
            // What a crash left behind goes with the next rewrite.
            write_files(s, before);
            // The clean run that follows starts from whatever this crash left. It must neither
            // trip over a leftover temporary file nor leave it behind.
            ASSERT_EQ(run_in_child(s, {WriteFault::crash, 2}, w.code), 99);
            EXPECT_EQ(run_in_child(s, {}, w.code), 0);
            EXPECT_EQ(read_files(s, w.bases), after) << w.what;
            EXPECT_EQ(entries(s.dir()), names) << w.what;
        }
    }
}

TEST(Rewrites, AFailedWriteEndsWithItsMessageAndTheOldFile) {
    Session s;
    const std::vector<uint8_t> league = s.file("LEAGUE");
    const std::set<std::string> names = entries(s.dir());
    for (int k : {1, 2}) {  // the bytes, then the rename
        // No child is needed here: a failed write ends the program through the session, which
        // returns its outcome and keeps the screen for the message check.
        write_fault = {WriteFault::fail, k};
        const RunResult r = s.run([] {
            load_league_table();
            league_state.league_table[0] = 'X';
            save_league_table();
        });
        // The hook is global, so it is cleared before the checks and before other tests write
        // anything.
        write_fault = {};
        EXPECT_EQ(r.outcome, Outcome::program_ended) << k;
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(s.find("could not write LEAGUE.001").first, 0) << s.screen_dump();
        EXPECT_EQ(s.file("LEAGUE"), league);
        EXPECT_EQ(entries(s.dir()), names);
    }
}

TEST(Rewrites, KeepTheNameAsFoundAndThePermissionBits) {
    Session s;
    // The files now have lower-case and mixed-case names. The program has to find them under those
    // names and put the new contents back under the same ones.
    fs::rename(s.path("LEAGUE"), s.dir() + "/league.001");
    fs::rename(s.path("TSLOTS"), s.dir() + "/TSlots.001");
    // 0604 here and 0640 below differ from each other and from the usual 0644, so a replacement
    // file made with default permissions would be noticed.
    chmod((s.dir() + "/league.001").c_str(), 0604);
    chmod((s.dir() + "/TSlots.001").c_str(), 0640);
    fs::remove(s.path("SRT_KO"));
    int tslot = 0;
    ASSERT_EQ(s.run([&] {
                   load_league_table();
                   league_state.league_table[0] = 'N';
                   save_league_table();
                   tslot = allocate_tslot();
                   rebuild_sort_indexes();
               }).outcome,
              Outcome::returned);
    EXPECT_EQ(tslot, 1);
    const std::set<std::string> names = entries(s.dir());
    // An upper-case file beside the renamed one would mean the save had made a second copy instead
    // of replacing the file it found.
    EXPECT_EQ(names.count("LEAGUE.001") + names.count("TSLOTS.001"), 0u);
    EXPECT_EQ(bytes_of(s.dir() + "/league.001").at(0), 'N');
    // Slot 1 is the first byte of the file, and 1 in it marks the slot as taken.
    EXPECT_EQ(bytes_of(s.dir() + "/TSlots.001").at(0), 1);
    struct stat st {};
    ASSERT_EQ(stat((s.dir() + "/league.001").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(stat((s.dir() + "/TSlots.001").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(names.count("SRT_KO.001")) << "a missing index is made in upper case";
}

// Something outside the team disk that a hostile disk points at.
struct Outside {
    // Must stay the first member: dir and path are initialized from it in declaration order. It
    // also owns the directory that the target file lives in.
    TempDir tmp;
    const std::string dir = tmp.path.string();
    const std::string path = dir + "/precious";
    const std::vector<uint8_t> bytes{'m', 'i', 'n', 'e'};
    // The stream is a temporary, closed at the end of the statement, so the four bytes are in the
    // file before any test links to it.
    Outside() { std::ofstream(path, std::ios::binary).write("mine", 4); }
};

// Each foreign file meets every use of the same base name: three kinds of LEAGUE with two uses,
// two of TEAMS with one and one of LOCATORS with one, nine cases in all. Each gets a fresh
// session.
TEST(ForeignFiles, LinksDirectoriesAndFifosAreRefusedByNameAndNeverWrittenThrough) {
    using fs::file_type;
    const struct {
        file_type type;
        const char* base;
    } foreign[] = {{file_type::symlink, "LEAGUE"},   {file_type::fifo, "LEAGUE"},
                   {file_type::directory, "LEAGUE"}, {file_type::symlink, "TEAMS"},
                   {file_type::fifo, "TEAMS"},       {file_type::symlink, "LOCATORS"}};
    const struct {
        const char* what;
        const char* base;  // the file it opens
        std::function<void()> code;
    } uses[] = {
        {"read", "LEAGUE", [] { load_league_table(); }},
        {"rewrite", "LEAGUE", [] { save_league_table(); }},
        {"record write", "TEAMS", [] { write_team_names(1, true); }},
        {"start-up", "LOCATORS", [] { open_locator_file("LOCATORS", Access::read); }},
    };
    for (const auto& f : foreign) {
        for (const auto& use : uses) {
            if (std::string(use.base) != f.base) continue;
            Session s;
            Outside outside;
            // The real file has to go first, since neither a link nor a fifo can be made under a
            // name already taken.
            fs::remove(s.path(f.base));
            if (f.type == file_type::symlink) fs::create_symlink(outside.path, s.path(f.base));
            if (f.type == file_type::fifo) {
                // Nobody holds the other end of this fifo, so an ordinary blocking open for
                // reading would hang the test instead of failing it.
                ASSERT_EQ(mkfifo(s.path(f.base).c_str(), 0644), 0);
            }
            if (f.type == file_type::directory) fs::create_directory(s.path(f.base));
            const std::set<std::string> names = entries(s.dir());
            const RunResult r = s.run(use.code);
            const std::string context = std::string(f.base) + " " + use.what;
            EXPECT_EQ(r.outcome, Outcome::program_ended) << context;
            EXPECT_EQ(r.status, 1) << context;
            const std::string name = disk_file_name(f.base, s.disk_number());
            EXPECT_NE(s.find(name + " is not a regular file").first, 0)
                << context << s.screen_dump();
            EXPECT_EQ(bytes_of(outside.path), outside.bytes) << context;
            EXPECT_EQ(entries(s.dir()), names) << context;
            // symlink_status looks at the link itself, where status would report its target. This
            // shows that the foreign entry was left in place and not replaced by a regular file.
            EXPECT_EQ(fs::symlink_status(s.path(f.base)).type(), f.type) << context;
        }
    }
}

TEST(ForeignFiles, ALinkedTeamdiskIsRefusedAndALinkWhereTheTemporaryFileGoesIsNotFollowed) {
    Session s;
    Outside outside;
    fs::remove(s.dir() + "/TEAMDISK");
    fs::create_symlink(outside.path, s.dir() + "/TEAMDISK");
    testing::internal::CaptureStderr();
    RunResult r = s.run([] { read_disk_number(); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nTEAMDISK is not a regular file\n");
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    // The same linked file asked about in a way that does not end the program: the answer is 0, no
    // usable number.
    EXPECT_EQ(usable_disk_number(), 0);

    fs::remove(s.dir() + "/TEAMDISK");
    std::ofstream(s.dir() + "/TEAMDISK") << "1001";
    // Listed before the link is planted, so the last comparison also proves that the link is gone
    // after the save.
    const std::set<std::string> names = entries(s.dir());
    // The temporary file is named after its target with .new added. Opening that name without care
    // would follow the link and overwrite the outside file.
    fs::create_symlink(outside.path, s.path("LEAGUE") + ".new");
    r = s.run([] {
        league_state.league_table.fill('L');
        save_league_table();
    });
    EXPECT_EQ(r.outcome, Outcome::returned);
    EXPECT_EQ(bytes_of(outside.path), outside.bytes);
    EXPECT_EQ(s.file("LEAGUE"), std::vector<uint8_t>(league_file_size, 'L'));
    EXPECT_EQ(entries(s.dir()), names);
}

// Making a disk reports a refusal through its return value and error text instead of ending the
// program. Disk 1001 names its files with .001, so the link stands where LEAGUE would be written.
TEST(ForeignFiles, ANewDiskIsNotWrittenThroughALinkOfTheSameName) {
    Outside outside;
    const std::string dir = outside.dir + "/disk";
    fs::create_directory(dir);
    fs::create_symlink(outside.path, dir + "/LEAGUE.001");
    std::string error;
    EXPECT_FALSE(create_blank_disk(dir, 1001, error));
    EXPECT_EQ(error, dir + "/LEAGUE.001 is not a regular file");
    EXPECT_EQ(bytes_of(outside.path), outside.bytes);
}

// Makes the team disk read-only for as long as it lives: no write bit on the directory or
// any file. The program takes a file without write bits as write-protected for every
// user, so this holds when the tests run as root too.
struct WriteProtect {
    std::string dir;
    // With files false only the directory loses its write bits, which is enough to stop a
    // temporary file from being made in it.
    explicit WriteProtect(const std::string& d, bool files = true) : dir(d) {
        if (files)
            for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), 0444);
        chmod(dir.c_str(), 0555);
    }
    // Gives back fixed modes, not the ones found, so that the disk can be changed and removed
    // again. Declare the guard after the session: it is then destroyed first, while the directory
    // still exists.
    ~WriteProtect() {
        chmod(dir.c_str(), 0755);
        for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), 0644);
    }
};

TEST(WriteProtected, TheDiskIsBrowsedAndTheFirstWriteIsRefusedByName) {
    Session s;
    DraftDisk disk(s, {2, 4, 5});
    const std::set<std::string> names = entries(s.dir());
    std::vector<std::string> bases;
    // The base is everything before the first dot. For a name without one, find gives npos and
    // substr keeps the whole name.
    for (const auto& name : names) bases.push_back(name.substr(0, name.find('.')));
    const Files before = read_files(s, bases);
    WriteProtect protect(s.dir());

    // Each stage runs the program again from the title with a longer script: the draft
    // item and the standings, the team on the draft screen, the player card on both pages,
    // and Esc back to the draft screen and out of it, which saves the team.
    const struct {
        std::vector<Keystroke> keys;
        const char* shown;
    } stages[] = {
        {key_script({" ", "2", Enter, Enter}), "Boise Bats"},
        {key_script({" ", "2", Enter, Enter, Enter}), "1991 Boise Bats"},
        {key_script({" ", "2", Enter, Enter, Enter, "D"}), "[T]oggle to show player stats"},
        {key_script({" ", "2", Enter, Enter, Enter, "D", "T"}), "[T]oggle to show player ratings"},
    };
    for (const auto& stage : stages) {
        push(s, stage.keys);
        // script_ended means that the program was still waiting for a key when the script ran out,
        // so write protection alone did not stop it.
        ASSERT_EQ(s.run_program().outcome, Outcome::script_ended) << stage.shown;
        EXPECT_NE(s.find(stage.shown).first, 0) << s.screen_dump();
        EXPECT_EQ(read_files(s, bases), before) << stage.shown;
    }
    // Leaving the draft screen with nothing changed writes nothing, and the program goes on
    // to the menu; a change is refused before its place is typed.
    push(s, key_script({" ", "2", Enter, Enter, Enter, "D", Esc, Esc}));
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_NE(s.find("1.  Create Teams & Leagues").first, 0) << s.screen_dump();
    push(s, key_script({" ", "2", Enter, Enter, Enter, "A"}));
    // Unlike the refusals that end the program with status 1, this one leaves it running and
    // waiting for the next key.
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_NE(s.find("TEAMS.001 is write-protected").first, 0) << s.screen_dump();
    EXPECT_EQ(read_files(s, bases), before);
    EXPECT_EQ(entries(s.dir()), names);
}

TEST(WriteProtected, RewritesAndRecordWritesAreRefusedWithNothingWritten) {
    const struct {
        const char* what;
        bool files_protected;
        std::function<void()> code;
        const char* message;
    } cases[] = {
        {"league save", true, [] { save_league_table(); }, "LEAGUE.001 is write-protected"},
        {"tslot taken", true, [] { allocate_tslot(); }, "TSLOTS.001 is write-protected"},
        {"team record", true, [] { write_team_names(1, true); }, "TEAMS.001 is write-protected"},
        {"index rebuild", true, [] { rebuild_sort_indexes(); }, "SRT_ALP.001 is write-protected"},
        // A directory that may not be written takes no temporary file, whatever the files.
        {"directory only", false, [] { save_league_table(); }, "LEAGUE.001 is write-protected"},
    };
    for (const auto& c : cases) {
        // Each case ends the program and changes permissions, so it gets its own disk. The
        // snapshot is taken after the disk is filled and before it is protected.
        Session s;
        DraftDisk disk(s);
        const std::set<std::string> names = entries(s.dir());
        std::vector<std::string> bases;
        for (const auto& name : names) bases.push_back(name.substr(0, name.find('.')));
        const Files before = read_files(s, bases);
        WriteProtect protect(s.dir(), c.files_protected);
        const RunResult r = s.run(c.code);
        EXPECT_EQ(r.outcome, Outcome::program_ended) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        // The rebuild is refused at the first index in its order, so SRT_ALP is the file named.
        EXPECT_NE(s.find(c.message).first, 0) << c.what << s.screen_dump();
        EXPECT_EQ(read_files(s, bases), before) << c.what;
        EXPECT_EQ(entries(s.dir()), names) << c.what;
    }
}

}  // namespace
}  // namespace td::test
