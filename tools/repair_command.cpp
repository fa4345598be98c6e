// teamdisk-util repair: mend what can be mended on the team disk in DIR.
#include <cstdio>

#include "commands.h"

namespace td::util {

void add_repair_command(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("repair", "mend what can be mended on the team disk in DIR");
    cmd->callback([] {
        std::fprintf(stderr, "teamdisk-util: repair is not built yet\n");
        exit_status = 1;
    });
}

}  // namespace td::util
