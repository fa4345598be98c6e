// The SRT_ files as the draft screen loads them, and the index rebuild from the keys of
// PLAYERS.
#include "disk/index_rebuild.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "draft/pool_list.h"
#include "fuzz_disk.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("sort_index"), data, size);
    fuzz::run([] {
        load_pool();
        for (int sort_type : {sort_alphabetical, 5, sort_kickers}) {  // ALP, QB, KO
            load_sort_index(sort_type);
            const SortIndexState& s = sort_index_state;
            // Asks for positions from -1 to one past index_last, so index_entry is also called
            // outside the loaded range.
            for (int i = -1; i <= s.index_last + 1; ++i) {
                const int p = index_entry(i);
                // Only the first pool_lines entries from index_first are drawn, and p goes to
                // pool_line_text without a check against the pool size.
                if (i >= s.index_first && i < s.index_first + pool_lines)
                    fuzz::keep(pool_line_text(p, sort_type).size());
            }
        }
        std::vector<SortKey> keys;
        PlayerRecord r;
        for (int p = 1; p <= pool_size(); ++p) {
            read_player(p, r);
            // Player p lands in keys[p - 1], so list entries count from 1: with three keys, 1 to 3
            // pass the check below, while 0 and 4 trap.
            keys.push_back(sort_key_of(r.bytes.data()));
        }
        const IndexPool pool = index_pool(keys);
        for (int n = 0; n < rebuild_list_count; ++n) {
            const BuiltList list = build_index_list(pool, n);
            for (uint16_t e : list.entries)
                if (e < 1 || e > keys.size()) __builtin_trap();  // names a player of the pool
        }
        // This call takes the keys directly, not the shared pool. An empty pool skips it, though
        // the loop above still runs.
        if (!keys.empty()) fuzz::keep(build_index_list(keys, 0).entries.size());
    });
    return 0;
}
