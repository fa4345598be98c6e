/*
 * Ends the program by throwing its status, and keeps messages while standard error is a terminal;
 * taking them empties the store, so none is handed over twice.
 */
#include "platform/program_end.h"

#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace td {

void end_program(int status) {
    throw ProgramEnd{status};
}

void report_to_stderr(std::string_view text) {
    if (isatty(STDERR_FILENO)) {
        platform_state.kept_report.append(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

std::string take_kept_report() {
    std::string text;
    text.swap(platform_state.kept_report);
    return text;
}

}  // namespace td
