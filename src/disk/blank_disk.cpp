/*
 * Creates the files of an empty team disk and looks for an existing one. A fixed table of base
 * names and sizes drives the creation: the TEAMDISK marker goes first, then each table entry
 * becomes a file of zero bytes named from the disk number. Every file passes through one checked
 * writer, and the first failure stops the work with a reason, leaving the files written before it.
 */
#include "disk/blank_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "disk/disk_files.h"

namespace td {

const std::vector<DiskFileSpec>& team_disk_files() {
    static const std::vector<DiskFileSpec> files = {
        {"LEAGUE", 6168}, {"TEAMS", 0},   {"TSLOTS", 150}, {"PLAYERS", 0}, {"LOCATORS", 0},
        {"RPKCOL", 0},    {"ST_RUSH", 0}, {"ST_REC", 0},   {"ST_PASS", 0}, {"ST_PRET", 0},
        {"ST_KRET", 0},   {"ST_INT", 0},  {"ST_PUNT", 0},  {"ST_PK", 0},   {"SRT_ALP", 0},
        {"SRT_KO", 0},    {"SRT_PA", 0},  {"SRT_TA", 0},   {"SRT_OA", 0},  {"SRT_EB", 0},
        {"SRT_TE", 0},    {"SRT_HB", 0},  {"SRT_FB", 0},   {"SRT_QB", 0},  {"SRT_OT", 0},
        {"SRT_OG", 0},    {"SRT_CN", 0},  {"SRT_DE", 0},   {"SRT_DT", 0},  {"SRT_LB", 0},
        {"SRT_ML", 0},    {"SRT_CB", 0},  {"SRT_FS", 0},   {"SRT_SS", 0},
    };
    return files;
}

bool holds_team_disk(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) found = found || strcasecmp(e->d_name, "TEAMDISK") == 0;
    closedir(dir);
    return found;
}

namespace {
// A link or special file of that name is never written through: the new disk's files
// are its own.
bool write_file(const std::string& path, const std::string& bytes, std::string& error) {
    // There is no O_TRUNC: an existing file keeps its bytes until the check below has shown it to
    // be a regular one. O_NONBLOCK keeps the open from waiting on a pipe that has no reader.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    File file(fd, path);
    if (fd < 0 || !file.truncate(0) ||
        file.write(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
        // ELOOP is what O_NOFOLLOW gives for a symbolic link, so a link gets the same reason as a
        // special file.
        error = (errno == ELOOP ? path + " is not a regular file" : "could not write " + path);
        return false;
    }
    return true;
}
}  // namespace

bool create_blank_disk(const std::string& directory, int disk_number, std::string& error) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", disk_number);
    if (!write_file(directory + "/TEAMDISK", digits, error)) return false;
    for (const DiskFileSpec& f : team_disk_files()) {
        const std::string path = directory + "/" + disk_file_name(f.base, disk_number);
        if (!write_file(path, std::string(static_cast<size_t>(f.blank_size), '\0'), error))
            return false;
    }
    return true;
}

}  // namespace td
