// A test disk of two teams of one league that share the pool of draft_pool(), for the
// draft's league keys and the trade.
#pragma once

#include <vector>

#include "support/session.h"

namespace td::test {

// Boise Bats (ADAMS 2, BAKER 4, CLARK 5) and Houston Rockets (BROWN 27, GREEN 8, MILLER 1)
// in one division; the pool of draft_pool(). In unit 1, Boise has CLARK in slot 1 and
// BAKER in slot 2, Houston GREEN in slot 1 and BROWN in slot 2. CLARK kicks and BAKER
// punts.
class DiskBuilder;

struct LeagueDisk {
    int boise = 0, houston = 0;
    explicit LeagueDisk(const Session& s, const std::vector<int>& boise_roster = {2, 4, 5},
                        const std::vector<int>& houston_roster = {27, 8, 1});
    static void unit_place(DiskBuilder& b, int tslot, int slot, int place);
};

// The pindex values on a team's saved roster, in place order, empty places left out.
std::vector<int> saved_roster(const Session& s, int tslot);
// The roster place in slot `slot` of the team's first unit, as TEAMS holds it.
int saved_unit_place(const Session& s, int tslot, int slot);
// Houston's record in TEAMS cut short (cut), or else with Boise's tslot in its own tslot
// byte, so that saved it would be written over Boise: the bytes of TEAMS so left.
std::vector<uint8_t> damage_houston_record(const Session& s, const LeagueDisk& disk, bool cut);

}  // namespace td::test
