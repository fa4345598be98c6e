// teamdisk-util import: players from a CSV or JSON file into the pool of DIR.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "disk/journal.h"
#include "interchange/disk_import.h"

namespace td::util {

namespace {

// Adds or changes players from a CSV or JSON file, all rows or none. Under the disk's lock, and
// with the disk as current directory, an interrupted change is dealt with first; then each row
// goes from the reader through a sink to the ImportPlanner. Problems from the reading and the
// planning are gathered, and apply_import runs only when there are none. A dry run takes the same
// path but skips that last step. The summary is printed after the lock's work has returned.
struct ImportOptions {
    std::string directory;
    std::string file;
    bool dry_run = false;
    bool allow_duplicates = false;
};

int import_players(const ImportOptions& o) {
    // Opened before run_on_disk changes the current directory, so a relative FILE is found from
    // where the user stands. A file that cannot be opened ends the command before the disk is
    // locked.
    std::FILE* in = std::fopen(o.file.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "teamdisk-util: could not read %s\n", o.file.c_str());
        return 1;
    }
    // Closes the file on every way out. It is declared before text, so it is destroyed after it,
    // and the reader never outlives its open file.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(in, std::fclose);
    TextSource text(in);
    // The work given to run_on_disk returns nothing, so a refusal leaves through this flag and
    // becomes status 1 at the end.
    bool refused = false;
    std::vector<std::string> lines;
    const int status = with_disk_locked(o.directory, [&] {
        return run_on_disk(o.directory, [&] {
            // A change an earlier run left half made is undone before the disk is read.
            const RecoveryResult recovery = recover_interrupted_change();
            if (recovery.outcome == Recovery::undone)
                std::fprintf(stderr, "teamdisk-util: %s\n", interrupted_change_undone);
            // These two outcomes end the import, since rows must not be planned against a
            // half-changed disk. After undone the import carries on with the restored files.
            if (recovery.outcome == Recovery::write_protected ||
                recovery.outcome == Recovery::failed) {
                // The recovery's own message is preferred; the general text stands in when it
                // brought none.
                std::fprintf(
                    stderr, "teamdisk-util: %s\n",
                    recovery.message.empty() ? interrupted_change_found : recovery.message.c_str());
                refused = true;
                return;
            }
            // Each row is checked against the disk as it is read: the file is never held
            // as rows.
            std::vector<ImportProblem> problems;
            // The same problems list is handed to the planner and to the readers, so bad syntax
            // and bad values are reported together.
            ImportPlanner planner(problems, ImportRules{o.allow_duplicates});
            const RowSink sink = [&](InputRow&& row) { planner.add(row); };
            if (looks_like_json(o.file, text))
                read_json_rows(text, problems, sink);
            else
                read_csv_rows(text, problems, sink);
            // A read error can look like the end of the file, so it is asked for after the reader
            // stops. Recording it as a problem keeps a file cut short from being imported as if it
            // were whole.
            if (text.failed()) problems.push_back({text.line(), "", "could not be read through"});
            // Called once all rows are in, and before problems is tested.
            const ImportPlan plan = planner.finish();
            // Problems of the disk carry the program's name; those of the rows below carry the
            // file's name instead.
            for (const std::string& p : plan.disk_problems)
                std::fprintf(stderr, "teamdisk-util: %s\n", p.c_str());
            for (const ImportProblem& p : problems)
                std::fprintf(stderr, "%s\n", problem_line(o.file, p).c_str());
            // One entry in either list stops everything: with 200 good rows and a single bad one,
            // none of the 200 is written. A dry run is refused in the same way, and so also ends
            // with status 1.
            if (!problems.empty() || !plan.disk_problems.empty()) {
                std::fprintf(stderr, "teamdisk-util: nothing was written to %s\n",
                             o.directory.c_str());
                refused = true;
                return;
            }
            if (!o.dry_run) apply_import(plan);
            // Kept for later instead of printed here, so that no summary appears when the work
            // ends with a fatal status.
            lines = plan_summary(plan, !o.dry_run);
        });
    });
    // A nonzero status, from the lock or from a fatal end, is passed on as it is; refused is
    // looked at only when the work itself ran through.
    if (status != 0) return status;
    if (refused) return 1;
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}

}  // namespace

void add_import_command(CLI::App& app) {
    // Held by shared pointer because the callback uses the options after this function has
    // returned.
    auto options = std::make_shared<ImportOptions>();
    CLI::App* cmd =
        app.add_subcommand("import", "add players to the pool of DIR, or change them, from FILE");
    cmd->footer(
        "FILE is CSV (a header row of column names) or JSON (an array of objects) in the columns "
        "of `export players` or `export players --full`; a column left out or left empty keeps "
        "what the player has (a new player gets 0 or nothing there). A row without a pindex, "
        "or with the number after the pool's last, adds a player at the end of the pool with "
        "his rating columns, statistics and locator entry; a row with the number of a player "
        "of the pool changes him in place. Every row is checked before anything is written: "
        "each problem is printed as FILE:LINE: column NAME: what is wrong, and then nothing at "
        "all is written (exit status 1). Afterwards the sort indexes are rebuilt and the "
        "locator summaries of the changed players' teams recomputed. Names are read as UTF-8 "
        "and stored in code page 437; a text field may not hold control characters. A row of "
        "empty cells is no row; a new player needs a last name.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    cmd->add_option("FILE", options->file, "the CSV or JSON file of players")->required();
    cmd->add_flag("--dry-run", options->dry_run,
                  "check FILE and say what would change, writing nothing: each player by "
                  "name, each changed field as old -> new");
    cmd->add_flag("--allow-duplicates", options->allow_duplicates,
                  "add a new row whose names, first position and jersey match a player of "
                  "the disk (else it is refused with his number)");
    cmd->callback([options] { exit_status = import_players(*options); });
}

}  // namespace td::util
