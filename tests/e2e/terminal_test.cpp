// teamdisk in a real pseudo-terminal, its screen read back through a terminal emulator.
#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// "could not open NAME.001" for some data file NAME: which file is opened first is not
// the terminal's business.
bool names_a_data_file(const std::string& text) {
    const std::string lead = "could not open ";
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
        size_t i = at + lead.size();
        const size_t name = i;
        while (i < text.size() &&
               (std::isupper(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        if (i > name && text.compare(i, 4, ".001") == 0) return true;
    }
    return false;
}

struct ColourCase {
    const char* term;
    const char* arg;  // the command-line letter, or none
    int item_colour;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.term << (c.arg ? std::string(" ") + c.arg : std::string());
}

class TitleAndMenu : public ::testing::TestWithParam<ColourCase> {};

// xterm's own description names 8 colours; it still shows the bright ones.
INSTANTIATE_TEST_SUITE_P(Terminals, TitleAndMenu,
                         ::testing::Values(ColourCase{"xterm", nullptr, 14},
                                           ColourCase{"xterm-256color", "m", 6}),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             if (info.param.arg) name += std::string("_") + info.param.arg;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_P(TitleAndMenu, TitleMenuKeysAndAnOrderlyEnd) {
    Disk disk;
    Options o;
    o.dir = disk.tmp.path.string();
    o.term = GetParam().term;
    if (GetParam().arg) o.args = {GetParam().arg};
    Terminal t(o);

    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    EXPECT_TRUE(t.altscreen());
    EXPECT_EQ(t.text(10, 20, 3), "╔══");
    EXPECT_EQ(t.text(10, 60, 1), "╗");
    EXPECT_EQ(t.text(11, 20, 1), "║");
    EXPECT_EQ(t.text(16, 20, 1), "╚");
    EXPECT_EQ(t.text(16, 60, 1), "╝");
    for (int row = 10; row <= 16; ++row)
        EXPECT_TRUE(t.colours(row, 20, 41, 4, 7)) << "title row " << row;
    EXPECT_TRUE(t.colours(22, 1, 79, 15, 1));
    EXPECT_TRUE(t.colours(23, 1, 79, 15, 1));
    EXPECT_FALSE(t.bold(22, 1));  // bright white is a colour of its own here
    EXPECT_NE(t.text(22, 1, 79), std::string(79, ' '));

    t.send_lone_escape();  // any key leaves the title, Esc too, and at once
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    EXPECT_EQ(t.text(10, 15, 1), "╔");
    EXPECT_EQ(t.text(20, 65, 1), "╝");
    EXPECT_TRUE(t.colours(10, 15, 51, 12, 0));
    EXPECT_TRUE(t.colours(20, 15, 51, 12, 0));
    EXPECT_EQ(t.text(18, 26, 8), "7.  Exit");
    for (int row = 12; row <= 18; ++row)
        EXPECT_TRUE(t.colours(row, 26, 4, GetParam().item_colour, 0)) << "item row " << row;
    EXPECT_EQ(t.text(22, 1, 79), std::string(79, ' '));  // the credits went with the title
    EXPECT_EQ(t.cursor(), std::make_pair(18, 35));       // after "Exit "

    t.send("9");
    t.send_lone_escape();
    t.send("\x1b[A");  // an arrow key, whose scan code picks no item
    EXPECT_TRUE(t.wait_for([&] { return t.unread_input() == 0; }));
    EXPECT_EQ(t.text(12, 26, 26), "1.  Create Teams & Leagues");
    t.send("7abc");  // what follows the 7 is not left for the shell
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
    EXPECT_EQ(t.unread_input(), 0);
    EXPECT_FALSE(t.altscreen());
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_TRUE(t.modes_restored());
    EXPECT_FALSE(t.shows("Create Teams")) << t.dump();  // the shell's own screen is back
}

TEST(TerminalFallbacks, FramesByLocale) {
    const struct {
        const char* locale;
        const char* top;  // the left end of the title's top edge
        const char* side;
    } cases[] = {
        {"C", "┌──", "│"},            // no UTF-8: the terminal's line-drawing characters
        {"xx_YY.UTF-8", "╔══", "║"},  // asks for UTF-8 the machine lacks: C.UTF-8 serves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        Disk disk;
        Options o;
        o.dir = disk.tmp.path.string();
        o.locale = c.locale;
        Terminal t(o);
        ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
        EXPECT_EQ(t.text(10, 20, 3), c.top);
        EXPECT_EQ(t.text(12, 20, 1), c.side);
    }
}

TEST(TerminalFallbacks, EightColoursShowBrightAsBold) {
    Disk disk;
    Options o;
    o.dir = disk.tmp.path.string();
    o.term = "linux";
    Terminal t(o);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    EXPECT_TRUE(t.colours(15, 35, 11, 4, 7));
    EXPECT_FALSE(t.bold(15, 35));
    EXPECT_TRUE(t.colours(22, 1, 79, 7, 1));
    EXPECT_TRUE(t.bold(22, 1));
}

TEST(TerminalFallbacks, NoColoursShowLightGreyBackgroundsReversed) {
    Disk disk;
    Options o;
    o.dir = disk.tmp.path.string();
    o.term = "vt100";
    Terminal t(o);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    EXPECT_TRUE(t.reverse(15, 35));
    EXPECT_FALSE(t.reverse(22, 1));
    EXPECT_TRUE(t.bold(22, 1));
}

// The chosen line of the league list and the pool cursor stand out on every kind of
// terminal: in colour where there are colours, reversed where there are none.
TEST(TerminalFallbacks, TheHighlightShowsOnEveryTerminal) {
    const struct {
        const char* term;
        std::function<bool(const Terminal&, int, int)> highlighted;
    } cases[] = {
        {"xterm-256color",
         [](const Terminal& t, int r, int c) { return t.fg(r, c) == 15 && t.bg(r, c) == 6; }},
        {"linux", [](const Terminal& t, int r, int c) { return t.bg(r, c) == 6; }},
        {"vt100", [](const Terminal& t, int r, int c) { return t.reverse(r, c); }},
    };
    TempDir tmp;
    const fs::path disk = tmp.path / "disk";
    ASSERT_TRUE(make_demo_disk(disk, "--seed 7"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        Options o;
        o.dir = disk.string();
        o.term = c.term;
        Terminal t(o);
        ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
        t.send("x");
        ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
        t.send("1");
        ASSERT_TRUE(t.wait_for([&] { return t.shows("LEAGUES"); })) << t.dump();
        // League 1's name is highlighted; league 2's empty line is not.
        EXPECT_TRUE(c.highlighted(t, 14, 30)) << t.dump();
        EXPECT_FALSE(c.highlighted(t, 15, 30));
        EXPECT_FALSE(c.highlighted(t, 14, 25));  // its number stays plain
        t.send_lone_escape();
        ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
        t.send("2");
        ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
        ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();
        // The pool cursor is on the tenth line.
        EXPECT_TRUE(c.highlighted(t, 14, 2)) << t.dump();
        EXPECT_FALSE(c.highlighted(t, 13, 2));
        EXPECT_FALSE(c.highlighted(t, 15, 2));
    }
}

TEST(TerminalSize, ASmallTerminalIsAskedToGrowAndTheProgramWaits) {
    Disk disk;
    Options o;
    o.dir = disk.tmp.path.string();
    o.rows = 20;
    o.cols = 70;
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("teamdisk needs 80 columns and 25 lines"); }))
        << t.dump();
    EXPECT_TRUE(t.shows("this one has 70 columns and 20 lines"));
    t.send("x");  // not for the title the user cannot see
    t.resize(25, 80);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    EXPECT_FALSE(t.shows("needs 80 columns"));
    t.resize(25, 100);  // a larger terminal: the screen stays at the top left
    ASSERT_TRUE(t.wait_for(
        [&] { return t.text(15, 35, 11) == "Version 1.0" && t.text(10, 20, 1) == "╔"; }));
    t.send("x");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
}

struct SignalCase {
    const char* name;
    std::function<void(Terminal&, pid_t)> send;
    int status;
};

TEST(TerminalEnd, SignalsHandTheTerminalBack) {
    const SignalCase cases[] = {
        {"Ctrl-C", [](Terminal& t, pid_t) { t.send("\x03"); }, 130},
        {"SIGTERM", [](Terminal&, pid_t pid) { kill(pid, SIGTERM); }, 143},
        {"SIGHUP", [](Terminal&, pid_t pid) { kill(pid, SIGHUP); }, 129},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Disk disk;
        Options o;
        o.dir = disk.tmp.path.string();
        Terminal t(o);
        ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
        t.send("x");
        ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
        c.send(t, t.pid());
        EXPECT_TRUE(exited_with(t.wait_exit(), c.status));
        EXPECT_FALSE(t.altscreen());
        EXPECT_TRUE(t.cursor_visible());
        EXPECT_TRUE(t.modes_restored());
    }
}

// Ctrl-Z hands the terminal back and, on the return, the screen comes back whole without
// a key. Here the program's group has no shell to stop it for, so it goes on at once: the
// same return as after fg.
TEST(TerminalEnd, CtrlZAndBackShowsTheWholeScreenAgain) {
    Disk disk;
    Options o;
    o.dir = disk.tmp.path.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for([&] {
        return t.text(10, 15, 1) == "╔" && t.text(12, 26, 26) == "1.  Create Teams & Leagues" &&
               t.text(18, 26, 8) == "7.  Exit" && t.fg(12, 26) == 14;
    })) << t.dump();
    EXPECT_TRUE(t.altscreen());
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
    EXPECT_TRUE(t.modes_restored());
}

