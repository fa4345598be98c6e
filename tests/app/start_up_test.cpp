// What the program does to the disk it starts on: an interrupted change undone and said so
// above the title, a write-protected disk with a journal browsed as it is, and what an
// earlier run left over without a journal tidied away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

// A league of two teams, then a drop of the league killed after it wrote LEAGUE: the
// journal is left, and LEAGUE names no team.
void interrupted_drop(Session& s) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.team(1, 1, 1, "Aa", "Ants");
    b.team(1, 1, 1, "Bb", "Bees");
    b.write(s);
    const pid_t child = fork();
    if (child == 0) {
        Journal journal("league drop");
        journal.keeps("LEAGUE").keeps("TSLOTS").keeps("TEAMS");
        journal.begin();
        rewrite_disk_file("LEAGUE", std::vector<uint8_t>(6168, 0));
        _exit(0);  // as a kill would: nothing undone on the way out
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(interrupted_change());
}

TEST(StartUp, AnInterruptedChangeIsUndoneAndSaidSoAboveTheTitle) {
    Session s;
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.team(1, 1, 1, "Aa", "Ants");
    b.team(1, 1, 1, "Bb", "Bees");
    b.write(s);
    const std::vector<uint8_t> league = s.file("LEAGUE");
    interrupted_drop(s);
    ASSERT_NE(s.file("LEAGUE"), league);

    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_EQ(s.row_text(1), "The last change to this disk was interrupted; it has been undone" +
                                 std::string(16, ' '));
    EXPECT_TRUE(s.colours(1, 1, 64, 15, 0));
    EXPECT_EQ(s.text(12, 33, 14), "Team Disk Tool");
    EXPECT_EQ(s.file("LEAGUE"), league);
    EXPECT_FALSE(fs::exists(s.dir() + "/TEAMDISK.JNL"));

    // The next start has nothing to say.
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_EQ(s.row_text(1), std::string(80, ' '));
}

TEST(StartUp, AWriteProtectedDiskWithAJournalIsBrowsedAsItIsWithAWarning) {
    Session s;
    interrupted_drop(s);
    std::map<std::string, std::vector<uint8_t>> before;
    for (const auto& e : fs::directory_iterator(s.dir())) {
        std::ifstream in(e.path(), std::ios::binary);
        before[e.path().filename()] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        chmod(e.path().c_str(), 0444);
    }
    chmod(s.dir().c_str(), 0555);
    s.keys({" "});
    const RunResult r = s.run_program();
    chmod(s.dir().c_str(), 0755);
    EXPECT_EQ(r.outcome, Outcome::script_ended);
    EXPECT_NE(s.find("1.  Create Teams & Leagues").first, 0) << s.screen_dump();
    for (const auto& e : fs::directory_iterator(s.dir())) {
        std::ifstream in(e.path(), std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}),
                  before[e.path().filename()])
            << e.path();
        chmod(e.path().c_str(), 0644);
    }
    // The warning stood above the title before the key.
    Session again;
    interrupted_drop(again);
    for (const auto& e : fs::directory_iterator(again.dir())) chmod(e.path().c_str(), 0444);
    chmod(again.dir().c_str(), 0555);
    const RunResult title = again.run_program();
    chmod(again.dir().c_str(), 0755);
    for (const auto& e : fs::directory_iterator(again.dir())) chmod(e.path().c_str(), 0644);
    EXPECT_EQ(title.outcome, Outcome::script_ended);
    EXPECT_EQ(again.text(1, 1, 80),
              "The last change to this disk was interrupted; the disk is write-protected" +
                  std::string(7, ' '));
    EXPECT_EQ(again.text(2, 1, 20), std::string(20, ' '));
    EXPECT_TRUE(interrupted_change());
}

TEST(StartUp, LeftoversWithoutAJournalAreTidiedAwayInOneLine) {
    struct Case {
        bool leak, temporary;
        const char* line;
    } cases[] = {
        {true, true, "Tidied up: 1 unused team slot given back, 1 unfinished file removed"},
        {true, false, "Tidied up: 1 unused team slot given back"},
        {false, true, "Tidied up: 1 unfinished file removed"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        Session s;
        DiskBuilder b;
        b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
        b.team(1, 1, 1, "Aa", "Ants");
        if (c.leak) b.tslot_bytes[4] = 1;
        b.write(s);
        if (c.temporary) std::ofstream(s.path("LEAGUE") + ".new") << "half";
        // A file of that kind beside no file of the disk is not ours to remove.
        std::ofstream(s.dir() + "/NOTES.new") << "mine";
        ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
        std::string line = c.line;
        EXPECT_EQ(s.text(1, 1, 80), line + std::string(80 - line.size(), ' ')) << c.line;
        EXPECT_EQ(s.file("TSLOTS")[4], 0) << c.line;
        EXPECT_EQ(s.file("TSLOTS")[0], 1) << c.line;
        EXPECT_FALSE(fs::exists(s.path("LEAGUE") + ".new")) << c.line;
        EXPECT_TRUE(fs::exists(s.dir() + "/NOTES.new")) << c.line;
    }
}

// Every place of a division names its team's slot, the eighth too, in the last division
// of the last league as in the first: none of them is given back.
TEST(StartUp, TheTidyKeepsTheSlotOfEveryPlaceToTheEighth) {
    Session s;
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.team(1, 1, 1, "Aa", "Ants");
    b.league(6, "Omega").conference(6, 2, "West").division(6, 2, 4, "South");
    for (int p = 1; p <= 8; ++p) b.team(6, 2, 4, "City" + std::to_string(p), "Team");
    b.write(s);
    const std::vector<uint8_t> tslots = s.file("TSLOTS");
    ASSERT_EQ(s.run_program().outcome, Outcome::script_ended);
    EXPECT_EQ(s.row_text(1), std::string(80, ' '));
    EXPECT_EQ(s.file("TSLOTS"), tslots);
}

// Without LOCATORS, a disk that may not be written is browsed with the table rebuilt in
// memory: the draft screen opens, and no file is made.
TEST(StartUp, AWriteProtectedDiskWithoutLocatorsIsBrowsedWithThemInMemory) {
    Session s;
    DraftDisk disk(s, {2, 4, 5});
    fs::remove(s.path("LOCATORS"));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(s.dir())) {
        names.insert(e.path().filename());
        chmod(e.path().c_str(), 0444);
    }
    chmod(s.dir().c_str(), 0555);
    push(s, key_script({" ", "2", Enter, Enter, Enter}));
    const RunResult r = s.run_program();
    chmod(s.dir().c_str(), 0755);
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(s.dir())) {
        after.insert(e.path().filename());
        chmod(e.path().c_str(), 0644);
    }
    EXPECT_EQ(r.outcome, Outcome::script_ended);
    EXPECT_NE(s.find("1991 Boise Bats").first, 0) << s.screen_dump();
    EXPECT_EQ(after, names);
}

}  // namespace
}  // namespace td::test
