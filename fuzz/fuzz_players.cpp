// PLAYERS: the pool table, the record views and the pool list's line of each player.
#include <cstring>

#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "draft/pool_list.h"
#include "fuzz_disk.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("players"), data, size);
    fuzz::run([] {
        load_pool();
        size_t seen = 0;
        // Goes one number past each end of the pool: with 3 players, p runs from 0 to 4, so the
        // views also meet numbers that name no player.
        for (int p = 0; p <= pool_size() + 1; ++p) {
            const PoolEntry& e = pool_entry(p);
            seen += e.last_name().size() + e.initial() + static_cast<size_t>(e.receiving_grade());
            for (int i = 1; i <= position_entries; ++i)
                seen += static_cast<size_t>(e.position_code(i) + e.position_rating(i));
            for (int i = 1; i <= specialty_entries; ++i)
                seen += static_cast<size_t>(e.specialty_code(i));
            PlayerRecord r;
            read_player(p, r);
            seen += r.last_name().size() + r.first_name().size();
            for (int i = 1; i <= position_entries; ++i)
                seen += std::strlen(position_label(r.position_code(i)));
            for (int i = 1; i <= specialty_entries; ++i)
                seen += std::strlen(specialty_label(r.specialty_code(i)));
            // Draws the line once for each sort type in the menu, also for the two numbers outside
            // the pool.
            for (const SortMenuEntry& m : sort_menu) seen += pool_line_text(p, m.sort_type).size();
        }
        // The total means nothing in itself; passing it on keeps the reads from being optimised
        // away.
        fuzz::keep(seen);
    });
    return 0;
}