// A directory without a usable team disk is told in one line before the full screen
// starts: no title to dismiss first.
TEST(TerminalEnd, NoTeamDiskIsToldBeforeTheFullScreen) {
    struct Case {
        const char* what;
        const char* teamdisk;  // nullptr: no TEAMDISK file
        std::string said;      // after the directory's name
    };
    const Case cases[] = {
        {"no TEAMDISK", nullptr,
         " holds no team disk (no TEAMDISK file); make one with `teamdisk-util new DIR` or "
         "`teamdisk-util demo DIR`\n"},
        {"no disk number", "0999", " holds no disk number from 1000 to 2999 (or cannot be read)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.teamdisk) std::ofstream(dir.path / "TEAMDISK") << c.teamdisk;
        const std::string path = fs::canonical(dir.path).string();
        std::string said = c.said;
        for (size_t at; (at = said.find("DIR")) != std::string::npos;) said.replace(at, 3, path);
        Options o;
        o.dir = dir.path.string();
        o.stderr_to_pipe = true;
        Terminal t(o);
        EXPECT_TRUE(exited_with(t.wait_exit(), 1));
        EXPECT_FALSE(t.full_screen_seen());
        EXPECT_TRUE(t.modes_restored());
        const std::string lead = c.teamdisk ? "teamdisk: the TEAMDISK file of " : "teamdisk: ";
        EXPECT_EQ(t.error_output(), lead + path + said);
    }
    // With standard error on the terminal, the line stands there.
    TempDir empty;
    Options o;
    o.dir = empty.path.string();
    Terminal t(o);
    EXPECT_TRUE(exited_with(t.wait_exit(), 1));
    EXPECT_FALSE(t.full_screen_seen());
    EXPECT_TRUE(t.shows("holds no team disk (no TEAMDISK file)")) << t.dump();
}

// A disk of TEAMDISK alone: the first data file the program opens after the title is
// missing. What the program writes to standard error is kept apart.
Options disk_without_data_files(const TempDir& dir) {
    std::ofstream(dir.path / "TEAMDISK") << "1001";
    Options o;
    o.dir = dir.path.string();
    o.stderr_to_pipe = true;
    return o;
}

TEST(TerminalEnd, ADiskWithoutItsDataFilesEndsWithTheFileNamed) {
    TempDir dir;
    Terminal t(disk_without_data_files(dir));
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    t.send("x");
    EXPECT_TRUE(exited_with(t.wait_exit(), 1));
    EXPECT_TRUE(names_a_data_file(t.error_output())) << t.error_output();
    EXPECT_FALSE(t.altscreen());
    EXPECT_TRUE(t.modes_restored());
}

// The window of a fatal error stays on the screen until a key, and only then is the
// terminal handed back and the message written to standard error.
TEST(TerminalEnd, AFatalErrorShowsItsWindowUntilAKey) {
    TempDir dir;
    Terminal t(disk_without_data_files(dir));
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    t.send("x");
    int message_row = 0;
    ASSERT_TRUE(t.wait_for([&] {
        for (int r = 11; r <= 19; ++r)
            if (t.text(r, 16, 49).find("could not open") != std::string::npos) message_row = r;
        return message_row != 0;
    })) << t.dump();
    EXPECT_EQ(t.text(10, 15, 2), "╔═") << t.dump();
    EXPECT_EQ(t.text(10, 65, 1), "╗");
    EXPECT_EQ(t.text(20, 15, 1), "╚");
    EXPECT_EQ(t.text(20, 64, 2), "═╝");
    EXPECT_EQ(t.text(15, 15, 1), "║");
    EXPECT_EQ(t.text(15, 65, 1), "║");
    for (int r = 10; r <= 20; ++r) EXPECT_TRUE(t.colours(r, 15, 51, 15, 1)) << "row " << r;
    EXPECT_TRUE(t.altscreen());
    EXPECT_TRUE(t.error_output().empty()) << t.error_output();

    const auto key_sent = Clock::now();
    t.send(" ");
    EXPECT_TRUE(exited_with(t.wait_exit(), 1));
    // Well before the window would have gone by itself.
    EXPECT_LT(Clock::now() - key_sent, 4s);
    EXPECT_TRUE(names_a_data_file(t.error_output())) << t.error_output();
    EXPECT_FALSE(t.altscreen());
    EXPECT_TRUE(t.modes_restored());
}

TEST(TerminalEnd, WithoutATerminalTheProgramSaysWhy) {
    Disk disk;
    const std::string command =
        "cd " + disk.tmp.path.string() + " && " + TEAMDISK_BINARY + " </dev/null 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
    const int status = pclose(p);
    EXPECT_TRUE(exited_with(status, 1));
    EXPECT_NE(output.find("must be a terminal"), std::string::npos) << output;
}

}  // namespace
