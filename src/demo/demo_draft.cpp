#include "demo/demo_draft.h"

#include <algorithm>
#include <array>

#include "demo/demo_players.h"
#include "disk/locators.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "platform/seeded_random.h"

namespace td {

namespace {

constexpr uint64_t draft_stream = 3;

struct Candidate {
    int pindex;
    int value;
};

struct DraftTeam {
    int tslot;
    int size;  // the roster it is drafted to
    std::array<int, demo_roles> held{};
    std::vector<int> picks;
    int strength = 0;
};

// What a player is worth to a team choosing: his first rating; for a kicker or punter,
// the grade of his specialty (A before B).
int draft_value(const PoolEntry& e, int role) {
    if (role < demo_kicker) return e.position_rating(1);
    const int code = e.specialty_code(1);
    return code == 2 || code == 4 ? 6 : 4;  // KA, PA
}

// The players not yet drafted, by role, best first (equal values in pool order).
class Board {
public:
    Board() {
        for (int pindex = 1; pindex <= pool_size(); ++pindex) {
            const PoolEntry& e = pool_entry(pindex);
            const int role = demo_role_of(e.position_code(1), e.specialty_code(1));
            if (role >= 0)
                lists_[static_cast<size_t>(role)].push_back({pindex, draft_value(e, role)});
        }
        for (auto& list : lists_)
            std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
                return a.value > b.value;
            });
    }

    // The team takes the best player left of the roles it holds fewer of than the
    // limit; false when there is none.
    bool pick(DraftTeam& team, const std::array<int, demo_roles>& limit) {
        int best = -1;
        for (int r = 0; r < demo_roles; ++r) {
            const size_t ri = static_cast<size_t>(r);
            if (team.held[ri] >= limit[ri] || next_[ri] >= lists_[ri].size()) continue;
            if (best < 0 || head(r).value > head(best).value) best = r;
        }
        if (best < 0) return false;
        const Candidate c = head(best);
        ++next_[static_cast<size_t>(best)];
        ++team.held[static_cast<size_t>(best)];
        // The core players make the team's strength; depth does not.
        if (team.picks.size() < static_cast<size_t>(demo_roster_fewest)) team.strength += c.value;
        team.picks.push_back(c.pindex);
        return true;
    }

private:
    const Candidate& head(int r) const {
        return lists_[static_cast<size_t>(r)][next_[static_cast<size_t>(r)]];
    }
    std::array<std::vector<Candidate>, demo_roles> lists_;
    std::array<size_t, demo_roles> next_{};
};

// Adds the team's picks and settles them as the draft screen does: sorted by name,
// locator summaries recomputed, the record saved.
void put_on_roster(const DraftTeam& team) {
    load_team(team.tslot);
    load_roster();
    reset_place_map();
    for (int pindex : team.picks) add_to_roster(pindex);
    sort_roster();
    redo_locators();
    save_team();
}

}  // namespace

DemoDraft draft_demo_teams(uint64_t seed, const std::vector<int>& tslots) {
    SeededRandom rng(seed, draft_stream);
    std::vector<DraftTeam> teams;
    for (int tslot : tslots)
        teams.push_back({tslot, rng.between(demo_roster_fewest, demo_roster_most), {}, {}, 0});
    std::vector<size_t> order(teams.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<size_t>(rng.below(static_cast<int>(i)))]);

    load_pool();
    Board board;
    for (int round = 0; round < demo_roster_most; ++round) {
        const bool core = round < demo_roster_fewest;
        for (size_t n = 0; n < order.size(); ++n) {
            DraftTeam& team = teams[order[round % 2 == 0 ? n : order.size() - 1 - n]];
            if (core || static_cast<int>(team.picks.size()) < team.size)
                board.pick(team, core ? demo_roster_core : demo_roster_depth);
        }
    }

    DemoDraft result;
    result.strength.assign(max_tslots + 1, 0);
    for (const DraftTeam& team : teams) {
        put_on_roster(team);
        result.strength[static_cast<size_t>(team.tslot)] = team.strength;
        result.drafted += static_cast<int>(team.picks.size());
    }
    return result;
}

}  // namespace td
