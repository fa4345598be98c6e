// teamdisk's command line: the colour letter, and the two requests answered without the
// full screen.
#pragma once

#include <string>

namespace td {

enum class CommandLineRequest { run, help, version };

// -h, --help or --version anywhere on the line answers that request (the first one given);
// every other argument leaves the program to run, and only a first argument of exactly
// "m" or "M" changes anything there (see brown_text).
CommandLineRequest read_command_line(int argc, const char* const* argv);
bool brown_text(int argc, const char* const* argv);

std::string usage_text();    // what -h and --help print
std::string version_text();  // what --version prints

// Prints the answer to a help or version request on standard output: 0 when it was
// written, 1 when it could not be (a full disk, a closed pipe).
int answer_request(CommandLineRequest request);

}  // namespace td
