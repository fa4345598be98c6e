// teamdisk-util undo: put the disk back as it was before its last change.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "disk/undo_history.h"
#include "platform/cp437.h"
#include "platform/program_end.h"

namespace td::util {

// Registers the undo subcommand and the callback that carries it out. Parsing fills the directory
// and the dry-run flag; the callback then nests the work in the lock and disk wrappers, whose
// result becomes exit_status. A refusal goes to stderr with status 1, a success to stdout.
void add_undo_command(CLI::App& app) {
    // Shared ownership keeps the option targets alive after this function returns, since parsing
    // writes to them later; the callback's by-value capture holds them too.
    auto directory = std::make_shared<std::string>();
    auto dry_run = std::make_shared<bool>(false);
    CLI::App* cmd =
        app.add_subcommand("undo", "put the disk in DIR back as it was before its last change");
    cmd->footer(
        "Takes back the last change made to the team disk in DIR by teamdisk or teamdisk-util "
        "and says, in the log's words, what it undid; the undo is logged too. Run again, it "
        "goes back one change further. It refuses, writing nothing, when a file of that change "
        "has been changed since (by the game or any other program), when there is no change "
        "left to undo, or when the disk is write-protected. Exit status 0 when the change was "
        "undone (or, with --dry-run, could be), 1 when refused, 2 when DIR holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->add_flag("--dry-run", *dry_run, "say what would be undone, writing nothing");
    cmd->callback([directory, dry_run] {
        exit_status = with_disk_locked(*directory, [&] {
            return run_on_disk(*directory, [&] {
                // Both calls yield an UndoOutcome, so a dry run shares the refusal and reporting
                // paths below.
                const UndoOutcome outcome = *dry_run ? plan_undo() : undo_last_change();
                if (!outcome.possible) {
                    std::fprintf(stderr,
                                 "teamdisk-util: %s: cannot undo: %s; nothing was written\n",
                                 directory->c_str(), outcome.refusal.c_str());
                    // Must not return, or a refused undo would also print the success line.
                    end_program(1);
                }
                // The words are CP437 bytes: 0x81 (ü) becomes C3 BC.
                std::printf("%s%s\n", *dry_run ? "would undo: " : "undid: ",
                            cp437_text_to_utf8(outcome.words).c_str());
            });
        });
    });
}

}  // namespace td::util
