/*
 * Checks the message start_problem gives for the current directory, empty when a disk can be used.
 * One temporary directory passes through several states in order: without a disk, with a blank
 * one, with bad disk numbers, then with the file name in lower case.
 */
#include "app/start_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "disk/blank_disk.h"
#include "support/temp_dir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// The start-up check of the current directory, run in the directory.
std::string problem_in(const fs::path& dir) {
    // The current directory belongs to the whole process, so it is put back before the caller goes
    // on.
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    const std::string problem = start_problem();
    fs::current_path(back);
    return problem;
}

TEST(StartCheck, NamesTheDirectoryAndHowToMakeADisk) {
    test::TempDir t;
    // The path is resolved first, since a temporary directory may lie behind a symbolic link and
    // the message names the real one.
    const std::string dir = fs::canonical(t.path).string();
    EXPECT_EQ(problem_in(t.path), "teamdisk: " + dir +
                                      " holds no team disk (no TEAMDISK file); make one with "
                                      "`teamdisk-util new " +
                                      dir + "` or `teamdisk-util demo " + dir + "`");
    // A directory the shell must have quoted is quoted in the commands.
    const fs::path odd = t.path / "my disk's";
    fs::create_directory(odd);
    // A single quote cannot stand inside single quotes in a shell, so the text is closed, an
    // escaped quote added and the text opened again.
    const std::string quoted = "'" + dir + "/my disk'\\''s'";
    EXPECT_NE(problem_in(odd).find("`teamdisk-util new " + quoted + "`"), std::string::npos)
        << problem_in(odd);

    std::string error;
    ASSERT_TRUE(create_blank_disk(t.path.string(), 1001, error)) << error;
    EXPECT_EQ(problem_in(t.path), "");
    // 0999 and 3000 lie just outside the two ends of the range; the others hold no number at all.
    for (const char* number : {"0999", "3000", "", "abcd"}) {
        // The unnamed stream closes at the end of this statement, so the number is on the disk
        // before the check reads it.
        std::ofstream(t.path / "TEAMDISK", std::ios::trunc) << number;
        EXPECT_EQ(problem_in(t.path), "teamdisk: the TEAMDISK file of " + dir +
                                          " holds no disk number from 1000 to 2999 (or cannot "
                                          "be read)")
            << number;
    }
    // Found whatever its case, as the program finds it.
    fs::remove(t.path / "TEAMDISK");
    std::ofstream(t.path / "teamdisk") << "1001";
    EXPECT_EQ(problem_in(t.path), "");
}

}  // namespace
}  // namespace td
