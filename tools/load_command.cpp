// teamdisk-util load: a team disk made in NEWDIR from the document `dump` wrote.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "commands.h"
#include "disk/blank_disk.h"
#include "interchange/disk_dump.h"
#include "platform/program_end.h"

namespace td::util {

namespace {

struct LoadOptions {
    std::string file;
    std::string directory;
};

// Writes the files with NEWDIR as the current directory, as the program writes a disk.
int write_into(const std::string& directory, const LoadedDisk& disk) {
    std::error_code ec;
    const std::filesystem::path back = std::filesystem::current_path(ec);
    if (chdir(directory.c_str()) != 0) {
        std::fprintf(stderr, "teamdisk-util: could not enter %s\n", directory.c_str());
        return 1;
    }
    reset_program_state();
    int status = 0;
    try {
        write_loaded_disk(disk);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    std::filesystem::current_path(back, ec);
    return status;
}

int load_disk(const LoadOptions& o) {
    std::ifstream in(o.file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "teamdisk-util: could not read %s\n", o.file.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadedDisk disk;
    std::vector<std::string> problems;
    if (!parse_dump(text, disk, problems)) {
        for (const std::string& p : problems)
            std::fprintf(stderr, "%s: %s\n", o.file.c_str(), p.c_str());
        std::fprintf(stderr, "teamdisk-util: nothing was written\n");
        return 1;
    }
    if (!make_directory(o.directory)) return 1;
    return with_disk_locked(o.directory, [&] {
        if (holds_team_disk(o.directory)) {
            std::fprintf(stderr,
                         "teamdisk-util: %s already holds a team disk; nothing was changed\n",
                         o.directory.c_str());
            return 1;
        }
        const int status = write_into(o.directory, disk);
        if (status == 0)
            std::printf("team disk %d loaded into %s\n", disk.disk_number, o.directory.c_str());
        return status;
    });
}

}  // namespace

void add_load_command(CLI::App& app) {
    auto options = std::make_shared<LoadOptions>();
    CLI::App* cmd = app.add_subcommand("load", "make NEWDIR a team disk from a document of dump");
    cmd->footer(
        "Reads and checks the whole document first; any problem is printed and nothing is "
        "written. NEWDIR is made when it does not exist; one that already holds a team disk is "
        "left alone. The files are written with TEAMDISK last, so that a load that is stopped "
        "leaves no team disk behind.");
    cmd->add_option("FILE", options->file, "the document dump wrote")->required();
    cmd->add_option("NEWDIR", options->directory, "the directory of the new disk")->required();
    cmd->callback([options] { exit_status = load_disk(*options); });
}

}  // namespace td::util
