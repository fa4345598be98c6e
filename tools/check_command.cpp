// teamdisk-util check: list what is wrong with the team disk in DIR.
#include <cstdio>

#include "commands.h"

namespace td::util {

void add_check_command(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("check", "list what is wrong with the team disk in DIR");
    cmd->callback([] {
        std::fprintf(stderr, "teamdisk-util: check is not built yet\n");
        exit_status = 1;
    });
}

}  // namespace td::util
