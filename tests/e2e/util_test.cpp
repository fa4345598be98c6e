// teamdisk-util as a user runs it.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

TEST(TeamdiskUtil, NewMakesEveryFileOfABlankDisk) {
    TempDir t;
    const fs::path disk = t.path / "disk";
    // The last three digits of the disk number become the extension of its files: 2045 gives .045.
    const UtilResult r = run_util("new " + disk.string() + " --number 2045");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream teamdisk(disk / "TEAMDISK", std::ios::binary);
    std::string number((std::istreambuf_iterator<char>(teamdisk)), {});
    EXPECT_EQ(number, "2045");
    EXPECT_EQ(fs::file_size(disk / "LEAGUE.045"), 6168u);
    // One byte for each of 150 tslots.
    EXPECT_EQ(fs::file_size(disk / "TSLOTS.045"), 150u);
    // file_size throws when a file is missing, so this loop proves that each of these exists as
    // well as that it is empty.
    for (const char* empty :
         {"TEAMS.045", "PLAYERS.045", "LOCATORS.045", "RPKCOL.045", "ST_RUSH.045", "ST_PK.045",
          "SRT_ALP.045", "SRT_EB.045", "SRT_SS.045", "SRT_OA.045"})
        EXPECT_EQ(fs::file_size(disk / empty), 0u) << empty;
    // The count catches a file too many, which the checks by name would miss.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(disk)) ++files;
    EXPECT_EQ(
        files,
        1 + 34);  // TEAMDISK, LEAGUE, TEAMS, TSLOTS, PLAYERS, LOCATORS, RPKCOL, 8 ST_, 20 SRT_
    std::ifstream league(disk / "LEAGUE.045", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(league)), {});
    EXPECT_EQ(bytes, std::string(6168, '\0'));
}

TEST(TeamdiskUtil, RefusesADirectoryThatHoldsATeamDisk) {
    TempDir t;
    // The name is in small letters here, and the directory must still be taken for a team disk.
    std::ofstream(t.path / "teamdisk") << "1001";
    std::ofstream(t.path / "LEAGUE.001") << "keep";
    const UtilResult r = run_util("new " + t.path.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("already holds a team disk"), std::string::npos) << r.output;
    // The four bytes of "keep" are still there; a blank LEAGUE file would be 6168 bytes long.
    EXPECT_EQ(fs::file_size(t.path / "LEAGUE.001"), 4u);
}

// Reads in binary, so NUL bytes and line ends come through unchanged. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(TeamdiskUtil, DemoMakesAWholeDiskOnceAndRefusesToMakeItAgain) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    const UtilResult r =
        run_util("demo " + disk.string() + " --number 2045 --seed 9 --players 1000");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("32 teams, 1000 players"), std::string::npos) << r.output;
    EXPECT_EQ(file_text(disk / "TEAMDISK"), "2045");
    // 80 bytes a player make 80000. The teams take 514 bytes each, and the alphabetical index two
    // bytes a player.
    EXPECT_EQ(fs::file_size(disk / "PLAYERS.045"), 1000u * 80);
    EXPECT_EQ(fs::file_size(disk / "TEAMS.045"), 32u * 514);
    EXPECT_EQ(fs::file_size(disk / "SRT_ALP.045"), 1000u * 2);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(disk)) ++files;
    EXPECT_EQ(files, 1 + 34);

    // Kept to compare with the file after both commands were refused: neither demo nor new may
    // write over a disk that is there.
    const std::string players = file_text(disk / "PLAYERS.045");
    for (const char* command : {"demo ", "new "}) {
        const UtilResult again = run_util(command + disk.string() + " --number 2045");
        EXPECT_EQ(again.status, 1) << command;
        EXPECT_NE(again.output.find("already holds a team disk"), std::string::npos)
            << again.output;
    }
    EXPECT_EQ(file_text(disk / "PLAYERS.045"), players);
}

// Every file of the disk in the directory, by name.
std::map<std::string, std::string> files_of(const fs::path& disk) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(disk))
        files[e.path().filename().string()] = file_text(e.path());
    return files;
}

