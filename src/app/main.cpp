// teamdisk: the league and team manager, full-screen in the terminal.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/main_menu.h"
#include "app/start_check.h"
#include "disk/undo_history.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
    td::name_reports("teamdisk");
    // -h, --help and --version are answered on the plain terminal, without the full screen.
    const td::CommandLineRequest request = td::read_command_line(argc, argv);
    if (request != td::CommandLineRequest::run) return td::answer_request(request);
    // A directory without a usable team disk is told on the plain terminal, so that the
    // user is not shown the title first.
    if (const std::string problem = td::start_problem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    td::TerminalConsole console;
    std::string error;
    if (!console.start(error)) {
        std::fprintf(stderr, "teamdisk: %s\n", error.c_str());
        return 1;
    }
    td::set_console(&console);
    // Every change the program makes is logged and can be undone.
    td::install_change_history();
    const int status = td::run_program(argc, argv);
    console.stop();
    td::set_console(nullptr);
    const std::string report = td::take_kept_report();
    if (!report.empty()) std::fputs(report.c_str(), stderr);
    return status;
}
