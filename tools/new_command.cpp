// teamdisk-util new: a blank team disk.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"

namespace td::util {

namespace {

// Makes a blank team disk with a chosen number. The number stays text until check_disk_number has
// passed it during the parse; new_disk then converts it, makes the directory and has
// make_blank_disk fill it under the lock. The result reaches main through exit_status.
struct NewOptions {
    std::string directory;
    std::string number = "1001";
};

int new_disk(const NewOptions& o) {
    // stoi throws on text that is no number, so this relies on the validator having run first; the
    // default "1001" lies in the accepted range as well.
    const int number = std::stoi(o.number);
    // The directory is made first, so that it can be locked while it is filled.
    if (!make_directory(o.directory)) return 1;
    const int status =
        with_disk_locked(o.directory, [&] { return make_blank_disk(o.directory, number); });
    // The helpers have already printed why they failed, so the status is passed on without another
    // message.
    if (status != 0) return status;
    std::printf("blank team disk %d made in %s\n", number, o.directory.c_str());
    return 0;
}

}  // namespace

void add_new_command(CLI::App& app) {
    auto options = std::make_shared<NewOptions>();
    CLI::App* cmd = app.add_subcommand("new", "make DIR a blank team disk");
    cmd->footer(
        "Makes DIR a blank team disk: TEAMDISK with the disk number, an empty league table "
        "(LEAGUE), free team slots (TSLOTS) and empty TEAMS, PLAYERS, LOCATORS, RPKCOL, "
        "statistics (ST_) and sort index (SRT_) files, each named with the disk's extension "
        "(LEAGUE.001 for 1001). DIR is made when it does not exist; a directory that already "
        "holds a team disk is left alone (status 1).\n\nExit status 0 when the disk was made; 1 "
        "when DIR holds a team disk already, cannot be made or written, or is in use by another "
        "program; 2 for a bad argument.\n");
    cmd->add_option("DIR", options->directory, "the directory of the new disk")->required();
    // The validator sees the raw text, so "12" or "1001x" ends as a usage error before new_disk
    // runs. capture_default_str reads the string's present value for the help, so the default must
    // already be set when this line runs.
    cmd->add_option("--number", options->number, "the disk number, 1000 to 2999")
        ->check(CLI::Validator(check_disk_number, "NNNN"))
        ->capture_default_str();
    cmd->callback([options] { exit_status = new_disk(*options); });
}

}  // namespace td::util
