// teamdisk-util's writing commands on a write-protected disk: one line naming the disk and
// the file, status 1, nothing written; a disk with nothing to change is not written at all.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

std::map<std::string, std::vector<uint8_t>> files_of(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename()] = bytes_of(e.path());
    return files;
}

void write_protect(const fs::path& dir, bool on) {
    for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), on ? 0444 : 0644);
    chmod(dir.c_str(), on ? 0555 : 0755);
}

TEST(UtilWriteProtected, WritingCommandsRefuseInOneLineAndWriteNothing) {
    TempDir t;
    const fs::path disk = t.path / "D";
    ASSERT_TRUE(make_demo_disk(disk, "--players 1000"));
    const fs::path csv = t.path / "new.csv";
    std::ofstream(csv) << "last_name,first_name,position_1,rating_1\nZZYZX,AL,QB,5\n";
    const auto before = files_of(disk);
    const std::string d = disk.string();
    const std::string refused = "teamdisk-util: " + d + ": ";
    const std::string nothing = " is write-protected; nothing was written\n";
    const struct {
        std::string args;
        std::string file;  // the file named; empty: any of the change's files
    } cases[] = {
        {"rebuild-indexes " + d, "SRT_ALP.001"},
        {"repair " + d, "TSLOTS.001"},
        {"import " + d + " " + csv.string(), ""},
    };
    write_protect(disk, true);
    for (const auto& c : cases) {
        const UtilResult r = run_util(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.output;
        if (!c.file.empty()) {
            EXPECT_EQ(r.output, refused + c.file + nothing) << c.args;
        } else {
            EXPECT_EQ(r.output.rfind(refused, 0), 0u) << c.args << "\n" << r.output;
            EXPECT_TRUE(r.output.ends_with(nothing)) << c.args << "\n" << r.output;
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        }
    }
    // A dry run writes nothing, so it may look at the disk.
    const UtilResult dry = run_util("import " + d + " " + csv.string() + " --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.output;
    write_protect(disk, false);
    EXPECT_EQ(files_of(disk), before);
}

// One file that may not be written, and nothing on the disk to mend: repair writes nothing,
// says so, and succeeds without a refusal.
TEST(UtilWriteProtected, RepairWithNothingToMendWritesNothing) {
    TempDir t;
    const fs::path disk = t.path / "D";
    ASSERT_TRUE(make_demo_disk(disk, "--players 1000"));
    const auto before = files_of(disk);
    chmod((disk / "TSLOTS.001").c_str(), 0444);
    const UtilResult r = run_util("repair " + disk.string());
    chmod((disk / "TSLOTS.001").c_str(), 0644);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "nothing to mend\n");
    EXPECT_EQ(files_of(disk), before);
}

}  // namespace
