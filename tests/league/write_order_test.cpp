// The order in which copies, drops and creates write LEAGUE, TSLOTS and TEAMS: a crash or a
// failed write at any point leaves no place naming a free tslot and no tslot named twice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "draft/draft_screen.h"
#include "dupe/duplicate_league.h"
#include "dupe/duplicate_team.h"
#include "league/league_editor.h"
#include "platform/dos.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/kill_points.h"
#include "support/session.h"

namespace td::test {
namespace {

struct Files {
    std::vector<uint8_t> league, tslots, teams;
    bool operator==(const Files&) const = default;
};
Files files(const Session& s) {
    return {s.file("LEAGUE"), s.file("TSLOTS"), s.file("TEAMS")};
}

// What is wrong with the disk, empty when nothing: every place names nothing or a tslot
// 1..150 that TSLOTS has in use, whose TEAMS record is whole and carries that tslot, and
// no two places name the same tslot. A tslot in use that no place names is allowed.
std::string disk_faults(const Files& f) {
    std::string faults;
    std::vector<int> named(151, 0);
    for (int l = 1; l <= 6; ++l)
        for (int c = 1; c <= 2; ++c)
            for (int d = 1; d <= 4; ++d)
                for (int p = 1; p <= 8; ++p) {
                    const size_t at = place_at(l, c, d, p);
                    if (at + 2 > f.league.size()) continue;
                    const int tslot = le16_at(f.league, at);
                    if (tslot == 0) continue;
                    const std::string where = "place " + std::to_string(l) + "." +
                                              std::to_string(c) + "." + std::to_string(d) + "." +
                                              std::to_string(p) + " names tslot " +
                                              std::to_string(tslot);
                    if (tslot < 1 || tslot > 150) {
                        faults += where + ", out of range; ";
                        continue;
                    }
                    if (++named[static_cast<size_t>(tslot)] == 2)
                        faults += where + ", named twice; ";
                    const size_t slot = static_cast<size_t>(tslot - 1);
                    if (slot >= f.tslots.size() || f.tslots[slot] == 0)
                        faults += where + ", free; ";
                    const size_t record = team_record_at(tslot);
                    if (record + 514 > f.teams.size() || f.teams[record + 32] != tslot)
                        faults += where + ", without its record; ";
                }
    return faults;
}

// Writes never fault unless a test sets the hook, and the hook is clear again after it.
struct FaultGuard {
    explicit FaultGuard(WriteFault fault) { write_fault = fault; }
    ~FaultGuard() { write_fault = {}; }
};

// League 1 of five teams (tslot 3 free in between, so that copies fill it first) in two
// conferences, and league 2 of one team.
void league_disk(const Session& s) {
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

void draft_disk(const Session& s) {
    DraftDisk disk(s, {2, 4, 5});
}

void edit_leagues() {
    create_teams_and_leagues();
}
void copy_league() {
    duplicate_league();
}
void copy_team() {
    duplicate_team();
}
void draft() {
    draft_players();
}

struct Operation {
    const char* name;
    void (*prepare)(const Session&);
    void (*run)();
    std::vector<Keystroke> keys;
};

const Operation league_copy{"league copy", league_disk, copy_league,
                            key_script({Enter, "3", Enter})};
const Operation team_copy{"team copy", league_disk, copy_team,
                          key_script({Enter, Enter, Enter, Enter, Enter, Enter, "2", Enter})};
const Operation team_create{
    "team create", league_disk, edit_leagues,
    key_script({Enter, Enter, Enter, "4", "C", "Gg", Enter, "Gnus", Enter, Enter})};
const Operation team_drop{"team drop", league_disk, edit_leagues,
                          key_script({Enter, Enter, Enter, "2", "D", "y", Enter})};
const Operation division_drop{"division drop", league_disk, edit_leagues,
                              key_script({Enter, Enter, "D", "y", Esc, Esc, Esc})};
const Operation conference_drop{"conference drop", league_disk, edit_leagues,
                                key_script({Enter, "D", "y", Esc, Esc})};
const Operation league_drop{"league drop", league_disk, edit_leagues, key_script({"D", "y", Esc})};
const Operation draft_settle{"draft settle", draft_disk, draft,
                             key_script({Enter, Enter, Enter, "a", Up, "A", Esc})};

struct CleanRun {
    Files before, after;
    int writes = 0;
};

// Runs the operation without a fault, counting its writes.
CleanRun clean_run(const Operation& op) {
    Session s;
    op.prepare(s);
    CleanRun run;
    run.before = files(s);
    {
        // A fault kind with no write number to match only counts.
        const FaultGuard counting({WriteFault::crash, 0, 0});
        push(s, op.keys);
        const RunResult r = s.run(op.run);
        EXPECT_EQ(r.outcome, Outcome::returned) << op.name << "\n" << s.screen_dump();
        EXPECT_EQ(s.keys_left(), 0u) << op.name;
        run.writes = write_fault.count;
    }
    run.after = files(s);
    EXPECT_NE(run.after, run.before) << op.name << " changed nothing";
    EXPECT_EQ(disk_faults(run.after), "") << op.name;
    return run;
}

TEST(WriteOrder, TheCheckerFindsEachFault) {
    Session s;
    league_disk(s);
    const Files good = files(s);
    EXPECT_EQ(disk_faults(good), "");
    struct Case {
        const char* what;
        void (*damage)(Files&);
        const char* found;
    };
    const Case cases[] = {
        {"a named tslot freed", [](Files& f) { f.tslots[4] = 0; }, ", free; "},
        {"a short TSLOTS", [](Files& f) { f.tslots.resize(5); }, "tslot 7, free; "},
        {"a tslot named twice", [](Files& f) { f.league[place_at(1, 1, 1, 4)] = 2; },
         "tslot 2, named twice; "},
        {"a tslot out of range", [](Files& f) { f.league[place_at(1, 1, 1, 4)] = 151; },
         ", out of range; "},
        {"a cleared record", [](Files& f) { f.teams[team_record_at(4) + 32] = 0; },
         "tslot 4, without its record; "},
        {"a TEAMS file cut into the last record", [](Files& f) { f.teams.resize(514 * 7 - 1); },
         "tslot 7, without its record; "},
    };
    for (const Case& c : cases) {
        Files bad = good;
        c.damage(bad);
        EXPECT_NE(disk_faults(bad).find(c.found), std::string::npos) << c.what;
    }
    Files unnamed = good;
    unnamed.tslots[2] = 1;  // in use and named by no place: what a crash may leave
    EXPECT_EQ(disk_faults(unnamed), "");
}

// League 2's team shares tslot 2 with a team of league 1, as a damaged disk may have it.
void shared_tslot_disk(const Session& s) {
    league_disk(s);
    std::vector<uint8_t> league = s.file("LEAGUE");
    league[place_at(2, 1, 1, 1)] = 2;
    s.write_file("LEAGUE", league);
}

TEST(WriteOrder, DroppingATeamWhoseTslotAnotherPlaceNamesKeepsItForThatPlace) {
    for (Operation op : {team_drop, division_drop, league_drop}) {
        op.prepare = shared_tslot_disk;
        const CleanRun run = clean_run(op);
        EXPECT_NE(disk_faults(run.before), "");
        EXPECT_EQ(run.after.tslots[1], 1) << op.name;
        EXPECT_EQ(run.after.teams[team_record_at(2) + 32], 2) << op.name;
    }
}

// A crash at each write of the operation, in a child process: the disk it leaves is sound,
// and LEAGUE and TSLOTS each hold the bytes from before or from after the operation.
TEST(WriteOrder, ACrashAtAnyWriteLeavesNoPlaceNamingAFreeTslot) {
    for (const Operation* op : {&league_copy, &team_copy, &team_create, &team_drop, &division_drop,
                                &conference_drop, &league_drop}) {
        const CleanRun clean = clean_run(*op);
        ASSERT_GT(clean.writes, 0) << op->name;
        for (int k = 1; k <= clean.writes; ++k) {
            Session s;
            op->prepare(s);
            const std::string at = std::string(op->name) + ", crash at write " + std::to_string(k) +
                                   " of " + std::to_string(clean.writes);
            ASSERT_TRUE(killed_at(
                k,
                [&] {
                    push(s, op->keys);
                    s.run(op->run);
                },
                true))
                << at;
            const Files left = files(s);
            EXPECT_EQ(disk_faults(left), "") << at;
            EXPECT_TRUE(left.league == clean.before.league || left.league == clean.after.league)
                << at << ": LEAGUE half made";
            EXPECT_TRUE(left.tslots == clean.before.tslots || left.tslots == clean.after.tslots)
                << at << ": TSLOTS half made";
        }
    }
}

// A write that fails or is cut short at each point: the program ends with its message and
// status 1, and the disk is sound.
TEST(WriteOrder, AFailedOrShortWriteEndsTheProgramWithTheDiskSound) {
    for (const Operation* op : {&league_copy, &team_create, &draft_settle}) {
        const CleanRun clean = clean_run(*op);
        ASSERT_GT(clean.writes, 0) << op->name;
        for (const WriteFault::Kind kind : {WriteFault::fail, WriteFault::short_write}) {
            for (int k = 1; k <= clean.writes; ++k) {
                const std::string at = std::string(op->name) +
                                       (kind == WriteFault::fail ? ", failed" : ", short") +
                                       " write " + std::to_string(k);
                Session s;
                op->prepare(s);
                push(s, op->keys);
                RunResult r;
                {
                    const FaultGuard fault({kind, k, 0});
                    r = s.run(op->run);
                }
                EXPECT_EQ(r.outcome, Outcome::program_ended) << at;
                EXPECT_EQ(r.status, 1) << at;
                EXPECT_NE(s.find("could not write ").first, 0) << at << "\n" << s.screen_dump();
                EXPECT_EQ(disk_faults(files(s)), "") << at;
            }
        }
    }
}

}  // namespace
}  // namespace td::test
