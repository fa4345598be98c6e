#include "demo/demo_players.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <string>

#include "demo/demo_names.h"

namespace td {

namespace {

// Position and specialty codes by name, as the tables of player_record number them.
enum Code { WR = 1, TE, HB, FB, QB, T, G, C, DE, DT, LB, ML, CB, FS, SS };
enum Specialty { KO = 1, KA, KB, PA, PB, TA, TB, TC, OA, OB, OC };
enum Grade { A = 1, B, GC, D, AB, BC, BA, CB_, A_star, A_star_A, A_A_star };

// What a role looks like on a player card.
struct Profile {
    std::array<int, 3> alternates;              // positions he may also play, likeliest first
    int second_percent;                         // chance of a second position entry
    std::array<std::array<int, 2>, 2> jerseys;  // the usual range, then the other one
    int injury_lo, injury_hi;                   // higher is more often hurt
    int returner_percent;                       // chance of returning kicks
    // V-ratings, pass and run (blocking for blockers, coverage and run stopping for
    // defenders): base + quality x scale / 100, none at scale 0.
    int p_base, p_scale, r_base, r_scale;
};

// By role (position code - 1), then kickers and punters.
constexpr std::array<Profile, demo_roles> profiles = {{
    {{HB, TE, 0}, 25, {{{80, 89}, {10, 19}}}, 1, 6, 30, 0, 0, 0, 0},  // WR
    {{WR, FB, T}, 35, {{{80, 89}, {40, 49}}}, 2, 6, 0, 0, 6, 1, 6},   // TE
    {{FB, WR, 0}, 45, {{{20, 39}, {40, 49}}}, 2, 7, 35, 0, 0, 0, 0},  // HB
    {{HB, TE, 0}, 50, {{{30, 49}, {20, 29}}}, 2, 6, 0, 0, 5, 1, 6},   // FB
    {{HB, 0, 0}, 8, {{{1, 19}, {1, 19}}}, 1, 5, 0, 0, 0, 0, 0},       // QB
    {{G, TE, 0}, 50, {{{70, 79}, {60, 69}}}, 1, 5, 0, 1, 8, 1, 8},    // T
    {{T, C, 0}, 55, {{{60, 69}, {70, 79}}}, 1, 5, 0, 1, 8, 1, 8},     // G
    {{G, T, 0}, 55, {{{50, 59}, {60, 69}}}, 1, 5, 0, 1, 8, 1, 8},     // C
    {{DT, LB, 0}, 45, {{{90, 99}, {70, 79}}}, 1, 6, 0, 1, 6, 1, 8},   // DE
    {{DE, ML, 0}, 40, {{{90, 99}, {70, 79}}}, 1, 6, 0, 0, 5, 2, 7},   // DT
    {{ML, DE, SS}, 45, {{{50, 59}, {90, 99}}}, 2, 6, 0, 1, 7, 1, 7},  // LB
    {{LB, DT, 0}, 50, {{{50, 59}, {40, 49}}}, 2, 6, 0, 1, 6, 1, 8},   // ML
    {{FS, SS, 0}, 40, {{{20, 39}, {40, 49}}}, 1, 6, 30, 1, 8, 0, 5},  // CB
    {{SS, CB, 0}, 55, {{{20, 49}, {20, 49}}}, 1, 6, 15, 1, 8, 1, 6},  // FS
    {{FS, CB, LB}, 55, {{{20, 49}, {20, 49}}}, 1, 6, 5, 1, 7, 1, 7},  // SS
    {{0, 0, 0}, 0, {{{1, 19}, {1, 19}}}, 0, 1, 0, 0, 0, 0, 0},        // K
    {{0, 0, 0}, 0, {{{1, 19}, {1, 19}}}, 0, 1, 0, 0, 0, 0, 0},        // P
}};

// How the players beyond the teams' cores spread over the roles, in hundredths.
constexpr std::array<int, demo_roles> extra_share = {12, 6, 8, 4,  6, 8, 8, 4, 8,
                                                     6,  8, 4, 10, 3, 3, 1, 1};
static_assert(std::accumulate(extra_share.begin(), extra_share.end(), 0) == 100);

// A one-digit rating from a quality of 0..99: 1..9, most players 4..6.
int rating_of(int quality) {
    return 1 + quality * 9 / 100;
}

int clamp_digit(int v) {
    return std::clamp(v, 0, 9);
}

// Splits `total` over weights by largest remainders (ties to the lower role), so that
// the counts add up exactly.
std::array<int, demo_roles> apportion(int total, const std::array<int, demo_roles>& weights) {
    const int sum = std::accumulate(weights.begin(), weights.end(), 0);
    std::array<int, demo_roles> counts{};
    std::array<int, demo_roles> remainders{};
    int given = 0;
    for (int r = 0; r < demo_roles; ++r) {
        counts[r] = total * weights[r] / sum;
        remainders[r] = total * weights[r] % sum;
        given += counts[r];
    }
    for (; given < total; ++given) {
        int best = 0;
        for (int r = 1; r < demo_roles; ++r)
            if (remainders[r] > remainders[best]) best = r;
        ++counts[best];
        remainders[best] = -1;
    }
    return counts;
}

int draw_grade(int role, int quality, SeededRandom& rng) {
    auto pick = [&](std::initializer_list<int> grades) {
        return grades.begin()[rng.below(static_cast<int>(grades.size()))];
    };
    switch (role + 1) {
        case WR:
            if (quality >= 80) return pick({A_star_A, A_A_star, A_star});
            if (quality >= 60) return pick({A, AB});
            return quality >= 40 ? pick({BA, B}) : pick({B, BC});
        case TE:
            if (quality >= 70) return pick({A, AB});
            return quality >= 45 ? pick({B, BA}) : pick({GC, BC, CB_});
        case HB:
            if (quality >= 70) return pick({B, BA});
            return quality >= 40 ? pick({GC, BC}) : pick({GC, D, CB_});
        case FB:
            return quality >= 60 ? pick({GC, BC}) : pick({D, GC});
        default:
            return 0;
    }
}

void draw_positions(PlayerRecord& r, int role, int quality, SeededRandom& rng) {
    if (role >= demo_kicker) return;  // kickers and punters play no position
    const Profile& p = profiles[static_cast<size_t>(role)];
    int rating = rating_of(quality);
    int count = 1;
    r.set_position(1, role + 1, rating);
    std::array<int, 3> others = p.alternates;
    const int choices =
        static_cast<int>(std::count_if(others.begin(), others.end(), [](int c) { return c != 0; }));
    if (choices == 0 || !rng.percent(p.second_percent)) {
        r.set_position_count(count);
        return;
    }
    // The likeliest alternate comes first most of the time.
    int pick = rng.percent(70) ? 0 : rng.below(choices);
    rating = std::max(1, rating - rng.between(1, 3));
    r.set_position(++count, others[static_cast<size_t>(pick)], rating);
    others[static_cast<size_t>(pick)] = others[static_cast<size_t>(choices - 1)];
    if (choices > 1 && rng.percent(30)) {
        pick = rng.below(choices - 1);
        rating = std::max(1, rating - rng.between(0, 2));
        r.set_position(++count, others[static_cast<size_t>(pick)], rating);
    }
    r.set_position_count(count);
}

// Kickers and punters by their leg; returners by their speed, for punts (-P), kicks (-K)
// or both.
void draw_specialties(PlayerRecord& r, int role, int quality, SeededRandom& rng) {
    int count = 0;
    auto add = [&](int code, int value) { r.set_specialty(++count, code, value); };
    if (role == demo_kicker) {
        add(quality >= 55 ? KA : KB, 0);
        if (rng.percent(35)) add(KO, 0);
    } else if (role == demo_punter) {
        add(quality >= 55 ? PA : PB, 0);
    } else if (rng.percent(profiles[static_cast<size_t>(role)].returner_percent)) {
        const int speed = (quality + rng.below(100)) / 2;
        const int grade = speed >= 62 ? 0 : speed >= 42 ? 1 : 2;
        const int kind = rng.below(100);
        if (kind < 70) add(TA + grade, 1);
        if (kind >= 45) add(OA + grade, 2);
    }
    r.set_specialty_count(count);
}

bool returns_kicks(const PlayerRecord& r) {
    for (int i = 1; i <= r.specialty_count(); ++i)
        if (r.specialty_code(i) >= TA) return true;
    return false;
}

// Offence, defence and special-teams values; a backup who covers kicks counts a little.
void draw_locator(DemoPlayer& player, int role, int quality, SeededRandom& rng) {
    const int value = 1 + quality / 14;
    if (role <= C - 1) player.locator[0] = static_cast<int8_t>(value);
    if (role >= DE - 1 && role <= SS - 1) player.locator[1] = static_cast<int8_t>(value);
    if (role >= demo_kicker || returns_kicks(player.record)) {
        player.locator[2] = static_cast<int8_t>(2 + quality / 15);
    } else if (quality < 50 && (role == TE - 1 || role == FB - 1 || role >= LB - 1) &&
               rng.percent(50)) {
        player.locator[2] = static_cast<int8_t>(rng.between(1, 2));
    }
}

// Player names are kept in capitals, as the pool list shows them and a search is typed.
std::string capitals(std::string_view name) {
    std::string text(name);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

DemoPlayer make_player(int role, SeededRandom& rng) {
    DemoPlayer player;
    PlayerRecord& r = player.record;
    const auto first = demo_first_names();
    const auto last = demo_last_names();
    r.set_first_name(
        capitals(first[static_cast<size_t>(rng.below(static_cast<int>(first.size())))]));
    r.set_last_name(capitals(last[static_cast<size_t>(rng.below(static_cast<int>(last.size())))]));
    // Three draws make most players middling and few very good or very poor.
    const int quality = rng.below(34) + rng.below(34) + rng.below(34);
    const Profile& p = profiles[static_cast<size_t>(role)];

    draw_positions(r, role, quality, rng);
    draw_specialties(r, role, quality, rng);
    const auto& range = p.jerseys[rng.percent(75) ? 0 : 1];
    r.set_display_number(rng.between(range[0], range[1]));
    r.set_injury(rng.between(p.injury_lo, p.injury_hi));
    r.set_receiving_grade(draw_grade(role, quality, rng));
    const int v_p =
        p.p_scale == 0 ? 0 : clamp_digit(p.p_base + quality * p.p_scale / 100 + rng.between(-1, 1));
    const int v_r =
        p.r_scale == 0 ? 0 : clamp_digit(p.r_base + quality * p.r_scale / 100 + rng.between(-1, 1));
    r.set_v_ratings(v_p, v_r);
    draw_locator(player, role, quality, rng);
    draw_demo_columns(player, role, quality, rng);
    draw_demo_statistics(player, role, quality, rng);
    return player;
}

// Streams of the seed: one for the order of the pool, one per player.
constexpr uint64_t order_stream = 1;
constexpr uint64_t player_stream = uint64_t{1} << 32;

}  // namespace

int demo_role_of(int first_position_code, int first_specialty_code) {
    if (first_position_code >= WR && first_position_code <= SS) return first_position_code - 1;
    if (first_specialty_code >= KO && first_specialty_code <= KB) return demo_kicker;
    if (first_specialty_code == PA || first_specialty_code == PB) return demo_punter;
    return -1;
}

std::array<int, demo_roles> demo_pool_roles(int count, int teams) {
    const int cores = teams * demo_roster_fewest;
    if (count < cores) return apportion(std::max(count, 0), demo_roster_core);
    std::array<int, demo_roles> counts = apportion(count - cores, extra_share);
    for (int r = 0; r < demo_roles; ++r) counts[r] += teams * demo_roster_core[r];
    return counts;
}

std::vector<DemoPlayer> make_demo_players(uint64_t seed, int count, int teams) {
    const std::array<int, demo_roles> counts = demo_pool_roles(count, teams);
    std::vector<int> roles;
    for (int r = 0; r < demo_roles; ++r) roles.insert(roles.end(), counts[r], r);
    // The pool is in no order of position: shuffle it (Fisher-Yates).
    SeededRandom order(seed, order_stream);
    for (int i = static_cast<int>(roles.size()) - 1; i > 0; --i)
        std::swap(roles[static_cast<size_t>(i)], roles[static_cast<size_t>(order.below(i + 1))]);

    std::vector<DemoPlayer> players;
    players.reserve(roles.size());
    for (size_t i = 0; i < roles.size(); ++i) {
        SeededRandom rng(seed, player_stream + i);
        players.push_back(make_player(roles[i], rng));
    }
    return players;
}

}  // namespace td
