// Drafting the demo pool onto the demo league's teams: balanced rosters, added, sorted
// and saved the way the draft screen settles a batch of additions.
#pragma once

#include <cstdint>
#include <vector>

namespace td {

struct DemoDraft {
    std::vector<int> strength;  // by tslot: the sum of the core players' ratings
    int drafted = 0;            // players on rosters
};

// Drafts the players of PLAYERS onto the teams of the tslots (each team record on the
// disk, its roster empty). Every team takes the core of a roster (a kicker, a punter,
// two quarterbacks, ...: 30 players) and then depth, up to a size from 30 to 36 drawn
// from the seed, as far as the pool goes; no player goes to two teams. The teams pick
// in turn, best rating first, in an order drawn from the seed that turns back each round.
DemoDraft draft_demo_teams(uint64_t seed, const std::vector<int>& tslots);

}  // namespace td
