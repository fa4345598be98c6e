/*
 * Checks the current directory for a team disk and then for a usable disk number, and words the
 * first problem found as one line. The directory's name is quoted where needed, so that the
 * commands in the message can be pasted into a shell.
 */
#include "app/start_check.h"

#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "platform/dos.h"

namespace td {

namespace {

// The directory as a shell takes it back: quoted when it holds anything but plain
// path characters.
std::string for_the_shell(const std::string& path) {
    if (!path.empty() &&
        path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789/._-+,:@%~") == std::string::npos)
        return path;
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string start_problem() {
    std::string directory = dos::current_directory();
    if (directory.empty()) directory.push_back('.');
    const std::string dir = for_the_shell(directory);
    std::string line = "teamdisk: ";
    if (!holds_team_disk(directory)) {
        line.append(dir).append(" holds no team disk (no TEAMDISK file); make one with ");
        line.append("`teamdisk-util new ").append(dir).append("` or `teamdisk-util demo ");
        line.append(dir).append("`");
        return line;
    }
    if (usable_disk_number() != 0) return "";
    line.append("the TEAMDISK file of ").append(dir);
    line.append(" holds no disk number from 1000 to 2999 (or cannot be read)");
    return line;
}

}  // namespace td
