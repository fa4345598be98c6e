// teamdisk in a real pseudo-terminal, started on a disk whose last change was cut short.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

TEST(TerminalRecovery, AnInterruptedMergeIsUndoneAndSaidSoAboveTheTitle) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk, "--players 1000"));
    const auto players = fs::file_size(disk / "PLAYERS.001");
    // A merge killed after it appended a player: its journal stays behind.
    const pid_t child = fork();
    // The journal and open_disk_file are given no directory, so they work in the current one.
    // Changing it in a child leaves the test's own directory alone.
    if (child == 0) {
        if (chdir(disk.c_str()) != 0) _exit(1);
        td::Journal journal("merge");
        journal.appends("PLAYERS");
        // The journal must be begun before PLAYERS grows, or the append would have no record to be
        // undone from.
        journal.begin();
        td::open_disk_file("PLAYERS").append(std::string(80, 'x').data(), 80);
        // _exit runs no destructors, so the journal object gets no chance to tidy up, as in a
        // killed program.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(fs::file_size(disk / "PLAYERS.001"), players + 80);

    Options o;
    o.dir = disk.string();
    Terminal term(o);
    ASSERT_TRUE(term.wait_text(15, 35, "Version 1.0")) << term.dump();
    // The message has 64 characters, and 16 blanks fill the row to 80.
    EXPECT_EQ(term.text(1, 1, 80),
              "The last change to this disk was interrupted; it has been "
              "undone" +
                  std::string(16, ' '))
        << term.dump();
    EXPECT_TRUE(term.colours(1, 1, 64, 15, 0));
    // Checked with the title still up: the undo comes before any key.
    EXPECT_EQ(fs::file_size(disk / "PLAYERS.001"), players);
    EXPECT_FALSE(fs::exists(disk / "TEAMDISK.JNL"));
    term.send(" ");
    ASSERT_TRUE(term.wait_text(18, 26, "7.  Exit")) << term.dump();
    term.send("7");
    EXPECT_TRUE(exited_with(term.wait_exit(), 0));
}

}  // namespace
