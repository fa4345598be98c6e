// teamdisk-util report as a user runs it.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// These tests run the util's report command as a child process and judge it by exit status,
// printed text and the files left behind. The map built here holds a directory's file names and
// raw bytes, so comparing two maps with == shows a changed, added or missing file at once. One
// test takes such snapshots around successful runs, the other around refused ones, where the
// output directory has to stay exactly as it was.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST(TeamdiskUtilReport, WritesTheSiteAndLeavesTheDiskAsItWas) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const auto before = contents(disk);
    const fs::path out = t.path / "site";
    const UtilResult r = run_util("report " + disk.string() + " " + out.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("report of 32 teams"), std::string::npos) << r.output;
    const auto site = contents(out);
    for (const char* name : {"index.html", "pool.html", "report.css", "team-1.html"})
        EXPECT_EQ(site.count(name), 1u) << name;
    // Every player has a page, the free agents too.
    int rostered = 0, agents = 0;
    // The result 2 means that both numbers were read, so neither count keeps its starting 0 by
    // accident.
    ASSERT_EQ(std::sscanf(r.output.c_str(), "report of 32 teams, %d rostered players and %d free",
                          &rostered, &agents),
              2)
        << r.output;
    // With no free agents the sum below would match even if their pages were left out.
    EXPECT_GT(agents, 0);
    size_t player_pages = 0;
    // rfind with position 0 can match only at the start of the name, and the comparison adds 1 or
    // 0 to the count.
    for (const auto& [name, text] : site) player_pages += name.rfind("player-", 0) == 0;
    EXPECT_EQ(player_pages, static_cast<size_t>(rostered + agents));
    EXPECT_EQ(contents(disk), before) << "the report only reads the disk";

    // Run again, OUT named with a trailing slash: the earlier report is replaced by the
    // same pages.
    const UtilResult again = run_util("report " + disk.string() + " " + out.string() + "/");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(contents(out), site);
}

TEST(TeamdiskUtilReport, ADamagedDiskOrAForeignOutWritesNothing) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    const fs::path out = t.path / "site";
    ASSERT_EQ(run_util("report " + disk.string() + " " + out.string()).status, 0);
    const auto earlier = contents(out);

    // PLAYERS cut inside a record: the disk is named, the earlier report stays whole.
    const fs::path players = disk / "PLAYERS.001";
    // Three bytes fewer leave the last record incomplete, which the message checked below has to
    // report.
    fs::resize_file(players, fs::file_size(players) - 3);
    UtilResult r = run_util("report " + disk.string() + " " + out.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("PLAYERS.001 ends in part of a record"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing was written"), std::string::npos) << r.output;
    EXPECT_EQ(contents(out), earlier);
    // PLAYERS.001 is still cut at this point, so the disk now has two faults. Only the status and
    // the absence of the output directory are checked, not which file is named.
    fs::remove(disk / "ST_PK.001");
    r = run_util("report " + disk.string() + " " + (t.path / "new").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(t.path / "new"));

    // A directory of other files is refused before the disk is read.
    const fs::path mine = t.path / "mine";
    fs::create_directory(mine);
    std::ofstream(mine / "letter.txt") << "keep";
    // t.path holds no team disk itself, so a complaint about letter.txt shows that OUT was looked
    // at first. The same disk argument with an unused OUT ends in status 2 further down.
    r = run_util("report " + t.path.string() + " " + mine.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("letter.txt, which is not part of a report"), std::string::npos)
        << r.output;
    EXPECT_EQ(contents(mine).size(), 1u);

    for (const std::string& args : {std::string("report"), "report " + disk.string()})
        EXPECT_EQ(run_util(args).status, 2) << args;
    r = run_util("report " + t.path.string() + " " + (t.path / "x").string());
    EXPECT_EQ(r.status, 2) << "no team disk";
    EXPECT_FALSE(fs::exists(t.path / "x"));
}

}  // namespace
