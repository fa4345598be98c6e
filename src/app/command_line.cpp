/*
 * Turns the arguments into a request and supplies the texts that answer help and version. main
 * reads the request before it checks the disk or starts the full screen, and returns
 * answer_request's result as the exit status. On an ordinary run, run_program passes the same
 * arguments to brown_text to choose the text colour.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "program_version.h"

namespace td {

CommandLineRequest read_command_line(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // Both requests are tested on one argument before the next is looked at, so "m --version
        // --help" gives version.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return CommandLineRequest::help;
        if (std::strcmp(argv[i], "--version") == 0) return CommandLineRequest::version;
    }
    return CommandLineRequest::run;
}

bool brown_text(int argc, const char* const* argv) {
    // With no argument argv[1] is null, which strcmp must not be given, so argc is tested first.
    return argc > 1 && (std::strcmp(argv[1], "m") == 0 || std::strcmp(argv[1], "M") == 0);
}

// At most 23 lines, so that the whole of it stays on a 25-row terminal with the prompt.
std::string usage_text() {
    // The text is already 23 lines long: a line added here needs another taken out.
    return "Usage: teamdisk [m]\n"
           "       teamdisk -h | --help | --version\n"
           "\n"
           "The league and team manager, full-screen in a terminal of at least 80 x 25, on\n"
           "the team disk in the current directory (make one with \"teamdisk-util new DIR\",\n"
           "or a demo disk with \"teamdisk-util demo DIR\").\n"
           "\n"
           "  m, M           ordinary text in brown instead of yellow\n"
           "  -h, --help     print this text and end\n"
           "  --version      print the version and end\n"
           "\n"
           "Keys:\n"
           "  1 to 7         the main menu's items; 7 ends the program\n"
           "  arrows, PgUp, PgDn, Home, End move; Enter chooses, Esc goes back\n"
           "  F1, ?          the keys of the screen shown (? where nothing is typed)\n"
           "  draft          A add, R remove, S sort, F find, T columns, E widen the pool,\n"
           "                 D card of the highlighted player, X card of a roster place,\n"
           "                 O owner marks, V free agents only, P count by position,\n"
           "                 M move a roster player to another team\n"
           "  player card    T the other page, Esc back\n"
           "  units          S substitute, D empty, F fill, C another unit, T columns,\n"
           "                 U save\n"
           "  Ctrl-C         end at once; see teamdisk(1) for the rest\n";
}

std::string version_text() {
    return std::string("teamdisk ") + program_version + "\n";
}

int answer_request(CommandLineRequest request) {
    // Any request but help gets the version text, so callers must deal with run themselves, as
    // main does.
    const std::string text = request == CommandLineRequest::help ? usage_text() : version_text();
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    // fputs may only fill the buffer; the flush brings out a write error while the status can
    // still report it.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace td
