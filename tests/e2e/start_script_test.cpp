// start.sh as a user runs it, in a copy of the tree whose setup and build only say what
// they would do: the programs it starts are the ones built for these tests.
#include <string>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// The copy: start.sh itself, scripts that print a build's kind of output (and fail when
// FAIL_BUILD is set), and the built programs linked in.
struct Clone {
    TempDir tmp;
    fs::path root = tmp.path / "clone";
    Clone() {
        fs::create_directories(root / "scripts");
        fs::create_directories(root / "build");
        fs::copy_file(fs::path(TEAMDISK_SOURCE_DIR) / "start.sh", root / "start.sh");
        script("scripts/setup.sh", "echo 'setup: every package is installed'\n");
        script("scripts/build.sh",
               "echo '[1/130] Building CXX object src/app/main.cpp.o'\n"
               "echo \"$@\" > \"$(dirname \"$0\")/../built\"\n"
               "if [ -n \"${FAIL_BUILD:-}\" ]; then echo 'main.cpp:1: error: boom'; exit 1; fi\n");
        fs::create_symlink(TEAMDISK_BINARY, root / "build/teamdisk");
        fs::create_symlink(TEAMDISK_UTIL_BINARY, root / "build/teamdisk-util");
    }
    void script(const std::string& name, const std::string& body) const {
        std::ofstream(root / name) << "#!/bin/sh\n" << body;
        fs::permissions(root / name, fs::perms::owner_all);
    }
    // Without a terminal: teamdisk itself then ends at once, saying it needs one.
    UtilResult start(const std::string& args, const std::string& env = "") const {
        return run_command("cd " + root.string() + " && " + env + " ./start.sh", args);
    }
};

TEST(StartScript, SaysOnOneLineWhatItDoesAndKeepsTheBuildsOutput) {
    Clone c;
    const UtilResult r = c.start("");
    EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
              "start.sh: setting up, building, making the demo disk in demo-disk, starting\n");
    EXPECT_EQ(r.output.find("Building CXX"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("setup:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("demo team disk 1001 made"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(c.root / "demo-disk/TEAMDISK"));
    EXPECT_NE(r.output.find("must be a terminal"), std::string::npos) << "teamdisk ran";
    std::ifstream built(c.root / "built");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(built), {}),
              "--target teamdisk teamdisk-util\n")
        << "the two programs only: no test or benchmark is built";

    // Once made, the disk is only started.
    const UtilResult again = c.start("");
    EXPECT_EQ(again.output.substr(0, again.output.find('\n') + 1),
              "start.sh: setting up, building, starting\n");

    // --verbose shows everything.
    const UtilResult verbose = c.start("--verbose");
    for (const char* text :
         {"setup: every package is installed", "Building CXX", "start.sh: starting\n"})
        EXPECT_NE(verbose.output.find(text), std::string::npos) << text << "\n" << verbose.output;
}

TEST(StartScript, AFailedBuildShowsItsOutput) {
    Clone c;
    const UtilResult r = c.start("", "FAIL_BUILD=1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("start.sh: setting up, building: failed\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("main.cpp:1: error: boom"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Building CXX"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(c.root / "demo-disk"));
}

TEST(StartScript, OnlyAnEmptyDirectoryIsMadeABlankDisk) {
    Clone c;
    const UtilResult typo = c.start("m");
    EXPECT_EQ(typo.status, 1);
    for (const char* text : {"there is no directory m; nothing was made", "mkdir m && ./start.sh m",
                             "build/teamdisk-util demo m", "./start.sh demo-disk m"})
        EXPECT_NE(typo.output.find(text), std::string::npos) << text << "\n" << typo.output;
    EXPECT_FALSE(fs::exists(c.root / "m"));
    EXPECT_FALSE(fs::exists(c.root / "built")) << "refused before the build";

    fs::create_directory(c.root / "empty");
    const UtilResult blank = c.start("empty");
    EXPECT_NE(blank.output.find("making a blank team disk in empty, starting\n"), std::string::npos)
        << blank.output;
    EXPECT_TRUE(fs::exists(c.root / "empty/TEAMDISK"));
    EXPECT_FALSE(fs::exists(c.root / "empty/PLAYERS.001") &&
                 fs::file_size(c.root / "empty/PLAYERS.001") > 0)
        << "a blank disk, not a demo one";

    std::ofstream(c.root / "file") << "x";
    EXPECT_EQ(c.start("file").status, 1);

    // A directory of other files is no blank disk: it is left as it is, and the user
    // told how to make one there.
    fs::create_directory(c.root / "papers");
    std::ofstream(c.root / "papers/.notes") << "x";
    const UtilResult papers = c.start("papers");
    EXPECT_EQ(papers.status, 1);
    for (const char* text : {"papers holds other files and no team disk; nothing was made",
                             "build/teamdisk-util new papers && ./start.sh papers",
                             "build/teamdisk-util demo papers && ./start.sh papers"})
        EXPECT_NE(papers.output.find(text), std::string::npos) << text << "\n" << papers.output;
    EXPECT_EQ(std::distance(fs::directory_iterator(c.root / "papers"), {}), 1);
    // One that holds a team disk besides is started as it is.
    ASSERT_EQ(run_util("new " + (c.root / "papers").string()).status, 0);
    EXPECT_NE(c.start("papers").output.find("start.sh: setting up, building, starting\n"),
              std::string::npos);
}

// In a real terminal: one line of the 80 columns stands above the full screen, and is
// still there when the program has handed the terminal back.
TEST(StartScript, TheLineIsSeenInTheTerminalBeforeTheProgramStarts) {
    Clone c;
    Options o;
    o.dir = c.root.string();
    o.program = (c.root / "start.sh").string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_text(18, 26, "7.  Exit")) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
    EXPECT_EQ(t.text(1, 1, 80),
              "start.sh: setting up, building, making the demo disk in demo-disk, starting     ")
        << t.dump();
    EXPECT_FALSE(t.shows("Building CXX")) << t.dump();
}

}  // namespace
