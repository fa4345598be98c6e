// teamdisk-util check: list what is wrong with the team disk in DIR.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "upkeep/disk_check.h"

namespace td::util {

namespace {
constexpr int not_a_team_disk = 2;
}

void add_check_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* cmd = app.add_subcommand("check", "list what is wrong with the team disk in DIR");
    cmd->footer(
        "Reads every file of the team disk in DIR, changing nothing, and prints one finding a "
        "line: FILE: record N: what is wrong. Exit status 0 for a sound disk, 1 when something "
        "is wrong, 2 when DIR holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->add_flag("--json", *json, "print the findings as one JSON array");
    cmd->callback([directory, json] {
        if (!holds_team_disk(*directory)) {
            std::fprintf(stderr, "teamdisk-util: %s holds no team disk\n", directory->c_str());
            exit_status = not_a_team_disk;
            return;
        }
        bool found = false;
        bool usable = true;
        const int status = run_on_disk(*directory, [&] {
            if (usable_disk_number() == 0) {
                usable = false;
                return;
            }
            std::vector<Finding> findings = check_disk();
            if (interrupted_change())
                findings.insert(findings.begin(), Finding{journal_file_name, std::nullopt,
                                                          interrupted_change_error(*directory)});
            found = !findings.empty();
            if (*json) {
                std::printf("%s\n", findings_json(findings).dump(2).c_str());
            } else {
                for (const Finding& f : findings) std::printf("%s\n", finding_line(f).c_str());
            }
        });
        if (!usable) {
            std::fprintf(stderr, "teamdisk-util: the TEAMDISK of %s holds no disk number\n",
                         directory->c_str());
            exit_status = not_a_team_disk;
        } else {
            exit_status = status != 0 ? status : found ? 1 : 0;
        }
    });
}

}  // namespace td::util