TEST(TeamdiskUtil, DemoDisksOfOtherNumbersHoldOtherPlayers) {
    TempDir t;
    // Each call needs a name of its own, since demo refuses a directory that already holds a disk.
    // EXPECT_TRUE is used because the lambda returns a value, which the ASSERT macros do not
    // allow.
    auto made = [&](const std::string& name, const std::string& options) {
        const fs::path disk = t.path / name;
        EXPECT_TRUE(make_demo_disk(disk, options)) << options;
        return files_of(disk);
    };
    // Without options: disk 1001 of seed 1, as it always was.
    EXPECT_EQ(made("plain", ""), made("seed1", "--number 1001 --seed 1"));
    // Without --seed, the seed follows the disk number: 1002 makes the disk of seed 2.
    const auto second = made("second", "--number 1002");
    // The whole disks are compared, TEAMDISK and extensions included, so both have to be made with
    // number 1002.
    EXPECT_EQ(second, made("seed2", "--number 1002 --seed 2"));
    // The number is the same on both sides, which leaves the seed as the cause of the difference.
    EXPECT_NE(second.at("PLAYERS.002"), made("same", "--number 1002 --seed 1").at("PLAYERS.002"));
}

// An 80-byte player record, laid out by hand: the last name and one position entry.
std::string player_record(const std::string& last_name, int position, int rating) {
    std::string r(80, '\0');
    // Byte 0 is the length of the name and its letters follow from byte 1. With the position at
    // byte 32, a name may have at most 31 letters; a longer one would be cut into by the two bytes
    // set below. What is not set stays zero.
    r[0] = static_cast<char>(last_name.size());
    r.replace(1, last_name.size(), last_name);
    r[32] = static_cast<char>(position);
    r[33] = static_cast<char>(rating);
    return r;
}

TEST(TeamdiskUtil, RebuildIndexesRewritesEveryIndexOfTheDisk) {
    TempDir t;
    const fs::path disk = t.path / "disk";
    ASSERT_EQ(run_util("new " + disk.string() + " --number 2045").status, 0);
    // Players are numbered by their place in the file: MOORE 1, ADAMS 2, KING 3. The index files
    // hold these numbers.
    std::ofstream(disk / "PLAYERS.045", std::ios::binary)
        << player_record("MOORE", 5, 3) << player_record("ADAMS", 5, 7)
        << player_record("KING", 1, 2);
    // A stale index of 20 bytes, longer than the right one of 6, so the test also shows that the
    // old tail is gone and not just overwritten at the front.
    std::ofstream(disk / "SRT_ALP.045", std::ios::binary) << std::string(20, '\x09');

    const UtilResult r = run_util("rebuild-indexes " + disk.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("sort indexes of " + disk.string() + " rebuilt"), std::string::npos)
        << r.output;
    // Two bytes a number, low byte first: 2, 3, 1 is ADAMS, KING, MOORE. The length is passed
    // because the text holds NUL bytes, at which a plain literal would end.
    EXPECT_EQ(file_text(disk / "SRT_ALP.045"), std::string("\x02\0\x03\0\x01\0", 6));
    // The two players with position 5, the higher rating first: ADAMS with 7 before MOORE with 3.
    EXPECT_EQ(file_text(disk / "SRT_QB.045"), std::string("\x02\0\x01\0", 4));
    EXPECT_EQ(file_text(disk / "SRT_EB.045"), std::string("\x03\0", 2));
    for (const char* empty : {"SRT_TE.045", "SRT_SS.045", "SRT_KO.045", "SRT_TA.045"})
        EXPECT_EQ(file_text(disk / empty), "") << empty;
}

TEST(TeamdiskUtil, RebuildIndexesRefusesWhatItCannotRebuild) {
    TempDir t;
    const UtilResult no_disk = run_util("rebuild-indexes " + t.path.string());
    // Status 2 stands for a directory that is no team disk; a disk that is there but lacks a file
    // gives 1, as below.
    EXPECT_EQ(no_disk.status, 2);
    EXPECT_NE(no_disk.output.find("holds no team disk"), std::string::npos) << no_disk.output;
    EXPECT_TRUE(fs::is_empty(t.path));

    const fs::path disk = t.path / "disk";
    ASSERT_EQ(run_util("new " + disk.string() + " --number 2045").status, 0);
    // TEAMDISK stays, so the directory still counts as a disk and the failure comes from opening
    // the players.
    fs::remove(disk / "PLAYERS.045");
    const UtilResult no_players = run_util("rebuild-indexes " + disk.string());
    EXPECT_EQ(no_players.status, 1);
    EXPECT_NE(no_players.output.find("could not open PLAYERS.045"), std::string::npos)
        << no_players.output;
    // The message of success must not appear beside the error.
    EXPECT_EQ(no_players.output.find("rebuilt"), std::string::npos) << no_players.output;
}

