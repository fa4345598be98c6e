// Writes the seed corpus of every fuzz target: the target's files from a demo disk, the
// same cut short, and from a blank disk, each made by the program's own functions.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "fuzz_disk.h"
#include "platform/program_end.h"

namespace fs = std::filesystem;
using namespace td;

namespace {

fuzz::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return fuzz::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool make_disk(const fs::path& dir, bool demo) {
    fs::create_directories(dir);
    std::string error;
    if (!create_blank_disk(dir.string(), 1001, error)) {
        std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
        return false;
    }
    if (!demo) return true;
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    bool ok = true;
    try {
        fill_demo_disk({1, demo_fewest_players});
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
