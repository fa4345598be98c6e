// Every way out of the program goes through end_program, which unwinds to main.
#pragma once

#include <string>
#include <string_view>

namespace td {

struct ProgramEnd {
    int status;
};

// Ends the program: unwinds to main (or to the test that ran the code) with the status.
[[noreturn]] void end_program(int status);

// A message the user must still see once the terminal is handed back. When standard
// error is not the terminal it is written there at once; otherwise it is kept for
// main to write after restoring the terminal.
// Once the program has named itself, each line of it begins with that name ("teamdisk: "),
// as every other message of the program's does, and blank lines are left out.
void report_to_stderr(std::string_view text);
void name_reports(std::string_view program);
std::string take_kept_report();

}  // namespace td