TEST(TeamdiskUtil, UsageAndBadArguments) {
    const UtilResult help = run_util("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"new", "demo", "rebuild-indexes"})
        EXPECT_NE(help.output.find(command), std::string::npos) << command;
    const UtilResult new_help = run_util("new --help");
    EXPECT_EQ(new_help.status, 0);
    EXPECT_NE(new_help.output.find("--number"), std::string::npos) << new_help.output;
    const UtilResult demo_help = run_util("demo --help");
    EXPECT_EQ(demo_help.status, 0);
    for (const char* text : {"--players", "--seed", "960"})
        EXPECT_NE(demo_help.output.find(text), std::string::npos) << text;
    TempDir t;
    const std::string dir = t.path.string();
    // The numbers 999 and 3000 and the player counts 959 and 1450 are out of range, 959 by one, as
    // 960 is accepted elsewhere. 12x shows that digits followed by a letter are refused, not read
    // as 12.
    for (const std::string& args :
         {std::string("new"), "new " + dir + " --number 999", "new " + dir + " --number 3000",
          "new " + dir + " --number 12x", std::string("frobnicate"), std::string("demo"),
          "demo " + dir + " --number 999", "demo " + dir + " --players 959",
          "demo " + dir + " --players 1450", "demo " + dir + " --players many",
          "demo " + dir + " --seed -1", std::string("rebuild-indexes")}) {
        // The program's name with colon and space is 15 characters long, the length compared at
        // the start of each line of the output.
        const UtilResult r = run_util(args);
        EXPECT_EQ(r.status, 2) << args;
        // Every line of it names the program.
        for (size_t at = 0; at < r.output.size(); at = r.output.find('\n', at) + 1)
            EXPECT_EQ(r.output.compare(at, 15, "teamdisk-util: "), 0) << args << "\n" << r.output;
    }
    // Each refusal comes before the first write: the directory these commands were given is still
    // empty.
    EXPECT_TRUE(fs::is_empty(t.path));
}

}  // namespace

TEST(TeamdiskUtil, CheckAndRepairADamagedDisk) {
    TempDir t;
    const fs::path disk = t.path / "disk";
    ASSERT_EQ(run_util("demo " + disk.string()).status, 0);
    EXPECT_EQ(run_util("check " + disk.string()).status, 0);
    {
        // Opening for both reading and writing keeps the contents; an output stream alone would
        // empty the file. Offset 149 is record 150, as records count from 1. Both streams close
        // with the block, before check runs.
        std::fstream tslots(disk / "TSLOTS.001", std::ios::binary | std::ios::in | std::ios::out);
        tslots.seekp(149);
        tslots.put(1);
        // The demo has 32 whole team records, so the seven bytes added at the end are the start of
        // a 33rd.
        std::ofstream(disk / "TEAMS.001", std::ios::binary | std::ios::app) << "partial";
    }
    const UtilResult found = run_util("check " + disk.string());
    EXPECT_EQ(found.status, 1);
    EXPECT_NE(
        found.output.find("TSLOTS.001: record 150: tslot is in use but no team place names it"),
        std::string::npos)
        << found.output;
    EXPECT_NE(found.output.find("TEAMS.001: record 33: partial record"), std::string::npos)
        << found.output;
    // The format does not change the status: errors found still give 1.
    const UtilResult json = run_util("check " + disk.string() + " --json");
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.output.find("\"file\": \"TSLOTS.001\""), std::string::npos) << json.output;

    const UtilResult repaired = run_util("repair " + disk.string());
    EXPECT_EQ(repaired.status, 0) << repaired.output;
    EXPECT_NE(repaired.output.find("tslot 150 given back"), std::string::npos) << repaired.output;
    // The clean result covers the cut-off team record too, though only the message about the tslot
    // is looked for above.
    const UtilResult after = run_util("check " + disk.string());
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(after.output, "no errors; no notes\n");
}

