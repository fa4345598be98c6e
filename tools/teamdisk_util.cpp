// teamdisk-util: command-line companion of teamdisk for what lies around a team disk.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/program_state.h"
#include "commands.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/journal.h"
#include "disk/undo_history.h"
#include "platform/disk_lock.h"
#include "platform/program_end.h"
#include "program_version.h"

namespace td::util {

// Written by the callback of the subcommand that ran and returned by main after parsing. Usage
// errors, help and the version return from main without it.
int exit_status = 0;

// Follows CLI11's rule for checks: empty text means accepted, anything else is the message.
// std::stoi stops at the first character that is no digit, so the count of characters used is
// compared with the length: "1500x" uses 4 of 5 and is refused. Text without a number, or one too
// big for an int, throws and ends up as 0 used.
std::string check_disk_number(const std::string& text) {
    size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || n < lowest_disk_number || n > highest_disk_number)
        return "the disk number must be from 1000 to 2999";
    return "";
}

// An existing directory is accepted as it is. Only the last part of the path is created, so a
// missing parent is reported as a failure.
bool make_directory(const std::string& directory) {
    std::error_code ec;
    // The forms that take an error code are used so that a file system error gives a message here
    // and not an exception.
    if (!std::filesystem::exists(directory, ec)) {
        if (!std::filesystem::create_directory(directory, ec)) {
            std::fprintf(stderr, "teamdisk-util: could not create %s\n", directory.c_str());
            return false;
        }
    } else if (!std::filesystem::is_directory(directory, ec)) {
        std::fprintf(stderr, "teamdisk-util: %s is not a directory\n", directory.c_str());
        return false;
    }
    return true;
}

