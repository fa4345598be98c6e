/*
 * Checks how arguments become a request and a text colour, and that the usage text fits on one
 * screen. The request and the colour are read separately from the same arguments, so each case
 * states both.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace td {
namespace {

TEST(CommandLine, OnlyHelpAndVersionAreAnsweredAndOnlyAFirstMOrMIsBrown) {
    struct Case {
        std::vector<const char*> args;
        CommandLineRequest request;
        bool brown;
    };
    // "m" counts only as the whole first argument, while "--version" is still found behind it, so
    // {"m", "--version"} asks for the version and is brown as well. Of two requests the first
    // wins.
    const Case cases[] = {
        {{}, CommandLineRequest::run, false},
        {{"m"}, CommandLineRequest::run, true},
        {{"M", "x"}, CommandLineRequest::run, true},
        {{"x", "m"}, CommandLineRequest::run, false},
        {{"-m"}, CommandLineRequest::run, false},
        {{"mm"}, CommandLineRequest::run, false},
        {{"-h"}, CommandLineRequest::help, false},
        {{"-help"}, CommandLineRequest::run, false},
        {{"--helpme"}, CommandLineRequest::run, false},
        {{"-version"}, CommandLineRequest::run, false},
        {{"--help"}, CommandLineRequest::help, false},
        {{"m", "--version"}, CommandLineRequest::version, true},
        {{"--version", "--help"}, CommandLineRequest::version, false},
    };
    for (const Case& c : cases) {
        // Index 0 holds a program name, as in main, so a case without arguments still has argc 1.
        std::vector<const char*> argv = {"teamdisk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const int argc = static_cast<int>(argv.size());
        const std::string trace = argc > 1 ? argv[1] : "(none)";
        EXPECT_EQ(read_command_line(argc, argv.data()), c.request) << trace;
        EXPECT_EQ(brown_text(argc, argv.data()), c.brown) << trace;
    }
}

// The usage is read in the same 80 x 25 terminal the program needs, with the prompt
// below it.
TEST(CommandLine, TheUsageFitsTheProgramsTerminal) {
    std::istringstream lines(usage_text());
    int count = 0;
    // getline drops the newline, so 79 counts visible characters and leaves column 80 free; 23
    // lines leave two of the 25 rows.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_LE(count, 23);
}

}  // namespace
}  // namespace td
