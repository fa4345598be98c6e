// teamdisk-util repair: mend what can be mended on the team disk in DIR.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "upkeep/disk_repair.h"

namespace td::util {

void add_repair_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("repair", "mend what can be mended on the team disk in DIR");
    cmd->footer(
        "Gives back tslots in use that no team place names, cuts partial records off the ends "
        "of files, recomputes the teams' locator summaries and rebuilds the sort indexes. "
        "Everything else is left as it was and listed for a person to look at. Exit status 0 "
        "when nothing is left, 1 otherwise, 2 when DIR holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->callback([directory] {
        bool left = false;
        exit_status = with_disk_locked(*directory, [&] {
            return run_on_disk(*directory, [&] {
                const RepairReport report = repair_disk();
                for (const std::string& line : report.done) std::printf("%s\n", line.c_str());
                if (report.done.empty()) std::printf("nothing to mend\n");
                for (const Finding& f : report.left)
                    std::printf("left as it was, needs a person: %s\n", finding_line(f).c_str());
                left = !report.left.empty();
            });
        });
        if (exit_status == 0 && left) exit_status = 1;
    });
}

}  // namespace td::util
