// teamdisk-util import, dump and load as a user runs them.
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// Maps file names to their whole contents, so comparing two snapshots catches a changed byte as
// well as a file added or removed. The directory is left out of the key, which lets two disks in
// different places compare equal.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Replaces whatever the file held. Binary mode keeps line ends, NUL bytes and UTF-8 exactly as
// given, and the temporary stream is closed at the end of the statement, before a command reads
// the file.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool has(const UtilResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// The guide's example: three players typed into a spreadsheet in the plain export's
// columns, checked first, then brought onto a blank disk.
TEST(TeamdiskUtilImport, ThreePlayersFromASpreadsheetOntoABlankDisk) {
    TempDir t;
    const fs::path disk = t.path / "league";
    ASSERT_EQ(run_util("new " + disk.string()).status, 0);
    const fs::path csv = t.path / "players.csv";
    write_text(csv,
               "last_name,first_name,position_1,rating_1,position_2,rating_2,specialty_1,"
               "receiving_grade,injury,jersey\n"
               "Okafor,Chidi,QB,8,,,,,2,12\n"
               "Sörensen,Lars,WR,7,HB,4,TA,A,1,81\n"
               "\"Van Dyke, Jr.\",Pete,,,,,KO,,0,3\n");
    // Taken after the disk is created and before the dry run, so the comparison below shows that
    // --dry-run leaves the disk's files untouched.
    const auto blank = snapshot(disk);
    const UtilResult dry = run_util("import " + disk.string() + " " + csv.string() + " --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.output;
    EXPECT_TRUE(has(dry, "would add 3 players: 1-3")) << dry.output;
    EXPECT_TRUE(has(dry, "nothing was written (--dry-run)")) << dry.output;
    EXPECT_EQ(snapshot(disk), blank);

    const UtilResult done = run_util("import " + disk.string() + " " + csv.string());
    EXPECT_EQ(done.status, 0) << done.output;
    // The whole output is compared, so an additional warning or a different range of player
    // numbers fails here.
    EXPECT_EQ(done.output, "added 3 players: 1-3\nrebuilt the twenty sort indexes\n");
    // Sizes follow from the record lengths: three players of 80 bytes make 240, and the
    // alphabetical index holds one two-byte entry for each of them. SRT_KO has a single entry
    // because Van Dyke is the one row with the KO specialty.
    EXPECT_EQ(fs::file_size(disk / "PLAYERS.001"), 3u * 80);
    EXPECT_EQ(fs::file_size(disk / "RPKCOL.001"), 9u * 36);
    EXPECT_EQ(fs::file_size(disk / "LOCATORS.001"), 3u * 4);
    EXPECT_EQ(fs::file_size(disk / "SRT_ALP.001"), 3u * 2);
    EXPECT_EQ(fs::file_size(disk / "SRT_KO.001"), 1u * 2);
    const UtilResult players = run_util("export " + disk.string() + " players");
    // Columns the spreadsheet did not have come out empty or 0, while the accented name, the grade
    // A, the injury 1 and the jersey 81 keep their values.
    EXPECT_TRUE(has(players, "2,Sörensen,Lars,WR,7,HB,4,,,,,TA,0,,,,,,,A,0,0,1,81,"))
        << players.output;
    // The name contains a comma, so the export has to quote it again or the row would gain a
    // column.
    EXPECT_TRUE(has(players, "3,\"Van Dyke, Jr.\",Pete,")) << players.output;
    const UtilResult check = run_util("check " + disk.string());
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST(TeamdiskUtilImport, ABadFileIsReportedRowByRowAndNothingIsWritten) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk, "--players 960"));
    const fs::path csv = t.path / "fix.csv";
    write_text(csv, "pindex,rating_1\n5,9\n6,130\n2000,1\n");
    const auto before = snapshot(disk);
    const UtilResult r = run_util("import " + disk.string() + " " + csv.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, csv.string() + ":3: column rating_1: 130 is outside -128..127\n"))
        << r.output;
    EXPECT_TRUE(has(r, csv.string() + ":4: column pindex: player 2000 is past the pool"))
        << r.output;
    EXPECT_TRUE(has(r, "nothing was written")) << r.output;
    EXPECT_EQ(snapshot(disk), before);

    // Fixed, the change goes in; the player's team's summaries are recomputed.
    write_text(csv, "pindex,rating_1,locator_1\n5,9,40\n");
    const UtilResult fixed = run_util("import " + disk.string() + " " + csv.string());
    EXPECT_EQ(fixed.status, 0) << fixed.output;
    // The pindex column names an existing player, so the row changes him instead of adding a new
    // one.
    EXPECT_TRUE(has(fixed, "changed 1 player: 5\n")) << fixed.output;
    EXPECT_EQ(run_util("check " + disk.string()).status, 0);
}