TEST(TeamdiskUtil, EverySubcommandGivesStatusTwoForADirectoryWithoutADisk) {
    // The input file lives in a second directory, because the first must still be empty at the
    // end.
    TempDir t, elsewhere;
    const std::string dir = t.path.string();
    const std::string rows = (elsewhere.path / "rows.csv").string();
    // A real file of rows, so that a missing input cannot be the reason for the refusal.
    std::ofstream(rows) << "last_name\nSMITH\n";
    // The list includes a path that does not exist, dir/none, and a report whose output directory
    // would lie inside dir. The disk is looked for before either is made.
    for (const std::string& args :
         {"check " + dir, "repair " + dir, "rebuild-indexes " + dir, "export " + dir + " teams",
          "export " + dir + "/none players", "report " + dir + " " + dir + "/out",
          "import " + dir + " " + rows, "dump " + dir, "schedule " + dir + " --league 1",
          "results " + dir + " " + rows, "results " + dir + " --undo-week 1 1",
          "new-season " + dir + " --league 1"}) {
        const UtilResult r = run_util(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("holds no team disk"), std::string::npos) << args << r.output;
    }
    EXPECT_TRUE(fs::is_empty(t.path)) << "nothing is made there";
}

TEST(TeamdiskUtil, AnUnknownSubcommandIsNamedWithTheRealOnes) {
    // Both messages below, for an unknown subcommand and for none at all, must give this same list
    // in this order. A new subcommand has to be added here.
    const std::string real =
        "new, demo, rebuild-indexes, check, repair, export, report, import, dump, load, schedule, "
        "results, new-season, log and undo";
    const UtilResult unknown = run_util("frobnicate /tmp");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output,
              "teamdisk-util: there is no subcommand frobnicate; the subcommands "
              "are " +
                  real + " (see teamdisk-util --help)\n");
    const UtilResult none = run_util("");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.output.find("a subcommand is required: " + real), std::string::npos)
        << none.output;
    // A real one after an option still reaches CLI11.
    EXPECT_EQ(run_util("--version").status, 0);
}

// Every status is in the help: the program's and each subcommand's.
TEST(TeamdiskUtil, TheHelpGivesEveryStatus) {
    const UtilResult help = run_util("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"Exit status: 0", "1 when", "2 for a usage error", "no team disk"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text << "\n" << help.output;
    for (const char* command : {"new", "demo", "rebuild-indexes", "check", "repair", "export"}) {
        const UtilResult r = run_util(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        // The position is kept so that the digits are looked for from the status sentence on; a 1
        // or 2 among the options before it would prove nothing.
        const size_t at = r.output.find("Exit status 0");
        // Stops here if the sentence is missing, since a search starting at npos finds nothing and
        // would only add more failures.
        ASSERT_NE(at, std::string::npos) << command << r.output;
        for (const char* status : {" 1 ", " 2 "})
            EXPECT_NE(r.output.find(status, at), std::string::npos) << command << r.output;
    }
}

// A note is true of a disk the program itself makes: printed with --notes, in JSON with
// its severity, and no reason for a status other than 0.
TEST(TeamdiskUtil, CheckPrintsNotesOnlyWhenAskedAndPassesThem) {
    TempDir t;
    const fs::path disk = t.path / "disk";
    ASSERT_EQ(run_util("demo " + disk.string()).status, 0);
    {
        // Slot 11 of unit 13 of the first team vacated: 44 + 26 x 10 + 2 x 12.
        std::fstream teams(disk / "TEAMS.001", std::ios::binary | std::ios::in | std::ios::out);
        // The table holds 26 bytes for each slot, two for each of 13 units. Ten slots are passed
        // over, 260 bytes, then twelve units, 24 bytes: 44 + 260 + 24 = 328. The first team's
        // record starts at 0, so this is also the offset in the file.
        teams.seekp(328);
        teams.put(0);
    }
    const UtilResult quiet = run_util("check " + disk.string());
    EXPECT_EQ(quiet.status, 0);
    // Without the option the note is counted but not printed, and the hint tells how to see it.
    // With the option the hint goes away, as the next check shows.
    EXPECT_EQ(quiet.output, "no errors; 1 note (see --notes)\n");
    const UtilResult notes = run_util("check " + disk.string() + " --notes");
    EXPECT_EQ(notes.status, 0);
    EXPECT_EQ(notes.output,
              "TEAMS.001: record 1 (Boston Harpooners): note: unit 13 is incomplete\n"
              "no errors; 1 note\n");
    // JSON carries the note without --notes being given.
    const UtilResult json = run_util("check " + disk.string() + " --json");
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.output.find("\"severity\": \"note\""), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"team\": \"Boston Harpooners\""), std::string::npos)
        << json.output;
}