int make_blank_disk(const std::string& directory, int number) {
    if (!make_directory(directory)) return 1;
    // Checked after the directory is known to exist and before anything is written into it, so
    // that an existing team disk is never overwritten.
    if (holds_team_disk(directory)) {
        std::fprintf(stderr, "teamdisk-util: %s already holds a team disk; nothing was changed\n",
                     directory.c_str());
        return 1;
    }
    std::string error;
    if (!create_blank_disk(directory, number, error)) {
        std::fprintf(stderr, "teamdisk-util: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Wraps every change to a disk: lock, recovery, then the work, whose status is returned. The lock
// is a local object, so it lasts until the work has returned.
int with_disk_locked(const std::string& directory, const std::function<int()>& work) {
    DiskLock lock;
    // Only a disk in use stops the command; any other outcome of taking the lock lets it go on.
    if (lock.take(directory) == DiskLock::Outcome::in_use) {
        std::fprintf(stderr, "teamdisk-util: %s; nothing was changed\n",
                     disk_in_use_message(directory).c_str());
        return 1;
    }
    // Nobody else changes TEAMDISK while the lock is held.
    const KeepDiskNumber keep;
    // Done under the lock and before the work, which would otherwise start from half-changed
    // files. A failed recovery has printed its own message.
    if (!recover_disk(directory)) return 1;
    return work();
}

std::string interrupted_change_error(const std::string& directory) {
    return "the last change to this disk was interrupted and is not undone yet: run "
           "teamdisk-util repair " +
           directory + " (or start teamdisk on it) to undo it";
}

// For commands that read without taking the lock and so do not pass through recover_disk, such as
// report. Call it from work run by run_on_disk, which turns end_program into the status 1.
void refuse_interrupted_change(const std::string& directory) {
    if (!interrupted_change()) return;
    std::fprintf(stderr, "teamdisk-util: %s: %s\n", directory.c_str(),
                 interrupted_change_error(directory).c_str());
    end_program(1);
}

// True means that the command may go on, not that something was undone. False comes only when an
// interrupted change is still in place, after the reason has been printed.
bool recover_disk(const std::string& directory) {
    std::error_code ec;
    // A path that is no directory is no failure of recovery: the work that follows gives the
    // fitting message. The same holds when the directory cannot be entered.
    if (!std::filesystem::is_directory(directory, ec)) return true;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    if (chdir(directory.c_str()) != 0) return true;
    const RecoveryResult result = recover_interrupted_change();
    // Restored before the outcome is looked at, so that every return below leaves the caller in
    // the directory it started from.
    std::filesystem::current_path(back, ec);
    switch (result.outcome) {
        case Recovery::nothing:
            return true;
        case Recovery::undone:
            std::fprintf(stderr, "teamdisk-util: %s: %s\n", directory.c_str(),
                         interrupted_change_undone);
            return true;
        case Recovery::write_protected:
            std::fprintf(stderr,
                         "teamdisk-util: %s: the last change to this disk was interrupted and "
                         "the disk is write-protected, so it cannot be undone; nothing was "
                         "changed\n",
                         directory.c_str());
            return false;
        // Leaves the switch for the message below it, the only one that carries the recovery's own
        // text.
        case Recovery::failed:
            break;
    }
    std::fprintf(stderr,
                 "teamdisk-util: %s: the last change to this disk was interrupted and could "
                 "not be undone: %s\n",
                 directory.c_str(), result.message.c_str());
    return false;
}

namespace {

// The disk a command works on, for the words of its refusals.
std::string working_directory;

// A refusal to write names the disk and says that nothing was written (a change is refused
// before it starts, or undone whole); other fatal messages go as they are.
std::string command_line_wording(const char* message) {
    // Spaces and line breaks around the message are cut off, so that the test of its ending works.
    // With the disk "a", "\n TEAMS is write-protected \n" becomes "teamdisk-util: a: TEAMS is
    // write-protected; nothing was written".
    std::string text(message);
    const size_t first = text.find_first_not_of(" \n");
    const size_t last = text.find_last_not_of(" \n");
    // A message of nothing but blanks has no first character to start from, and substr would throw
    // on npos.
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text.ends_with(" is write-protected")) return write_protected_line(working_directory, text);
    // Starts again from the message as it came, because only the refusal to write is reworded; a
    // line break is added just when the last one is missing.
    std::string as_is(message);
    if (!as_is.empty() && as_is.back() != '\n') as_is += '\n';
    return as_is;
}

}  // namespace

// The one place for this wording, used both by refuse_write_protected before a change and by
// command_line_wording for a refusal met during it.
std::string write_protected_line(const std::string& directory, const std::string& refusal) {
    return "teamdisk-util: " + directory + ": " + refusal + "; nothing was written\n";
}

// Returns true after printing the refusal; stopping is left to the caller. An empty name from
// write_protected_file means that none of the files stands in the way.
bool refuse_write_protected(const std::string& directory, const std::vector<std::string>& bases) {
    const std::string name = write_protected_file(bases);
    if (name.empty()) return false;
    std::fputs(write_protected_line(directory, name + " is write-protected").c_str(), stderr);
    return true;
}

// Runs work with the disk's directory as the current one and returns 0, or the status given to
// end_program. The directory, the wording of fatal errors and the program state are shared by the
// whole process, so calls must not overlap.
int run_on_disk(const std::string& directory, const std::function<void()>& work) {
    if (!holds_team_disk(directory)) {
        std::fprintf(stderr, "teamdisk-util: %s holds no team disk (no TEAMDISK file)\n",
                     directory.c_str());
        return no_team_disk_status;
    }
    std::error_code ec;
    // Remembered so that relative paths work again after the call.
    const std::filesystem::path back = std::filesystem::current_path(ec);
    if (chdir(directory.c_str()) != 0) {
        std::fprintf(stderr, "teamdisk-util: could not enter %s\n", directory.c_str());
        return 1;
    }
    // State left from an earlier disk must not reach this one, so it is cleared before any file is
    // read.
    reset_program_state();
    // TEAMDISK is read once: the number stands for as long as TEAMDISK is the same file,
    // unchanged since it was read.
    const KeepDiskNumber keep;
    int status = 0;
    // Set before the wording function is installed, because that function puts this name into its
    // messages.
    working_directory = directory;
    fatal_error_wording = command_line_wording;
    try {
        work();
    } catch (const ProgramEnd& end) {
        // end_program in the work arrives here as an exception, so the steps below it still run
        // and the caller gets a status.
        status = end.status;
    }
    // Taken out again, since the wording names a disk that is being left.
    fatal_error_wording = nullptr;
    std::filesystem::current_path(back, ec);
    return status;
}

namespace {

// The subcommands by name: "new, demo, ... and export".
std::string subcommand_list(CLI::App& app) {
    // CLI11 returns only the subcommands already parsed unless it gets a filter, so one that
    // accepts everything is passed. Three names a, b and c come out as "a, b and c".
    const std::vector<CLI::App*> subs = app.get_subcommands([](CLI::App*) { return true; });
    std::string list;
    for (size_t i = 0; i < subs.size(); ++i) {
        if (i > 0) list += i + 1 == subs.size() ? " and " : ", ";
        list += subs[i]->get_name();
    }
    return list;
}

// A first word that is no option and no subcommand is named, with the real ones, and so
// is a missing one; CLI11 would only say that a subcommand is required.
bool unknown_subcommand(CLI::App& app, int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "teamdisk-util: a subcommand is required: %s (see teamdisk-util --help)\n",
                     subcommand_list(app).c_str());
        return true;
    }
    const std::string word = argv[1];
    // Options such as --help are left to CLI11, and so is an empty first word.
    if (word.empty() || word[0] == '-') return false;
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        if (sub->check_name(word)) return false;
    std::fprintf(stderr,
                 "teamdisk-util: there is no subcommand %s; the subcommands are %s (see "
                 "teamdisk-util --help)\n",
                 word.c_str(), subcommand_list(app).c_str());
    return true;
}

}  // namespace

}  // namespace td::util

