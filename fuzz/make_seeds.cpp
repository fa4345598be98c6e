// Writes the seed corpus of every fuzz target: the target's files from a demo disk, the
// same cut short, and from a blank disk, each made by the program's own functions.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "fuzz_disk.h"
#include "interchange/disk_dump.h"
#include "interchange/disk_export.h"
#include "platform/program_end.h"
#include "season/season_changes.h"

namespace fs = std::filesystem;
using namespace td;

namespace {

fuzz::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return fuzz::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The texts of the import and load targets, beside the disk's files: a few players in
// the --full columns, and the document of a disk of those players.
void write_texts() {
    ExportTable table = export_players_full();
    table.rows.resize(std::min<size_t>(table.rows.size(), 4));
    const std::string csv = to_csv(table);
    std::ofstream(disk_file_name("IMPORT_TEXT", 1001), std::ios::binary) << csv;
    std::string dump = dump_disk();
    // The demo's whole document is too big to be changed quickly: its start and end.
    if (dump.size() > 8192) dump = dump.substr(0, 4096) + dump.substr(dump.size() - 4096);
    std::ofstream(disk_file_name("DUMP_TEXT", 1001), std::ios::binary) << dump;
    // A season of the first league (none on a blank disk) and its first week's scores.
    schedule_league({.league = 0});
    SeasonFile season;
    std::string results = "week,home,away,home score,away score\n";
    if (load_season_file(season).ok() && season.find(0))
        for (const Game& g : season.find(0)->current()->weeks.at(0).games)
            results += "1," + std::to_string(g.home) + "," + std::to_string(g.away) + ",17,10\n";
    std::ofstream(disk_file_name("RESULTS_TEXT", 1001), std::ios::binary) << results;
}

bool make_disk(const fs::path& dir, bool demo) {
    fs::create_directories(dir);
    std::string error;
    if (!create_blank_disk(dir.string(), 1001, error)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return false;
    }
    const fs::path back = fs::current_path();
    if (!demo) {
        fs::current_path(dir);
        bool ok = true;
        try {
            write_texts();
        } catch (const ProgramEnd&) {
            ok = false;
        }
        fs::current_path(back);
        return ok;
    }
    fs::current_path(dir);
    bool ok = true;
    try {
        fill_demo_disk({1, demo_fewest_players});
        write_texts();
    } catch (const ProgramEnd&) {
        ok = false;
    }
    fs::current_path(back);
    return ok;
}

void write_seed(const fs::path& path, const fuzz::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const fs::path disks = out / "disks";
    if (!make_disk(disks / "demo", true) || !make_disk(disks / "blank", false)) return 1;
    for (const fuzz::Target& t : fuzz::targets()) {
        fs::create_directories(out / t.name);
        for (const char* kind : {"demo", "blank"}) {
            std::vector<fuzz::Bytes> files;
            for (const std::string& base : t.files)
                files.push_back(read_file(disks / kind / disk_file_name(base.c_str(), 1001)));
            // The import and the load go through every record of the pool: a whole demo
            // pool would leave them a run or two in their few seconds.
            const bool whole_pool =
                std::string(t.name) == "import" || std::string(t.name) == "load";
            if (!whole_pool || std::string(kind) != "demo")
                write_seed(out / t.name / kind, fuzz::join(files));
            if (std::string(kind) == "demo") {
                // Small enough for the fuzzer to change quickly: a few records of each file.
                for (fuzz::Bytes& f : files)
                    if (f.size() > 2048) f.resize(2048);
                write_seed(out / t.name / "demo-short", fuzz::join(files));
            }
        }
    }
    fs::remove_all(disks);
    return 0;
}
