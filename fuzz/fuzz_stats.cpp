// The player card: a player's RPKCOL rows and his ST_ records, both pages drawn.
#include "disk/roster.h"
#include "draft/player_card.h"
#include "draft/player_stats.h"
#include "fuzz_disk.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("stats"), data, size);
    fuzz::run([] {
        load_pool();
        for (int p = 1; p <= pool_size() && p <= 3; ++p) {
            load_card(p);
            for (int kind = 0; kind < stat_block_kinds; ++kind) fuzz::keep(stat_block(kind, 1));
            ratings_page();
            stats_page();
        }
    });
    return 0;
}