// The subcommands do their work inside app.parse, through their callbacks. Everything they rely on
// is therefore set up before it, and what remains afterwards is to print a kept report and return
// exit_status.
int main(int argc, char** argv) {
    td::name_reports("teamdisk-util");
    CLI::App app{"teamdisk-util: make, fill and look after the team disks that teamdisk works on."};
    app.footer(
        "Exit status: 0 when the work was done (check: a sound disk; repair: nothing left for a "
        "person); 1 when it failed or found something wrong (a file that cannot be read or "
        "written, a disk in use by another program, new or demo on a directory that holds a "
        "team disk, check's findings, repair's findings left for a person); 2 for a usage error "
        "(an unknown subcommand or option, a missing or bad argument) and for a DIR that holds "
        "no team disk. Each subcommand's --help gives its own.");
    // A usage error in one line that names the program, as every other message does; set
    // before the subcommands, which take it over.
    app.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string("teamdisk-util: ") + e.what() + " (see teamdisk-util --help)\n";
    });
    // Exactly one subcommand is asked for; this still catches a command line that holds only
    // options.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("teamdisk-util ") + td::program_version);
    // The order of these calls is the order in which unknown_subcommand lists the names.
    td::util::add_new_command(app);
    td::util::add_demo_command(app);
    td::util::add_rebuild_indexes_command(app);
    td::util::add_check_command(app);
    td::util::add_repair_command(app);
    td::util::add_export_command(app);
    td::util::add_report_command(app);
    td::util::add_import_command(app);
    td::util::add_dump_command(app);
    td::util::add_load_command(app);
    td::util::add_schedule_command(app);
    td::util::add_results_command(app);
    td::util::add_new_season_command(app);
    td::util::add_log_command(app);
    td::util::add_undo_command(app);
    // Comes before parsing, because the changes to the disk are made while app.parse runs.
    td::install_change_history();
    // Also before parsing, so that its message takes the place of CLI11's; it has printed
    // everything there is to say.
    if (td::util::unknown_subcommand(app, argc, argv)) return 2;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and the version are a success when they could be written; every other
        // error is a usage error, status 2.
        if (app.exit(e) != 0) return 2;
        // Both the C++ stream and C's stdout are flushed, since a failed write, such as to a full
        // file system, may only show then; that gives status 1.
        std::cout.flush();
        return std::cout.good() && std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Printed on standard error after the command's own output; it does not change the exit
    // status.
    const std::string report = td::take_kept_report();
    if (!report.empty()) std::fputs(report.c_str(), stderr);
    return td::util::exit_status;
}
