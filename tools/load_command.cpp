// teamdisk-util load: a team disk made in NEWDIR from the document `dump` wrote.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program_state.h"
#include "commands.h"
#include "interchange/disk_dump.h"
#include "interchange/player_columns.h"
#include "interchange/text_source.h"

namespace td::util {

namespace {

// Makes a new team disk from a dump document. The text is parsed whole into a LoadedDisk before
// load_disk_beside is given the directory, so a faulty document is reported without the target
// being touched. The status of that last step becomes the exit status, and the success line is
// printed only when it is 0.
struct LoadOptions {
    std::string file;
    std::string directory;
};

int load_disk(const LoadOptions& o) {
    std::FILE* in = std::fopen(o.file.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "teamdisk-util: could not read %s\n", o.file.c_str());
        return 1;
    }
    // Closes the file on each return below, the early ones included.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(in, std::fclose);
    TextSource text(in);
    LoadedDisk disk;
    std::vector<std::string> problems;
    const bool parsed = parse_dump(text, disk, problems);
    // Added after parsing, so a read failure is listed behind whatever the parser found in the
    // text it did get.
    if (text.failed()) problems.push_back("could not be read through");
    // text.failed() is tested beside parsed because a read that breaks off is a refusal whatever
    // the parser returned. In the messages, a problem starting with a digit follows the file name
    // directly, as in "disk.json:12: ...", and others get a space. The cast to unsigned char is
    // needed because isdigit is undefined for negative values.
    if (!parsed || text.failed()) {
        // FILE:LINE: for what is wrong with the text, FILE: field: for what a field holds.
        for (const std::string& p : problems)
            std::fprintf(stderr, "%s:%s%s\n", o.file.c_str(),
                         !p.empty() && std::isdigit(static_cast<unsigned char>(p[0])) ? "" : " ",
                         shown_bytes(p).c_str());
        std::fprintf(stderr, "teamdisk-util: nothing was written\n");
        return 1;
    }
    reset_program_state();
    std::string error;
    const int status = load_disk_beside(o.directory, disk, error);
    // The status is handed on unchanged, and error may be empty, in which case no line is printed
    // here.
    if (status != 0) {
        if (!error.empty()) std::fprintf(stderr, "teamdisk-util: %s\n", error.c_str());
        return status;
    }
    // The number comes from the document, as NEWDIR takes over the identity of the dumped disk.
    std::printf("team disk %d loaded into %s\n", disk.disk_number, o.directory.c_str());
    return 0;
}

}  // namespace

void add_load_command(CLI::App& app) {
    // The callback shares ownership of the options, which the parser fills before it runs.
    auto options = std::make_shared<LoadOptions>();
    CLI::App* cmd = app.add_subcommand("load", "make NEWDIR a team disk from a document of dump");
    cmd->footer(
        "Reads and checks the whole document first; any problem is printed and nothing is "
        "written. NEWDIR must not exist or be an empty directory; one that holds a team disk or "
        "other files is left alone. The disk is made in NEWDIR.loading beside it, flushed, and "
        "renamed to NEWDIR last, so that a load that is stopped leaves NEWDIR as it was; the "
        "next load into NEWDIR removes what it left.");
    cmd->add_option("FILE", options->file, "the document dump wrote")->required();
    cmd->add_option("NEWDIR", options->directory, "the directory of the new disk")->required();
    cmd->callback([options] { exit_status = load_disk(*options); });
}

}  // namespace td::util
