// teamdisk-util: command-line companion of teamdisk for what lies around a team disk.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/blank_disk.h"
#include "shell/disk_files.h"

namespace {

const char* const usage =
    "usage: teamdisk-util new DIR [--number NNNN]\n"
    "\n"
    "  new DIR    make DIR a blank team disk: TEAMDISK with the disk number, an empty\n"
    "             league table (LEAGUE), free team slots (TSLOTS) and empty TEAMS,\n"
    "             PLAYERS, LOCATORS, RPKCOL, statistics (ST_) and sort index (SRT_)\n"
    "             files, each named with the disk's extension (LEAGUE.001 for 1001).\n"
    "             DIR is created when it does not exist; a directory that already\n"
    "             holds a team disk is left alone.\n"
    "  --number   the disk number, 1000 to 2999 (default 1001)\n"
    "  --help     show this text\n";

int new_disk(int argc, char** argv) {
    std::string directory;
    int number = 1001;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--number") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || n < td::lowest_disk_number ||
                n > td::highest_disk_number) {
                std::fprintf(stderr, "teamdisk-util: the disk number must be from 1000 to 2999\n");
                return 2;
            }
            number = static_cast<int>(n);
        } else if (directory.empty() && argv[i][0] != '-') {
            directory = argv[i];
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (directory.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) {
        if (mkdir(directory.c_str(), 0777) != 0) {
            std::fprintf(stderr, "teamdisk-util: could not create %s\n", directory.c_str());
            return 1;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "teamdisk-util: %s is not a directory\n", directory.c_str());
        return 1;
    }
    if (td::holds_team_disk(directory)) {
        std::fprintf(stderr, "teamdisk-util: %s already holds a team disk; nothing was changed\n",
                     directory.c_str());
        return 1;
    }
    std::string error;
    if (!td::create_blank_disk(directory, number, error)) {
        std::fprintf(stderr, "teamdisk-util: %s\n", error.c_str());
        return 1;
    }
    std::printf("blank team disk %d made in %s\n", number, directory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "help") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "new") == 0) return new_disk(argc, argv);
    std::fputs(usage, stderr);
    return 2;
}
