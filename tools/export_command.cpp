// teamdisk-util export: write the players, teams or standings of DIR as CSV or JSON.
#include <cstdio>

#include "commands.h"

namespace td::util {

void add_export_command(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("export", "write the players, teams or standings of DIR as CSV or JSON");
    cmd->callback([] {
        std::fprintf(stderr, "teamdisk-util: export is not built yet\n");
        exit_status = 1;
    });
}

}  // namespace td::util