TEST(TeamdiskUtilImport, DumpAndLoadGiveTheSameDisk) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk, "--players 960"));
    const fs::path doc = t.path / "league.json";
    // The output is redirected to a file, which is then the sole input for load.
    ASSERT_EQ(
        run_command(TEAMDISK_UTIL_BINARY, "dump " + disk.string() + " > " + doc.string()).status,
        0);
    const fs::path copy = t.path / "copy";
    const UtilResult load = run_util("load " + doc.string() + " " + copy.string());
    EXPECT_EQ(load.status, 0) << load.output;
    // The JSON has to carry everything the disk holds: the copy must match in file names and in
    // all bytes.
    EXPECT_EQ(snapshot(copy), snapshot(disk));

    // Loading onto the disk just made is refused, so load does not overwrite an existing one.
    const UtilResult again = run_util("load " + doc.string() + " " + copy.string());
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(has(again, "already holds a team disk")) << again.output;

    std::ifstream in(doc, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    const size_t at = text.find("\"rating_1\":");
    ASSERT_NE(at, std::string::npos);
    // The key with its quotes and colon is 11 characters, so the scan starts at the value and runs
    // over a minus sign and digits. A value such as -5 is replaced whole by 999, which is outside
    // the range -128..127.
    size_t end = at + 11;
    while (end < text.size() &&
           (text[end] == '-' || std::isdigit(static_cast<unsigned char>(text[end]))))
        ++end;
    text.replace(at, end - at, "\"rating_1\":999");
    write_text(t.path / "bad.json", text);
    const fs::path nowhere = t.path / "nowhere";
    const UtilResult bad =
        run_util("load " + (t.path / "bad.json").string() + " " + nowhere.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(has(bad, "rating_1: 999") && has(bad, "nothing was written")) << bad.output;
    // The refused load must not even leave an empty target directory behind.
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(TeamdiskUtilImport, TheSameSpreadsheetTwiceAddsItsPlayersOnceUnlessAllowed) {
    TempDir t;
    const fs::path disk = t.path / "league";
    ASSERT_EQ(run_util("new " + disk.string()).status, 0);
    const fs::path csv = t.path / "players.csv";
    write_text(csv, "last_name,first_name,position_1,jersey\nOkafor,Chidi,QB,12\nLee,Ann,WR,81\n");
    ASSERT_EQ(run_util("import " + disk.string() + " " + csv.string()).status, 0);
    const auto once = snapshot(disk);
    const UtilResult again = run_util("import " + disk.string() + " " + csv.string());
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(has(again, csv.string() +
                               ":2: column (row): player 1 Okafor Chidi has this name, first "
                               "position and jersey already (--allow-duplicates adds him all "
                               "the same)\n"))
        << again.output;
    EXPECT_TRUE(has(again, ":3: column (row): player 2 Lee Ann has this name")) << again.output;
    EXPECT_EQ(snapshot(disk), once);
    const UtilResult allowed =
        run_util("import " + disk.string() + " " + csv.string() + " --allow-duplicates");
    EXPECT_EQ(allowed.status, 0) << allowed.output;
    EXPECT_TRUE(has(allowed, "added 2 players: 3-4")) << allowed.output;
}

// What a hostile or mistaken file does to the commands that read JSON and CSV: a message
// at its line, status 1, the disk as it was; never an abort.
TEST(TeamdiskUtilImport, HostileFilesEndInAMessageNotAnAbort) {
    TempDir t;
    const fs::path disk = t.path / "league";
    ASSERT_EQ(run_util("new " + disk.string()).status, 0);
    struct Case {
        const char* file;
        std::string bytes;
        const char* command;  // FILE and DISK stand for the paths
        std::string message;
    };
    const std::vector<Case> cases = {
        {"x.json", "[{\"last_name\":\"A\",\"jersey\":1e999}]", "import DISK FILE",
         ":1: a number too large to read (1e999)\n"},
        {"x.json", "[{\"last_name\":\"A\",\"jersey\":1e999}]", "import DISK FILE --dry-run",
         ":1: a number too large to read (1e999)\n"},
        {"x.csv", "[{\"last_name\":\"A\",\n\"jersey\":1e999}]", "import DISK FILE",
         ":2: a number too large to read (1e999)\n"},
        {"x.csv", std::string("\xFF\xFEl\0a\0", 6), "import DISK FILE",
         ":1: UTF-16 text: save it as CSV UTF-8\n"},
        {"x.csv", "last_name\rA\r", "import DISK FILE",
         ":1: lines end in CR only: save it with line ends of LF or CR LF\n"},
        {"x.json", "{\"teamdisk\":\"1001\",\n\"x\":1e999}", "load FILE DISK.new",
         ":2: a number too large to read (1e999)\n"},
        {"x.json", std::string("{}\0{}", 5), "load FILE DISK.new",
         ":1: a NUL byte: the file is not text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file);
        const fs::path file = t.path / c.file;
        write_text(file, c.bytes);
        std::string command = c.command;
        // Replacing just the word DISK keeps a suffix that follows it, so DISK.new becomes a
        // sibling of the existing disk and load has a fresh target.
        command.replace(command.find("FILE"), 4, file.string());
        command.replace(command.find("DISK"), 4, disk.string());
        const auto before = snapshot(disk);
        const UtilResult r = run_util(command);
        // Status 1 together with a message tells an orderly refusal from a crash.
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(has(r, file.string() + c.message)) << r.output;
        EXPECT_TRUE(has(r, "nothing was written")) << r.output;
        EXPECT_EQ(snapshot(disk), before);
        // A load that fails while reading its document must not have created the new disk.
        EXPECT_FALSE(fs::exists(disk.string() + ".new"));
    }
}

}  // namespace