// A change of the disk killed half way: PLAYERS grown under a journal never committed.
void interrupt_a_change(const fs::path& disk) {
    // The change is made in a child process, so its working directory and its unfinished journal
    // do not touch the test program.
    const pid_t child = fork();
    if (child == 0) {
        // The disk is reached through the working directory: the names below carry no path and no
        // extension.
        if (chdir(disk.c_str()) != 0) _exit(1);
        td::Journal journal("merge");
        // The order matters: the journal is told which file will grow, begin puts it in force, and
        // only then is the file appended to. That leaves what recovery needs to cut PLAYERS back.
        journal.appends("PLAYERS");
        journal.begin();
        td::open_disk_file("PLAYERS").append(std::string(80, 'x').data(), 80);
        // _exit ends the process without running destructors, so the journal object gets no chance
        // to clean up. Status 0 tells the parent that the child got this far.
        _exit(0);  // killed: nothing undone on the way out
    }
    int status = 0;
    // Waits for the child to end, so the caller sees the disk as it was left.
    waitpid(child, &status, 0);
    // ASSERT returns from this helper only; the test that called it goes on, and its own check of
    // the file size stops it if the setup failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TeamdiskUtil, AnInterruptedChangeIsAnErrorForCheckAndExportAndUndoneByRepair) {
    TempDir t;
    const fs::path disk = t.path / "disk";
    ASSERT_EQ(run_util("new " + disk.string()).status, 0);
    interrupt_a_change(disk);
    // One whole record of 80 bytes was added to an empty file. Its size alone does not look
    // damaged, so it is the journal that gives the interruption away.
    ASSERT_EQ(fs::file_size(disk / "PLAYERS.001"), 80u);
    // The advice is the same from check and export; just the beginning differs: check names the
    // journal, export the program and the directory.
    const std::string fix =
        "the last change to this disk was interrupted and is not undone yet: "
        "run teamdisk-util repair " +
        disk.string() + " (or start teamdisk on it) to undo it";

    const UtilResult check = run_util("check " + disk.string());
    EXPECT_EQ(check.status, 1);
    // The disk is checked as recovery will leave it: the player half merged is not listed.
    EXPECT_EQ(check.output, "TEAMDISK.JNL: " + fix + "\n");
    const UtilResult exported = run_util("export " + disk.string() + " players");
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.output, "teamdisk-util: " + disk.string() + ": " + fix + "\n");
    // Reading commands must leave the recovery to repair, so the journal and the added record are
    // both still there.
    EXPECT_TRUE(fs::exists(disk / "TEAMDISK.JNL")) << "check and export change nothing";
    EXPECT_EQ(fs::file_size(disk / "PLAYERS.001"), 80u);

    const UtilResult repaired = run_util("repair " + disk.string());
    EXPECT_EQ(repaired.status, 0) << repaired.output;
    // Position 0 means the notice of the undone change comes before anything else repair prints.
    EXPECT_EQ(repaired.output.find("teamdisk-util: " + disk.string() +
                                   ": The last change to this disk was interrupted; it has "
                                   "been undone\n"),
              0u)
        << repaired.output;
    EXPECT_FALSE(fs::exists(disk / "TEAMDISK.JNL"));
    // The file is back at its size from before the append, which is 0 on a blank disk.
    EXPECT_EQ(fs::file_size(disk / "PLAYERS.001"), 0u);
    EXPECT_EQ(run_util("check " + disk.string()).status, 0);
}

TEST(TeamdiskUtil, CheckTellsADirectoryWithoutADisk) {
    TempDir t;
    // Status 2 keeps a wrong directory apart from a disk with errors, for which check gives 1.
    EXPECT_EQ(run_util("check " + t.path.string()).status, 2);
}
