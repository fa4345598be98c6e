// LOCATORS: the summaries of each team record recomputed from the file.
#include "disk/locators.h"
#include "disk/team_file.h"
#include "fuzz_disk.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("locators"), data, size);
    for (int t = 1; t <= 4; ++t)
        fuzz::run([t] {
            load_team(t);
            redo_locators();
        });
    return 0;
}
