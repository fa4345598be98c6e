/*
 * Settles the disk in a fixed order: recovery from the journal, then the test for write
 * permission, then the tidying. An interrupted change can leave LEAGUE naming fewer teams than
 * TSLOTS holds, so tidying before recovery would give back slots whose teams are about to return.
 * On a write-protected disk the sequence stops before the tidying.
 */
#include "upkeep/start_up.h"

#include <sys/stat.h>
#include <unistd.h>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/bytes.h"
#include "platform/dos.h"
#include "platform/program_end.h"

namespace td {

const char* const interrupted_change_left =
    "The last change to this disk was interrupted; the disk is write-protected";

const char* const disk_write_protected_line =
    "This team disk is write-protected: you can look, not change";

namespace {

// The mode bits are tested as well as access(), which grants root nearly everything: mode 0555
// gives 0555 & 0222 = 0, so such a directory counts as write-protected for root too.
bool directory_writable() {
    struct stat st {};
    return stat(".", &st) == 0 && (st.st_mode & 0222) != 0 && access(".", W_OK) == 0;
}

// Tslots in use that no place of a whole LEAGUE names.
std::vector<int> leaked_tslots() {
    std::vector<int> leaked;
    std::vector<uint8_t> league, tslots;
    // A file that is unreadable or of the wrong size yields an empty list: with places missing,
    // the slots they name would look leaked and be given back while teams still use them.
    if (!read_whole_file(disk_file_name("LEAGUE"), league) || league.size() != league_file_size ||
        !read_whole_file(disk_file_name("TSLOTS"), tslots) || tslots.size() != max_tslots)
        return leaked;
    // Tslots count from 1 but their bytes from 0: tslot 5 is named[5] and tslots[4]. The extra
    // element keeps max_tslots itself in range.
    std::vector<bool> named(max_tslots + 1, false);
    for (int l = 0; l < league_count; ++l)
        for (int c = 0; c < conferences_per_league; ++c)
            for (int d = 0; d < divisions_per_conference; ++d)
                for (int p = 0; p < places_per_division; ++p) {
                    const int tslot =
                        le16(&league[static_cast<size_t>(team_place_offset(l, c, d, p))]);
                    if (valid_tslot(tslot)) named[static_cast<size_t>(tslot)] = true;
                }
    for (int t = 1; t <= max_tslots; ++t)
        if (tslots[static_cast<size_t>(t - 1)] != 0 && !named[static_cast<size_t>(t)])
            leaked.push_back(t);
    return leaked;
}

}  // namespace

std::string tidy_leftovers() {
    if (usable_disk_number() == 0 || !directory_writable()) return {};
    const int removed = remove_unfinished_rewrites();
    const std::vector<int> leaked = leaked_tslots();
    // The open is only a trial, since a writable directory can still hold a read-only TSLOTS.
    if (!leaked.empty()) {
        // Only TSLOTS changes: a file rewritten whole needs no journal.
        if (File f = dos::open_existing(disk_file_name("TSLOTS"), true); !f.is_open()) return {};
        free_tslots(leaked);
    }
    if (removed == 0 && leaked.empty()) return {};
    std::string line = "Tidied up:";
    if (!leaked.empty())
        line += " " + std::to_string(leaked.size()) +
                (leaked.size() == 1 ? " unused team slot" : " unused team slots") + " given back";
    // One slot and two files read "Tidied up: 1 unused team slot given back, 2 unfinished files
    // removed".
    if (!leaked.empty() && removed) line += ",";
    if (removed)
        line += " " + std::to_string(removed) +
                (removed == 1 ? " unfinished file" : " unfinished files") + " removed";
    return line;
}

std::vector<std::string> settle_disk_at_start() {
    std::vector<std::string> lines;
    const RecoveryResult result = recover_interrupted_change();
    switch (result.outcome) {
        case Recovery::nothing:
            break;
        case Recovery::undone:
            lines.push_back(interrupted_change_undone);
            break;
        case Recovery::write_protected:
            lines.push_back(interrupted_change_left);
            return lines;
        case Recovery::failed:
            dos::console_error(
                "\nThe last change to this disk was interrupted and could not be undone: " +
                result.message + "\n");
            end_program(1);
    }
    // Said once, so that a refused change later comes as no surprise.
    if (usable_disk_number() != 0 && !directory_writable()) {
        lines.push_back(disk_write_protected_line);
        return lines;
    }
    if (std::string line = tidy_leftovers(); !line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace td
