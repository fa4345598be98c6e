// teamdisk-util check: list what is wrong with the team disk in DIR.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "upkeep/disk_check.h"

namespace td::util {

namespace {
// Registers the check subcommand, whose callback turns the findings of check_disk into printed
// lines or JSON and an exit status. The directory is first tested for a team disk, then
// run_on_disk makes it the current directory, where the helpers expect to find the files. A disk
// with an interrupted change goes through check_as_recovered, which works on a temporary copy. The
// callback's flags found and usable carry the outcome out of the work, and the exit status is
// chosen from them only after run_on_disk has returned.
constexpr int not_a_team_disk = 2;

// The findings on the disk in the current directory as recovery will leave it: a copy of
// its files is recovered and checked, the disk itself left as it is.
std::vector<Finding> check_as_recovered(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "teamdisk-check-XXXXXX").string();
    // mkdtemp replaces the six X characters in the string's own buffer, so pattern holds the real
    // directory name afterwards. With no temporary directory there is nowhere to recover, and the
    // disk is checked as it stands.
    if (ec || !mkdtemp(pattern.data())) return check_disk();
    const fs::path copy = pattern;
    // Remembered before the move into the copy, since check_disk works on the current directory
    // and the way back is needed for the fallback below.
    const fs::path disk = fs::current_path();
    for (const auto& e : fs::directory_iterator(disk, ec))
        if (e.is_regular_file(ec) && !e.is_symlink(ec))
            fs::copy_file(e.path(), copy / e.path().filename(), ec);
    std::vector<Finding> findings;
    bool recovered = false;
    fs::current_path(copy, ec);
    if (!ec) {
        // Only the outcome undone counts as recovered; any other leaves findings empty and leads
        // to the check of the disk itself.
        recovered = recover_interrupted_change().outcome == Recovery::undone;
        if (recovered) findings = check_disk();
    }
    // The return comes before remove_all, so that the process does not stand in the directory
    // being deleted, and before the last check_disk, which must see the real disk and not the
    // copy.
    fs::current_path(disk, ec);
    fs::remove_all(copy, ec);
    if (recovered) return findings;
    std::fprintf(stderr,
                 "teamdisk-util: %s: the interrupted change could not be undone in a copy; the "
                 "disk is checked as it is\n",
                 directory.c_str());
    return check_disk();
}
// What check says of a disk without errors, so that silence never stands for it:
// "no errors; 12 notes (see --notes)".
std::string sound_disk_line(const std::vector<Finding>& findings, bool notes_shown) {
    // The caller asks for this line only when no finding is an error. One note gives "no errors; 1
    // note (see --notes)", and none gives "no errors; no notes", without the hint because there is
    // nothing to see.
    size_t count = 0;
    for (const Finding& f : findings)
        if (f.severity == Severity::note) ++count;
    std::string line = "no errors; ";
    if (count == 0) return line + "no notes";
    line += std::to_string(count) + (count == 1 ? " note" : " notes");
    return notes_shown ? line : line + " (see --notes)";
}
}  // namespace

void add_check_command(CLI::App& app) {
    // The callback runs during parsing, after this function has returned, so the option values
    // live in shared pointers that it captures by value.
    auto directory = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto notes = std::make_shared<bool>(false);
    CLI::App* cmd = app.add_subcommand("check", "list what is wrong with the team disk in DIR");
    cmd->footer(
        "Reads every file of the team disk in DIR, changing nothing, and prints one error a "
        "line: FILE: record N (City Nickname): what is wrong, or on a disk without errors one line "
        "\"no errors; N notes\". Notes, true of a disk the "
        "program's own functions made (a player on several rosters, incomplete units, a team "
        "without a quarterback, kicker or punter), are printed only with --notes. Exit status "
        "0 when there is no error (notes alone included), 1 when there is one, 2 when DIR "
        "holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->add_flag("--json", *json,
                  "print the findings, notes included, as one JSON array; each has a "
                  "\"severity\" of \"error\" or \"note\"");
    cmd->add_flag("--notes", *notes, "print the notes as well as the errors");
    cmd->callback([directory, json, notes] {
        if (!holds_team_disk(*directory)) {
            std::fprintf(stderr, "teamdisk-util: %s holds no team disk\n", directory->c_str());
            exit_status = not_a_team_disk;
            return;
        }
        bool found = false;
        bool usable = true;
        const int status = run_on_disk(*directory, [&] {
            // The return leaves only the work, not the callback; usable carries the refusal out to
            // the message and status 2 below.
            if (usable_disk_number() == 0) {
                usable = false;
                return;
            }
            // Asked once, before the check, so that the choice of disk or copy and the added
            // journal finding agree.
            const bool interrupted = interrupted_change().has_value();
            std::vector<Finding> findings =
                interrupted ? check_as_recovered(*directory) : check_disk();
            if (interrupted) {
                Finding f;
                f.file = journal_file_name;
                f.message = interrupted_change_error(*directory);
                // Placed first, so the reader learns of the interrupted change before the findings
                // made on the recovered copy.
                findings.insert(findings.begin(), f);
            }
            // Taken from the whole list before any filtering: notes alone leave it false, whether
            // or not they are printed.
            found = any_error(findings);
            // The JSON form takes the whole list whatever --notes says, and has no line for a
            // sound disk.
            if (*json) {
                std::printf("%s\n", findings_json(findings).dump(2).c_str());
            } else {
                for (const Finding& f : findings)
                    if (f.severity == Severity::error || *notes)
                        std::printf("%s\n", finding_line(f).c_str());
                if (!found) std::printf("%s\n", sound_disk_line(findings, *notes).c_str());
            }
        });
        if (!usable) {
            std::fprintf(stderr, "teamdisk-util: the TEAMDISK of %s holds no disk number\n",
                         directory->c_str());
            exit_status = not_a_team_disk;
        } else {
            // A failure of run_on_disk outranks the findings, since the check may not have reached
            // its end; otherwise an error gives 1 and a disk with notes alone gives 0.
            exit_status = status != 0 ? status : found ? 1 : 0;
        }
    });
}

}  // namespace td::util
