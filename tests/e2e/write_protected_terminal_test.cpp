// teamdisk in a real pseudo-terminal, run by an ordinary user on a copy of a disk made
// read-only with chmod -R a-w: it says so above the title, shows a team and leaves it
// without a write, and refuses a change before it is typed, going on.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

std::map<std::string, std::string> files_of(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

void write_protect(const fs::path& dir, bool on) {
    for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), on ? 0444 : 0644);
    chmod(dir.c_str(), on ? 0555 : 0755);
}

TEST(TerminalWriteProtected, AReadOnlyDiskIsLookedAtAndAChangeIsRefusedBeforeItIsTyped) {
    TempDir t;
    chmod(t.path.c_str(), 0755);  // the ordinary user must reach the disk
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk, "--players 1000"));
    const auto before = files_of(disk);
    write_protect(disk, true);

    Options o;
    o.dir = disk.string();
    if (getuid() == 0) {
        // Root may write whatever the modes say: the program runs as nobody, as a user would.
        o.program = "/usr/bin/setpriv";
        o.args = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", TEAMDISK_BINARY};
    }
    Terminal term(o);
    ASSERT_TRUE(term.wait_text(15, 35, "Version 1.0")) << term.dump();
    EXPECT_EQ(term.text(1, 1, 80),
              "This team disk is write-protected: you can look, not change" + std::string(21, ' '))
        << term.dump();
    EXPECT_TRUE(term.colours(1, 1, 59, 15, 0));
    term.send(" ");
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();

    // A team looked at on the draft screen and left: nothing to save, the menu again.
    term.send("2");
    term.send("\r\r\r");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("1991 ") || term.shows("Name"); }))
        << term.dump();
    term.send_lone_escape();
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();

    // C in the league editor: refused in a message box before a name is typed.
    term.send("1");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("Create Leagues"); })) << term.dump();
    term.send("C");
    ASSERT_TRUE(term.wait_for([&] { return term.shows("LEAGUE.001 is write-protected"); }))
        << term.dump();
    EXPECT_FALSE(term.shows("LEAGUE #1")) << term.dump();
    term.send("\r");
    ASSERT_TRUE(term.wait_for([&] { return !term.shows("LEAGUE.001 is write-protected"); }))
        << term.dump();
    EXPECT_TRUE(term.shows("Create Leagues")) << term.dump();
    term.send_lone_escape();
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();
    term.send("7");
    EXPECT_TRUE(exited_with(term.wait_exit(), 0));

    write_protect(disk, false);
    EXPECT_EQ(files_of(disk), before);
}

}  // namespace
