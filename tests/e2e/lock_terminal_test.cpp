// One program per team disk: a second teamdisk, or a teamdisk-util command that writes,
// is refused while teamdisk runs on the disk.
#include <map>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

const std::string in_use = "is in use by another program";

// Every file of the directory with its bytes: a lock file left behind shows here too.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

TEST(OneProgramPerDisk, ASecondTeamdiskIsRefusedAndTheFirstGoesOn) {
    Disk disk;
    const auto before = snapshot(disk.tmp.path);
    Options o;
    o.dir = disk.tmp.path.string();
    Terminal first(o);
    ASSERT_TRUE(first.wait_text(15, 35, "Version 1.0")) << first.dump();
    first.send_lone_escape();
    ASSERT_TRUE(first.wait_text(18, 26, "7.  Exit")) << first.dump();

    // The message is seen once the second program's terminal is back, wherever standard
    // error goes.
    for (const bool to_pipe : {true, false}) {
        SCOPED_TRACE(to_pipe ? "standard error to a pipe" : "standard error the terminal");
        Options second_options = o;
        second_options.stderr_to_pipe = to_pipe;
        Terminal second(second_options);
        EXPECT_TRUE(exited_with(second.wait_exit(), 1));
        EXPECT_FALSE(second.altscreen());
        EXPECT_TRUE(second.modes_restored());
        std::string said = to_pipe ? second.error_output() : second.dump();
        // A line longer than the terminal goes on at the start of the next row.
        if (!to_pipe) std::erase(said, '\n');
        EXPECT_NE(said.find(in_use), std::string::npos) << said;
        EXPECT_NE(said.find("teamdisk: the team disk in "), std::string::npos)
            << "the message starts with the program's name: " << said;
        if (to_pipe) {
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        }
        EXPECT_NE(said.find(disk.tmp.path.filename().string()), std::string::npos)
            << "the message names the disk's directory: " << said;
        EXPECT_EQ(snapshot(disk.tmp.path), before);
    }

    // The first still answers its keys: into the merge and back, and out.
    first.send("6");
    ASSERT_TRUE(first.wait_text(6, 16, " Path to Merge FROM: ")) << first.dump();
    first.send_lone_escape();
    ASSERT_TRUE(first.wait_text(18, 26, "7.  Exit")) << first.dump();
    first.send("7");
    EXPECT_TRUE(exited_with(first.wait_exit(), 0));
    EXPECT_EQ(snapshot(disk.tmp.path), before) << "no lock file is left behind";

    Terminal again(o);
    EXPECT_TRUE(again.wait_text(15, 35, "Version 1.0")) << "the disk is free again";
}

TEST(OneProgramPerDisk, TeamdiskUtilWritesNothingOnADiskTeamdiskRunsOn) {
    struct Case {
        const char* command;
        bool disk_there;  // else the disk's files are taken away while teamdisk runs
    };
    const Case cases[] = {{"rebuild-indexes", true}, {"new", false}, {"demo", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TempDir tmp;
        std::string error;
        ASSERT_TRUE(td::create_blank_disk(tmp.path.string(), 1001, error)) << error;
        Options o;
        o.dir = tmp.path.string();
        Terminal t(o);
        ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
        // teamdisk starts only on a team disk; the lock is on the directory, and stays
        // when the files go.
        if (!c.disk_there)
            for (const auto& e : fs::directory_iterator(tmp.path)) fs::remove(e.path());
        const auto before = snapshot(tmp.path);

        const UtilResult refused = run_util(std::string(c.command) + " " + tmp.path.string());
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find(in_use + "; nothing was changed"), std::string::npos)
            << refused.output;
        EXPECT_EQ(snapshot(tmp.path), before);

        if (c.disk_there) {
            t.send_lone_escape();
            ASSERT_TRUE(t.wait_text(18, 26, "7.  Exit")) << t.dump();
            t.send("7");
        } else {
            t.send("x");  // the files it opens after the title are gone: it ends
        }
        EXPECT_TRUE(exited_with(t.wait_exit(), c.disk_there ? 0 : 1));
        const UtilResult accepted = run_util(std::string(c.command) + " " + tmp.path.string());
        EXPECT_EQ(accepted.status, 0) << accepted.output;
    }
}

}  // namespace
