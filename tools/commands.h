// The subcommands of teamdisk-util, one file each, over the program's own core library.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace td::util {

void add_new_command(CLI::App& app);
void add_demo_command(CLI::App& app);
void add_rebuild_indexes_command(CLI::App& app);
void add_check_command(CLI::App& app);
void add_repair_command(CLI::App& app);
void add_export_command(CLI::App& app);
void add_report_command(CLI::App& app);
void add_import_command(CLI::App& app);
void add_dump_command(CLI::App& app);
void add_load_command(CLI::App& app);
void add_schedule_command(CLI::App& app);
void add_results_command(CLI::App& app);
void add_new_season_command(CLI::App& app);
void add_log_command(CLI::App& app);
void add_undo_command(CLI::App& app);

// Where a subcommand's callback leaves the exit status.
extern int exit_status;

// Checks the disk number given with --number: 1000 to 2999.
std::string check_disk_number(const std::string& text);

// The status of every subcommand given a DIR that holds no team disk.
constexpr int no_team_disk_status = 2;

// Runs the work with the team disk in the directory as the current directory, as the
// program itself works on it; the program's own end (a fatal message) becomes the
// status. no_team_disk_status with a message when the directory holds no team disk.
int run_on_disk(const std::string& directory, const std::function<void()>& work);

// Runs the work with the team disk in the directory locked, as teamdisk locks the disk it
// runs on; 1 at once with a message, nothing done, when another program holds it. A
// directory that cannot be locked (or does not exist) is left to the work to judge.
// Before the work, an interrupted change on the disk is undone (saying so on standard error).
int with_disk_locked(const std::string& directory, const std::function<int()>& work);
// Undoes an interrupted change on the disk in the directory, saying so on standard error;
// false, with the reason there, when it is there and cannot be undone.
bool recover_disk(const std::string& directory);
// The error check and export give for a disk whose last change was interrupted: they
// change nothing, and name the fix.
std::string interrupted_change_error(const std::string& directory);
// For the commands that only read: a disk with an interrupted change is not what it was
// nor what it was to be, so they end there (status 1) with interrupted_change_error.
void refuse_interrupted_change(const std::string& directory);

// "teamdisk-util: DIR: REFUSAL; nothing was written", with its newline, for a refusal such as
// "NAME is write-protected".
std::string write_protected_line(const std::string& directory, const std::string& refusal);
// Inside run_on_disk, before a change: true, with that line on standard error, when a data
// file of the base names (or the disk's directory) may not be written.
bool refuse_write_protected(const std::string& directory, const std::vector<std::string>& bases);

// Makes the directory (when it does not exist) a blank team disk of the number; 0, or 1
// with a message on standard error, refusing a directory that already holds a disk.
int make_blank_disk(const std::string& directory, int number);

// Makes the directory when it does not exist; false with a message on standard error
// when it cannot, or when the path is not a directory.
bool make_directory(const std::string& directory);

}  // namespace td::util
