// The loader: a hostile disk dumped must load back to the same files, and a hostile
// document must be read without harm.
#include <cstdlib>
#include <string>

#include "disk/disk_files.h"
#include "fuzz_disk.h"
#include "interchange/disk_dump.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Target& target = fuzz::target("load");
    fuzz::load_input(target, data, size);
    fuzz::run([&] {
        // Every file the dump reads is given back byte for byte.
        LoadedDisk disk;
        std::vector<std::string> problems;
        if (!parse_dump(dump_disk(), disk, problems)) std::abort();
        for (const auto& [base, bytes] : disk.files) {
            std::vector<uint8_t> on_disk;
            read_whole_file(disk_file_name(base.c_str(), 1001), on_disk);
            if (on_disk != bytes) std::abort();
        }

        std::vector<uint8_t> text;
        read_whole_file(disk_file_name("DUMP_TEXT", 1001), text);
        problems.clear();
        fuzz::keep(parse_dump(std::string(text.begin(), text.end()), disk, problems) +
                   problems.size());
    });
    return 0;
}
