// The journal of a change to several files: undone after a crash at any point of the change,
// of the journal's own writing, or of the undoing itself.
#include "disk/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "disk/disk_files.h"
#include "platform/dos.h"
#include "support/directory_bytes.h"
#include "support/kill_points.h"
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

// Crashes here are power cuts: what was flushed is on the device.
bool killed_at(int k, const std::function<void()>& code) {
    return test::killed_at(k, code, true);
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

// What the change writes is learnt by the file layer: files it never named are put back
// too, a record written in place and a file grown.
TEST(Journal, FilesTheChangeNeverNamedAreUndoneToo) {
    Session s;
    s.write_file("TEAMS", std::vector<uint8_t>(20 * 514, 0x11));
    const Disk before = disk_bytes(s);
    s.run([] {
        Journal journal("unnamed");
        journal.begin();
        open_disk_file("TEAMS").write_at(3 * 514, std::vector<uint8_t>(514, 5).data(), 514);
        append("PLAYERS", std::vector<uint8_t>(80, 7));
        rewrite_disk_file("TSLOTS", std::vector<uint8_t>(10, 1));
    });
    EXPECT_EQ(differences(disk_bytes(s), before), "");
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

namespace td::test {
namespace {

// One record of TEAMS written in place, with the journal already on the disk from an
// earlier change, as every change but a disk's first finds it.
void settle_one_record() {
    Journal journal("settle");
    journal.keeps("TEAMS");
    journal.begin();
    open_disk_file("TEAMS").write_at(514, std::vector<uint8_t>(514, 3).data(), 514);
    journal.commit();
}

TEST(Journal, AChangeIsThreeFlushesAndOneThatWritesNothingNone) {
    Session s;
    {
        Journal nothing("nothing");
        nothing.keeps("TEAMS");
        nothing.begin();
        const FaultGuard counting({WriteFault::crash, 0, 0});
        nothing.commit();
        EXPECT_EQ(write_fault.syncs, 0);
        EXPECT_EQ(write_fault.count, 0);
    }
    EXPECT_FALSE(dos::find_file(journal_file_name)) << "no journal made for nothing";
    s.run([] { settle_one_record(); });  // the first change makes the journal
    const FaultGuard counting({WriteFault::crash, 0, 0});
    ASSERT_EQ(s.run([] { settle_one_record(); }).outcome, Outcome::returned);
    // The journal, the record, the journal closed.
    EXPECT_EQ(write_fault.syncs, 3);
    EXPECT_FALSE(interrupted_change());

    // Many records of one file, as an import changes players: not a flush of the journal
    // for each.
    s.write_file("PLAYERS", std::vector<uint8_t>(200 * 80, 1));
    const int before = write_fault.syncs;
    ASSERT_EQ(s.run([] {
                   Journal journal("import");
                   journal.keeps("PLAYERS");
                   journal.begin();
                   DiskFile players = open_disk_file("PLAYERS");
                   for (int p = 0; p < 200; p += 8)
                       players.write_at(p * 80, std::vector<uint8_t>(80, 2).data(), 80);
                   journal.commit();
               }).outcome,
              Outcome::returned);
    EXPECT_LE(write_fault.syncs - before, 5);
}

TEST(Journal, AFailedFlushOfTheDataNamesItsFile) {
    Session s;
    s.run([] { settle_one_record(); });
    int points = 0;
    {
        const FaultGuard counting({WriteFault::crash, 0, 0});
        s.run([] { settle_one_record(); });
        points = write_fault.count;
    }
    Session t;
    t.run([] { settle_one_record(); });
    const Disk first = disk_bytes(t);
    RunResult r;
    {
        // The flush of TEAMS: the second-last write point is the journal's closing.
        const FaultGuard fault({WriteFault::fail, points - 2, 0});
        r = t.run([] { settle_one_record(); });
    }
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_NE(t.find("could not write TEAMS.001").first, 0) << t.screen_dump();
    Disk left = disk_bytes(t), was = first;
    left.erase(journal_file_name);
    was.erase(journal_file_name);
    EXPECT_EQ(differences(left, was), "") << "undone";
}

// The hook sees what the change wrote, before and after, and what it writes itself is part
// of the change: undone with it by a kill before the commit point.
TEST(Journal, ThePreCommitHookSeesTheChangeAndItsWritesJoinIt) {
    Session s;
    s.write_file("TEAMS", std::vector<uint8_t>(20 * 514, 0x11));
    Change seen;
    set_pre_commit_hook([&](const Change& c) { seen = c; });
    s.run([] {
        Journal journal("record and more");
        journal.appends("PLAYERS").keeps("TEAMS").keeps_file("EXTRA.DAT");
        journal.begin();
        open_disk_file("TEAMS").write_at(514, std::vector<uint8_t>(514, 3).data(), 514);
        append("PLAYERS", std::vector<uint8_t>(80, 7));
        dos::open_or_create("EXTRA.DAT").write("abc", 3);
        journal.commit();
    });
    set_pre_commit_hook({});
    EXPECT_EQ(seen.operation, "record and more");
    std::map<std::string, ChangedFile> files;
    for (const ChangedFile& f : seen.files) files[f.name] = f;
    ASSERT_EQ(files.size(), 3u);
    const ChangedFile& teams = files["TEAMS.001"];
    ASSERT_EQ(teams.ranges.size(), 1u);
    EXPECT_EQ(teams.ranges[0].offset, 514);
    EXPECT_EQ(teams.ranges[0].before, std::vector<uint8_t>(514, 0x11));
    EXPECT_EQ(teams.ranges[0].after, std::vector<uint8_t>(514, 3));
    EXPECT_EQ(teams.length_before, 20 * 514);
    EXPECT_EQ(teams.length_after, 20 * 514);
    const ChangedFile& players = files["PLAYERS.001"];
    EXPECT_TRUE(players.ranges.empty());
    EXPECT_EQ(players.length_before, 0);
    EXPECT_EQ(players.length_after, 80);
    EXPECT_FALSE(files["EXTRA.DAT"].existed);
    EXPECT_EQ(files["EXTRA.DAT"].length_after, 3);

    // A record written, then the file cut short of it: its bytes after are none.
    set_pre_commit_hook([&](const Change& c) { seen = c; });
    s.run([] {
        Journal journal("cut");
        journal.keeps("TEAMS");
        journal.begin();
        DiskFile teams = open_disk_file("TEAMS");
        teams.write_at(514, std::vector<uint8_t>(514, 4).data(), 514);
        teams.file().truncate(100);
        journal.commit();
    });
    set_pre_commit_hook({});
    ASSERT_EQ(seen.files.size(), 1u);
    EXPECT_EQ(seen.files[0].length_after, 100);
    for (const ChangedRange& r : seen.files[0].ranges) {
        EXPECT_EQ(r.before, std::vector<uint8_t>(r.before.size(), r.offset == 514 ? 0x03 : 0x11))
            << r.offset;
        EXPECT_TRUE(r.after.empty()) << r.offset;
    }

    set_pre_commit_hook([](const Change&) {
        File log = dos::open_or_create("LOG.001");
        log.write("x", 1);
    });
    const CleanRun clean = clean_run();
    EXPECT_EQ(clean.after.count("LOG.001"), 1u);
    // Killed after the hook's write, before the commit point: undone whole.
    for (int k = clean.points - 4; k < clean.points - 1; ++k) {
        Session t;
        ASSERT_TRUE(killed_at(k, [&] { t.run([] { change(true); }); })) << k;
        EXPECT_EQ(recover_interrupted_change().outcome, Recovery::undone) << k;
        EXPECT_EQ(differences(disk_bytes(t), clean.before), "") << "killed at " << k;
    }
    set_pre_commit_hook({});
}

void write_named(const Session& s, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(s.dir() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void put_le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A change left open by a program that kept whole files in the journal is undone all the
// same: a file cut back, one written back whole, one made by the change removed.
TEST(Journal, AJournalOfTheEarlierFormatIsStillUndone) {
    Session s;
    const Disk before = disk_bytes(s);
    const std::vector<uint8_t> league = s.file("LEAGUE");
    std::vector<uint8_t> body;
    put_le(body, 0, 1);
    put_le(body, 5, 2);
    body.insert(body.end(), {'m', 'e', 'r', 'g', 'e'});
    put_le(body, 3, 2);
    auto entry = [&](int kind, const std::string& name, const std::vector<uint8_t>& bytes,
                     int64_t length) {
        put_le(body, static_cast<uint64_t>(kind), 1);
        put_le(body, name.size(), 1);
        body.insert(body.end(), name.begin(), name.end());
        put_le(body, static_cast<uint64_t>(length), 8);
        body.insert(body.end(), bytes.begin(), bytes.end());
    };
    entry(1, "PLAYERS.001", {}, 0);
    entry(2, "LEAGUE.001", league, static_cast<int64_t>(league.size()));
    entry(3, "NEW.DAT", {}, 0);
    uint32_t sum = 2166136261u;
    for (uint8_t b : body) sum = (sum ^ b) * 16777619u;
    std::vector<uint8_t> journal = {'T', 'D', 'J', 'O', 'U', 'R', 'N', '1', 'B', 'T', 'C', 'H'};
    put_le(journal, body.size(), 4);
    journal.insert(journal.end(), body.begin(), body.end());
    put_le(journal, sum, 4);
    write_named(s, journal_file_name, journal);
    s.write_file("PLAYERS", std::vector<uint8_t>(80, 1));
    s.write_file("LEAGUE", std::vector<uint8_t>(10, 2));
    write_named(s, "NEW.DAT", {1, 2, 3});

    EXPECT_EQ(interrupted_change(), std::optional<std::string>("merge"));
    const RecoveryResult result = recover_interrupted_change();
    EXPECT_EQ(result.outcome, Recovery::undone);
    EXPECT_EQ(result.operation, "merge");
    EXPECT_EQ(differences(disk_bytes(s), before), "");
}

}  // namespace
}  // namespace td::test
