#include "platform/program_end.h"

#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace td {

void end_program(int status) {
    throw ProgramEnd{status};
}

namespace {
std::string report_prefix;         // "teamdisk: ", once the program has named itself
bool report_at_line_start = true;  // the next byte reported begins a line

// The text as standard error shows it: blank lines left out, and each line begun with
// the program's name unless it is there already.
std::string named_lines(std::string_view text) {
    if (report_prefix.empty()) return std::string(text);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (report_at_line_start) {
            if (c == '\n') continue;
            if (text.substr(i, report_prefix.size()) != report_prefix) out += report_prefix;
            report_at_line_start = false;
        }
        out += c;
        if (c == '\n') report_at_line_start = true;
    }
    return out;
}
}  // namespace

void name_reports(std::string_view program) {
    report_prefix = std::string(program) + ": ";
    report_at_line_start = true;
}

void report_to_stderr(std::string_view text) {
    const std::string named = named_lines(text);
    if (isatty(STDERR_FILENO)) {
        platform_state.kept_report.append(named);
    } else {
        std::fwrite(named.data(), 1, named.size(), stderr);
        std::fflush(stderr);
    }
}

std::string take_kept_report() {
    std::string text;
    text.swap(platform_state.kept_report);
    return text;
}

}  // namespace td
