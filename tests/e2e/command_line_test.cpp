// What teamdisk and teamdisk-util answer on the command line, without the full screen.
#include <fstream>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// In a terminal, in a directory without a team disk: the answer is printed on the plain
// terminal and the program ends at once, never showing its title.
TEST(CommandLine, HelpAndVersionAnswerOnThePlainTerminal) {
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {{"--help"}, {"Usage: teamdisk [m]", "A add, R remove, S sort", "S substitute", "Ctrl-C"}},
        {{"m", "--help"}, {"Usage: teamdisk [m]"}},
        {{"-h"}, {"Usage: teamdisk [m]"}},
        {{"--version"}, {"teamdisk 1.0"}},
        {{"x", "--version", "--help"}, {"teamdisk 1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir empty;
        Options o;
        o.dir = empty.path.string();
        o.args = c.args;
        Terminal t(o);
        EXPECT_TRUE(exited_with(t.wait_exit(), 0)) << t.dump();
        for (const char* text : c.shown) EXPECT_TRUE(t.shows(text)) << text << "\n" << t.dump();
        EXPECT_FALSE(t.shows("Version 1.0")) << t.dump();
    }
}

// The one version of the build, the same one the title window shows; an answer that
// cannot be written is a failure.
TEST(CommandLine, BothProgramsGiveTheVersionAndFailWhenItCannotBeWritten) {
    const UtilResult teamdisk = run_command(TEAMDISK_BINARY, "--version </dev/null");
    EXPECT_EQ(teamdisk.status, 0);
    EXPECT_EQ(teamdisk.output, "teamdisk 1.0\n");
    const UtilResult util = run_util("--version");
    EXPECT_EQ(util.status, 0);
    EXPECT_EQ(util.output, "teamdisk-util 1.0\n");
    for (const char* args : {"--version", "--help"}) {
        EXPECT_EQ(run_command(TEAMDISK_BINARY, std::string(args) + " >/dev/full").status, 1)
            << args;
        EXPECT_EQ(run_util(std::string(args) + " >/dev/full").status, 1) << args;
    }
}

// The keys this program adds to the screens are named wherever the keys are listed: in
// the usage and in both manual pages, each with what it does.
TEST(CommandLine, TheUsageAndBothManualPagesNameTheKeysOfOurOwn) {
    const struct {
        const char* page;  // the usage when none
        std::vector<const char*> said;
    } cases[] = {
        {nullptr,
         {"O owner marks", "V free agents", "P count by position", "M move a roster player",
          "F1, ?"}},
        {"man/teamdisk.1.in",
         {".B O\nOwner marks", ".B V\nShow all the players", ".B P\nCount the roster",
          ".B M\nMove a roster player", ".B F1\nshows a window", ".B ?\nwhere nothing"}},
        {"man/teamdisk-util.1.in",
         {".RB ( O\nowner marks", ".B V\nfree agents", ".B P\ncount by position",
          ".B M\nmove to another team", ".B F1\nor\n.BR ? )"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page ? c.page : "usage");
        std::string text;
        if (c.page) {
            std::ifstream in(fs::path(TEAMDISK_SOURCE_DIR) / c.page);
            ASSERT_TRUE(in);
            text.assign(std::istreambuf_iterator<char>(in), {});
        } else {
            const UtilResult usage = run_command(TEAMDISK_BINARY, "-h </dev/null");
            EXPECT_EQ(usage.status, 0);
            text = usage.output;
        }
        for (const char* said : c.said) EXPECT_NE(text.find(said), std::string::npos) << said;
    }
}

}  // namespace
