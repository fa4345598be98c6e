// The season's changes are all or nothing: killed at any write, flush or rename (in a
// child process) and then recovered, the disk is byte for byte the disk before the change
// or the disk after it; failing at any of them, the program ends with the disk before (or
// after, past the commit point).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "disk/journal.h"
#include "platform/dos.h"
#include "season/season_changes.h"
#include "support/directory_bytes.h"
#include "support/disk_builder.h"
#include "support/kill_points.h"
#include "support/session.h"

namespace td {
namespace {

using test::Disk;
using test::killed_at;
using test::Session;

// Tslots go to teams lowest free first, so Ants, Bees, Cats and Dogs hold 1 to 4, the numbers the
// schedule and results texts use, and the Eels of Beta hold 5.
void season_disk(Session& s) {
    test::DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.division(1, 1, 2, "South");
    b.team(1, 1, 1, "Aa", "Ants", 1, 0, 0);
    b.team(1, 1, 1, "Bb", "Bees", 0, 1, 0);
    b.team(1, 1, 2, "Cc", "Cats", 2, 0, 0);
    b.team(1, 1, 2, "Dd", "Dogs", 0, 2, 0);
    b.league(2, "Beta").conference(2, 1, "Only").division(2, 1, 1, "Lone");
    b.team(2, 1, 1, "Ee", "Eels");
    b.write(s);
}

const char* const schedule_text = "week,home,away\n1,2,1\n1,4,3\n2,1,3\n2,2,4\n";
const char* const week1 = "week,home,away,home score,away score\n1,2,1,21,3\n1,4,3,7,7\n";

void scheduled_disk(Session& s) {
    season_disk(s);
    ASSERT_TRUE(schedule_league({.league = 0, .from_name = "s", .from_text = schedule_text}).done);
}

void entered_disk(Session& s) {
    scheduled_disk(s);
    ASSERT_TRUE(enter_results_file({.file_name = "r", .text = week1}).done);
}

// prepare runs before any point is counted or any fault is armed, so the kills and failures land
// in run alone.
struct Change {
    const char* name;
    void (*prepare)(Session&);
    std::function<SeasonOutcome()> run;
};

// Undoing a week and starting a new season begin from a week already entered, hence entered_disk.
// League 0 is the builder's league 1, Alpha.
const Change changes[] = {
    {"schedule", season_disk, [] { return schedule_league({.league = 0}); }},
    {"schedule replaced", scheduled_disk,
     [] { return schedule_league({.league = 0, .rules = {.seed = 9}, .replace = true}); }},
    {"results", scheduled_disk,
     [] { return enter_results_file({.file_name = "r", .text = week1}); }},
    {"undo week", entered_disk, [] { return undo_results_week(0, 1); }},
    {"new season", entered_disk, [] { return start_new_season({.league = 0}); }},
};

struct Counted {
    Disk before, after;
    int points = 0;
};

// Runs the change once undisturbed, in its own session. The tests compare disks from other
// sessions with these two images, so prepare and run must give the same bytes each time.
Counted clean_run(const Change& c) {
    Session s;
    c.prepare(s);
    Counted out;
    out.before = test::without_journal(test::directory_bytes(s.dir()));
    SeasonOutcome result;
    out.points = test::write_points([&] { s.run([&] { result = c.run(); }); });
    EXPECT_TRUE(result.done) << c.name << ": " << result.error;
    out.after = test::without_journal(test::directory_bytes(s.dir()));
    // A change that left the disk as it was would make before and after equal, and the tests could
    // no longer tell undone from done.
    EXPECT_NE(out.after, out.before) << c.name;
    return out;
}

// The recovery calls take no path, so the session's directory is made the current one for them and
// the old one put back.
void recover(const Session& s) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(s.dir());
    recover_interrupted_change();
    remove_unfinished_rewrites();
    std::filesystem::current_path(back);
}

class SeasonAllOrNothing : public ::testing::Test {
protected:
    void SetUp() override { write_fault.flush = false; }
    // write_fault outlives a test, so its defaults are put back to keep an armed fault or the
    // flush setting from the next one.
    void TearDown() override { write_fault = {}; }
};

TEST_F(SeasonAllOrNothing, AKillAtAnyWriteLeavesTheDiskBeforeOrAfterOnceRecovered) {
    for (const Change& c : changes) {
        const Counted clean = clean_run(c);
        ASSERT_GT(clean.points, 0) << c.name;
        int undone = 0;
        for (int k = 1; k <= clean.points; ++k) {
            const std::string at = std::string(c.name) + ", killed at point " + std::to_string(k);
            Session s;
            c.prepare(s);
            // False here would mean the run ended without dying at point k.
            ASSERT_TRUE(killed_at(k, [&] { s.run([&] { c.run(); }); })) << at;
            recover(s);
            const Disk left = test::without_journal(test::directory_bytes(s.dir()));
            if (left == clean.before) {
                ++undone;
                continue;
            }
            EXPECT_EQ(test::differences(left, clean.after), "") << at;
        }
        // At least one kill has to end in the old disk; if each ended in the new one, no undoing
        // would have been tested.
        EXPECT_GT(undone, 0) << c.name;
    }
}

TEST_F(SeasonAllOrNothing, AFailedOrShortWriteEndsTheProgramWithTheDiskAsItWas) {
    for (const Change& c : changes) {
        const Counted clean = clean_run(c);
        for (const WriteFault::Kind kind : {WriteFault::fail, WriteFault::short_write}) {
            for (int k = 1; k <= clean.points; ++k) {
                const std::string at = std::string(c.name) +
                                       (kind == WriteFault::fail ? ", failed" : ", short") +
                                       " at point " + std::to_string(k);
                Session s;
                c.prepare(s);
                write_fault = {kind, k, 0};
                // The assignment above replaced the whole struct, flush included, so SetUp's
                // setting has to be made again.
                write_fault.flush = false;
                const test::RunResult r = s.run([&] { c.run(); });
                // Disarms the fault before the recovery call below, which would otherwise run with
                // it still set.
                write_fault = {.flush = false};
                // Nothing is left for the next start to undo.
                const std::filesystem::path back = std::filesystem::current_path();
                std::filesystem::current_path(s.dir());
                EXPECT_EQ(recover_interrupted_change().outcome, Recovery::nothing) << at;
                std::filesystem::current_path(back);
                // An unchanged disk is right only if the program ended; a run that carried on
                // would have hidden the failure.
                const Disk left = test::without_journal(test::directory_bytes(s.dir()));
                // A failure past the commit point leaves the change whole.
                if (left == clean.before)
                    EXPECT_EQ(r.outcome, test::Outcome::program_ended) << at;
                else
                    EXPECT_EQ(test::differences(left, clean.after), "") << at;
            }
        }
    }
}

}  // namespace
}  // namespace td
