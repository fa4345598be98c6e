// The journal of a change to several files: undone after a crash at any point of the change,
// of the journal's own writing, or of the undoing itself.
#include "disk/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "disk/disk_files.h"
#include "platform/dos.h"
#include "support/directory_bytes.h"
#include "support/session.h"

namespace td::test {
namespace {

Disk disk_bytes(const Session& s) {
    return directory_bytes(s.dir());
}

struct FaultGuard {
    explicit FaultGuard(WriteFault fault) { write_fault = fault; }
    ~FaultGuard() { write_fault = {}; }
};

void append(const char* base, const std::vector<uint8_t>& bytes) {
    open_disk_file(base).append(bytes.data(), bytes.size());
}

// A change of four files: two appended to, one written in place and one made.
void change(bool commit) {
    Journal journal("test change");
    journal.appends("PLAYERS").appends("RPKCOL").keeps("TEAMS").keeps("LEAGUE");
    journal.keeps_file("EXTRA.DAT");
    journal.begin();
    append("PLAYERS", std::vector<uint8_t>(160, 7));
    append("RPKCOL", std::vector<uint8_t>(30, 8));
    open_disk_file("TEAMS").write_at(514, std::vector<uint8_t>(514, 9).data(), 514);
    rewrite_disk_file("LEAGUE", std::vector<uint8_t>(100, 1));
    File extra = dos::open_or_create("EXTRA.DAT");
    extra.write("abc", 3);
    if (commit) journal.commit();
}

// A change that names only TEAMS and writes three files it never named: one in place,
// one rewritten whole, one appended to. Each is kept before its first write.
void change_unnamed(bool commit) {
    Journal journal("test change");
    journal.keeps("TEAMS");
    journal.begin();
    open_disk_file("TEAMS").write_at(0, std::vector<uint8_t>(514, 3).data(), 514);
    open_disk_file("TSLOTS").write_at(149, std::vector<uint8_t>(1, 1).data(), 1);
    rewrite_disk_file("LEAGUE", std::vector<uint8_t>(6168, 2));
    append("ST_REC", std::vector<uint8_t>(20, 5));
    if (commit) journal.commit();
}

struct CleanRun {
    Disk before, after;
    int points = 0;
};

CleanRun clean_run(void (*change_of)(bool) = change) {
    Session s;
    CleanRun run;
    run.before = disk_bytes(s);
    {
        const FaultGuard counting({WriteFault::crash, 0, 0});
        EXPECT_EQ(s.run([&] { change_of(true); }).outcome, Outcome::returned);
        run.points = write_fault.count;
    }
    run.after = disk_bytes(s);
    EXPECT_NE(run.after, run.before);
    EXPECT_FALSE(interrupted_change());
    return run;
}

// Runs the code in a child that the hook kills at write point k; true when it was killed.
bool killed_at(int k, const std::function<void()>& code) {
    const pid_t child = fork();
    if (child == 0) {
        write_fault = {WriteFault::crash, k, 0};
        code();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 99;
}

TEST(Journal, ACrashAtAnyPointIsUndoneOrWholeAndUndoingKilledAtAnyPointEndsTheSame) {
    for (void (*change_of)(bool) : {change, change_unnamed}) {
        SCOPED_TRACE(change_of == change ? "named files" : "files written unnamed");
        const CleanRun clean = clean_run(change_of);
        ASSERT_GT(clean.points, 8);
        for (int k = 1; k <= clean.points; ++k) {
            Session s;
            ASSERT_TRUE(killed_at(k, [&] { s.run([&] { change_of(true); }); })) << k;
            const bool interrupted = interrupted_change().has_value();
            // Recovery killed at each of its own points, then run to the end.
            for (int r = 1; interrupted; ++r) {
                if (!killed_at(r, [] { recover_interrupted_change(); })) break;
            }
            EXPECT_EQ(recover_interrupted_change().outcome, Recovery::nothing) << k;
            const Disk left = disk_bytes(s);
            EXPECT_TRUE(left == clean.before || left == clean.after)
                << "crash at point " << k << ": " << differences(left, clean.before);
            EXPECT_EQ(left == clean.after, k == clean.points) << "crash at point " << k;
        }
    }
}

// On a full disk the files written back need the room the appended ones took: recovery
// cuts every appended file back before it writes any kept one, wherever it is stopped.
TEST(Journal, RecoveryCutsAppendedFilesBackBeforeItWritesKeptOnes) {
    const CleanRun clean = clean_run();
    bool wrote_back = false;
    for (int r = 1;; ++r) {
        Session s;
        ASSERT_TRUE(killed_at(clean.points - 1, [&] { s.run([] { change(true); }); }));
        const Disk crashed = disk_bytes(s);
        ASSERT_TRUE(interrupted_change());
        if (!killed_at(r, [] { recover_interrupted_change(); })) break;
        const Disk now = disk_bytes(s);
        for (const char* kept : {"TEAMS.001", "LEAGUE.001"}) {
            if (now.at(kept) == crashed.at(kept)) continue;
            wrote_back = true;
            for (const char* appended : {"PLAYERS.001", "RPKCOL.001"})
                EXPECT_EQ(now.at(appended).size(), clean.before.at(appended).size())
                    << kept << " written back before " << appended << " was cut, point " << r;
        }
    }
    EXPECT_TRUE(wrote_back);
}

TEST(Journal, AFailedOrShortWriteUndoesTheChangeBeforeTheProgramEnds) {
    const CleanRun clean = clean_run();
    for (const WriteFault::Kind kind : {WriteFault::fail, WriteFault::short_write}) {
        for (int k = 1; k < clean.points; ++k) {
            Session s;
            RunResult r;
            {
                const FaultGuard fault({kind, k, 0});
                r = s.run([] { change(true); });
            }
            // EXTRA.DAT is written through the file layer unchecked: a fault there is
            // not seen, and the change goes on.
            if (r.outcome == Outcome::returned) continue;
            EXPECT_EQ(r.outcome, Outcome::program_ended) << k;
            EXPECT_EQ(differences(disk_bytes(s), clean.before), "") << "fault at point " << k;
        }
    }
}

TEST(Journal, LeftWithoutCommitTheChangeIsUndone) {
    for (void (*change_of)(bool) : {change, change_unnamed}) {
        const CleanRun clean = clean_run(change_of);
        Session s;
        s.run([&] { change_of(false); });
        EXPECT_EQ(differences(disk_bytes(s), clean.before), "");
    }
}

TEST(Journal, AWriteProtectedDiskWithAJournalIsLeftAsItIs) {
    Session s;
    const Disk before = disk_bytes(s);
    ASSERT_TRUE(killed_at(6, [&] { s.run([] { change(true); }); }));
    ASSERT_EQ(interrupted_change(), std::optional<std::string>("test change"));
    const Disk left = disk_bytes(s);
    chmod(s.dir().c_str(), 0555);
    const RecoveryResult result = recover_interrupted_change();
    chmod(s.dir().c_str(), 0755);
    EXPECT_EQ(result.outcome, Recovery::write_protected);
    EXPECT_EQ(result.operation, "test change");
    EXPECT_EQ(disk_bytes(s), left);
    const RecoveryResult undone = recover_interrupted_change();
    EXPECT_EQ(undone.outcome, Recovery::undone);
    EXPECT_EQ(disk_bytes(s), before);
}

TEST(Journal, AWriteProtectedFileRefusesTheChangeBeforeAnythingIsWritten) {
    Session s;
    const Disk before = disk_bytes(s);
    chmod(s.path("TEAMS").c_str(), 0444);
    const RunResult r = s.run([] { change(true); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_NE(s.find("TEAMS.001 is write-protected").first, 0) << s.screen_dump();
    EXPECT_EQ(disk_bytes(s), before);
}

}  // namespace
}  // namespace td::test
