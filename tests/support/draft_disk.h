// A test disk for the draft screen: one team in league 1, conference 1, division 1, and a
// pool of thirty players whose pindex order is not their name order.
#pragma once

#include <vector>

#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {

std::vector<TestPlayer> draft_pool();

struct DraftDisk {
    std::vector<TestPlayer> players = draft_pool();
    int tslot = 0;
    // The roster's pindex values on places 1, 2, ...; the record's roster count is the
    // number given, unless count says otherwise.
    explicit DraftDisk(const Session& s, const std::vector<int>& roster = {}, int count = -1);
};

// pindex values of the pool in name order (SRT_ALP as the disk holds it).
std::vector<int> alphabetical_pindexes();

// Keys that choose the disk's team in the picker.
std::vector<Keystroke> pick_first_team();
void push(Session& s, const std::vector<Keystroke>& keys);

}  // namespace td::test
