// teamdisk-util dump: the whole team disk in DIR as one JSON document.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "commands.h"
#include "interchange/disk_dump.h"

namespace td::util {

void add_dump_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    CLI::App* cmd =
        app.add_subcommand("dump", "write the whole team disk in DIR as one JSON document");
    cmd->footer(
        "Writes to standard output, reading the disk only: TEAMDISK, the leagues with their "
        "conferences, divisions and places, the team slots in use, every team record, every "
        "player in the columns of `export players --full`, as hex whatever the files keep "
        "that has no field, and teamdisk's own files (SEASON, LOG, UNDO) byte for byte when "
        "the disk has them. The same disk always gives the same text; `load` turns it back "
        "into the same files.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->callback([directory] {
        // The disk is read whole before the first byte goes out, so a disk that cannot be
        // read through gives no document at all; the document itself is written as it is
        // made, never held whole.
        bool failed = false;
        exit_status = run_on_disk(*directory, [&] {
            refuse_interrupted_change(*directory);
            dump_disk([&](std::string_view text) {
                if (!failed && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
                    failed = true;
            });
        });
        if (exit_status == 0 && (std::fflush(stdout) != 0 || failed)) {
            std::fprintf(stderr, "teamdisk-util: could not write the document\n");
            exit_status = 1;
        }
    });
}

}  // namespace td::util
