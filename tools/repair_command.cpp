// teamdisk-util repair: mend what can be mended on the team disk in DIR.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "disk/disk_files.h"
#include "platform/program_end.h"
#include "upkeep/disk_repair.h"

namespace td::util {

void add_repair_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("repair", "mend what can be mended on the team disk in DIR");
    cmd->footer(
        "Gives back tslots in use that no team place names, cuts partial records that "
        "nothing names off the ends of files, completes a LOCATORS shorter than PLAYERS, "
        "recomputes the teams' locator "
        "summaries and rebuilds the sort indexes. It never makes a disk worse: a team record "
        "whose own tslot byte is wrong is not written, and no tslot is given back while "
        "LEAGUE is short. Every mend made is printed; one that cannot be made is listed and "
        "the others go on. Every other error is left as it was and listed for a person to "
        "look at (notes are not listed: see check --notes). Exit status 0 when no error is "
        "left and every mend was made, 1 otherwise, 2 when DIR holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->callback([directory] {
        // Set inside the work but used after it, because the status that run_on_disk returns says
        // only whether the work ran to its end.
        bool left = false;
        // with_disk_locked undoes an interrupted change before the work begins. That is why
        // interrupted_change_error can send the user to this command.
        exit_status = with_disk_locked(*directory, [&] {
            return run_on_disk(*directory, [&] {
                // A disk that takes no file at all can have nothing mended: refused, rather
                // than reported as needing nothing.
                if (disk_write_protected() &&
                    refuse_write_protected(*directory, {"TSLOTS", "TEAMS", "LOCATORS"}))
                    end_program(1);
                // Reached also when only some of the files are write-protected, since the refusal
                // above needs disk_write_protected to hold first. Mends that cannot be made then
                // show up in the report's failed list.
                const RepairReport report = repair_disk();
                for (const std::string& line : report.done) std::printf("%s\n", line.c_str());
                // Looks at the mends made and at nothing else, so this line can be followed by
                // lines for failed mends or for errors left.
                if (report.done.empty()) std::printf("nothing to mend\n");
                for (const std::string& line : report.failed)
                    std::printf("not done, needs a person: %s\n", line.c_str());
                for (const Finding& f : report.left)
                    std::printf("left as it was, needs a person: %s\n", finding_line(f).c_str());
                // Either list is enough: a mend that failed and an error that no mend covers both
                // leave something for a person.
                left = !report.left.empty() || !report.failed.empty();
            });
        });
        // Raises only a success to 1. A status of 2 for a directory without a team disk must not
        // be overwritten.
        if (exit_status == 0 && left) exit_status = 1;
    });
}

}  // namespace td::util
