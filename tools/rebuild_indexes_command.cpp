// teamdisk-util rebuild-indexes: the twenty sort indexes of a disk, rebuilt from PLAYERS.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "disk/index_rebuild.h"
#include "platform/program_end.h"

namespace td::util {

void add_rebuild_indexes_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    CLI::App* cmd =
        app.add_subcommand("rebuild-indexes", "rebuild the sort indexes of DIR from its players");
    cmd->footer(
        "Rebuilds the twenty sort indexes (SRT_ALP, SRT_KO, ..., SRT_SS) of the team disk in "
        "DIR from its PLAYERS file, as a merge does, so that the draft screen lists every "
        "player of the pool. Only the lists that change are written, each to a temporary "
        "file; they are flushed in one round and then put in place. Exit status 0 when they were "
        "rebuilt, 1 when a file cannot be "
        "read or written or the disk is in use by another program, 2 when DIR holds no team "
        "disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    // Runs during parsing, once the directory has been filled in. The shared pointer keeps that
    // string alive until then.
    cmd->callback([directory] {
        // The lock goes outside run_on_disk: with_disk_locked first undoes an interrupted change,
        // and only then is the disk entered and its state loaded afresh for the rebuild.
        exit_status = with_disk_locked(*directory, [&] {
            return run_on_disk(*directory, [&] {
                // Refused whole before the first index is rewritten.
                std::vector<std::string> bases;
                // Gathers the names of all the lists, also of those that may turn out unchanged,
                // because which ones change is not known before the rebuild.
                for (const RebuildList& list : rebuild_lists) bases.push_back(list.base);
                // refuse_write_protected has already printed the reason. end_program leaves the
                // work here, and run_on_disk hands its status 1 back.
                if (refuse_write_protected(*directory, bases)) end_program(1);
                rebuild_sort_indexes();
            });
        });
        // Printed only on status 0; in the other cases a message on standard error has already
        // told why.
        if (exit_status == 0) std::printf("sort indexes of %s rebuilt\n", directory->c_str());
    });
}

}  // namespace td::util
