// LEAGUE: the league table and its views, as the lists and the standings read them.
#include "disk/league_table.h"
#include "fuzz_disk.h"

using namespace td;

// Loops over the fixed table sizes, not the counts the views report, so entries beyond a reported
// count are read too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("league"), data, size);
    fuzz::run([] {
        // Loading inside run means that a program end raised here finishes just this input.
        load_league_table();
        for (int l = 0; l < league_count; ++l) {
            const League league = league_entry(l);
            fuzz::keep(league.name().size() + static_cast<size_t>(league.conference_count()));
            for (int c = 0; c < conferences_per_league; ++c) {
                const Conference conf = conference_entry(l, c);
                fuzz::keep(conf.name().size() + static_cast<size_t>(conf.division_count()));
                for (int d = 0; d < divisions_per_conference; ++d) {
                    const Division div = division_entry(l, c, d);
                    fuzz::keep(div.name().size() + static_cast<size_t>(div.team_count()));
                    for (int p = 0; p < places_per_division; ++p) {
                        const TeamPlace place = div.place(p);
                        // A negative sum wraps to a large size_t, which does no harm: keep only
                        // adds it to its sink.
                        fuzz::keep(static_cast<size_t>(
                            place.tslot() + standing_key(place.won(), place.lost(), place.tied())));
                    }
                }
            }
        }
    });
    // Zero tells libFuzzer that the input may join the corpus.
    return 0;
}
