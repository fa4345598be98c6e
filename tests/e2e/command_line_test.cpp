// What teamdisk and teamdisk-util answer on the command line, without the full screen.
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

}  // namespace
