// teamdisk-util demo: a complete team disk with a league, teams and a player pool.
#include <cstdio>

#include "commands.h"

namespace td::util {

void add_demo_command(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("demo", "make DIR a demo team disk with players to draft");
    cmd->callback([] {
        std::fprintf(stderr, "teamdisk-util: demo is not built yet\n");
        exit_status = 1;
    });
}

}  // namespace td::util
