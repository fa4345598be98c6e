// The demo players' RUN, PASS and KICK columns and their last season's statistics.
#include <algorithm>
#include <initializer_list>

#include "demo/demo_players.h"

namespace td {

namespace {

// Counted from 0, one less than the position codes of demo_players.cpp, where WR is 1; the order
// must stay the same as there. Kickers and punters have no entry here and are tested as
// demo_kicker and demo_punter.
enum Role { WR, TE, HB, FB, QB, T, G, C, DE, DT, LB, ML, CB, FS, SS };
// These follow the specialty numbering of demo_players.cpp: TA, TB and TC are 6 to 8, OA and up
// start at 9. Renumbering there means changing both constants.
constexpr int first_return_code = 6;  // TA; OA and up are kickoff returns
constexpr int first_kickoff_return_code = 9;

// A share of the 36 column values (in hundredths) drawn from lo..hi.
struct Band {
    // Not read for the last band of a list, which takes the remaining rolls whatever number stands
    // here.
    int percent;
    int lo, hi;
};

// A column is what a play gains on each of the 36 outcomes: each value falls into one
// of the bands, the last band taking whatever the others leave.
void fill_column(std::array<int8_t, rpkcol_record_size>& column, std::initializer_list<Band> bands,
                 SeededRandom& rng) {
    for (int8_t& value : column) {
        // One roll walks down the bands, losing each share it passes. With shares 10, 50, 28 and
        // 12, a roll of 70 becomes 60, then 10, and stops in the third band. The list needs at
        // least one band.
        int roll = rng.below(100);
        const Band* band = bands.begin();
        while (band + 1 != bands.end() && roll >= band->percent) roll -= (band++)->percent;
        // The clamp keeps any band within -9..99, which also fits the int8_t of the column.
        value = static_cast<int8_t>(std::clamp(rng.between(band->lo, band->hi), -9, 99));
    }
}

// Specialties count from 1 and both ends of the code range are included. The answer depends on
// draw_specialties having run, which make_player does before it draws columns and statistics.
bool has_specialty(const PlayerRecord& r, int lo, int hi) {
    for (int i = 1; i <= r.specialty_count(); ++i)
        if (r.specialty_code(i) >= lo && r.specialty_code(i) <= hi) return true;
    return false;
}
bool returns_punts(const PlayerRecord& r) {
    return has_specialty(r, first_return_code, first_kickoff_return_code - 1);
}
bool returns_kickoffs(const PlayerRecord& r) {
    return has_specialty(r, first_kickoff_return_code, specialty_code_count);
}

// The longest play of a count of plays for these yards: at least the average, at most
// the yards and (unless one play made them all) the cap.
int longest_of(int count, int yards, int cap, SeededRandom& rng) {
    // Leaving here on a zero count also keeps the division below from dividing by zero.
    if (count <= 0 || yards <= 0) return 0;
    if (count == 1) return yards;
    const int average = yards / count;
    // For 10 plays, 45 yards and a cap of 20 the average is 4, so the result is drawn from 4..20.
    // With 2 plays, 100 yards and a cap of 30 the average of 50 overrides the cap, since the
    // longest play cannot be shorter than the average.
    const int hi = std::min(yards, std::max(cap, average));
    return rng.between(std::min(hi, std::max(average, 1)), hi);
}

// Count, yards (count x an average in tenths), touchdowns (a percentage of the count) and
// longest: the layout of ST_RUSH, ST_REC, ST_KRET and ST_INT.
StatRecord gains(int kind, int count, int tenths, int td_percent, int cap, SeededRandom& rng) {
    StatRecord r(kind);
    // 20 plays at 85 tenths make 170 yards; fractions are dropped.
    const int yards = count * tenths / 10;
    r.set_word(rush_fields::attempts, count);
    r.set_word(rush_fields::yards, yards);
    // Rounded down, so small counts often score nothing: 20 plays at 4 percent give 0, 25 give 1.
    // Without yards there are no touchdowns either.
    r.set_word(rush_fields::touchdowns, yards > 0 ? count * td_percent / 100 : 0);
    r.set_word(rush_fields::longest, longest_of(count, yards, cap, rng));
    return r;
}

StatRecord passing(int q, SeededRandom& rng) {
    using namespace pass_fields;
    StatRecord r(stat_pass);
    // At q 80 this is 320 plus 5..60 attempts, at q 40 only 80 plus the same. The locals end in an
    // underscore because a local called attempts would hide the field of that name needed in
    // set_word.
    const int attempts_ = q * q / 20 + rng.between(5, 60);
    const int completions_ = attempts_ * rng.between(48 + q / 8, 56 + q / 8) / 100;
    const int yards_ = completions_ * rng.between(95 + q / 5, 125 + q / 5) / 10;
    const int sacked_ = attempts_ * rng.between(4, 9) / 100;
    r.set_word(attempts, attempts_);
    r.set_word(completions, completions_);
    // The upper bound falls from 5 to 3 percent as q rises to 80. Together with the completions,
    // at most 68 percent for q up to 99, this stays below the attempts.
    r.set_word(interceptions, attempts_ * rng.between(1, 5 - q / 40) / 100);
    r.set_word(yards, yards_);
    r.set_word(touchdowns, attempts_ * rng.between(2 + q / 40, 5 + q / 40) / 100);
    r.set_word(longest, longest_of(completions_, yards_, 45 + q / 2, rng));
    r.set_word(sacked, sacked_);
    r.set_word(sack_yards, sacked_ * rng.between(5, 8));
    return r;
}

StatRecord punt_returns(int q, SeededRandom& rng) {
    using namespace punt_return_fields;
    StatRecord r(stat_pret);
    const int returns_ = rng.between(8, 30 + q / 5);
    const int yards_ = returns_ * rng.between(55 + q / 10, 100 + q / 10) / 10;
    r.set_word(returns, returns_);
    r.set_word(fair_catches, rng.between(0, returns_ / 3));
    r.set_word(yards, yards_);
    // A returner of q 60 has a 20 percent chance of scoring at all, and then once or twice.
    r.set_word(touchdowns, rng.percent(q / 3) ? rng.between(1, 2) : 0);
    r.set_word(longest, longest_of(returns_, yards_, 40 + q / 2, rng));
    return r;
}

StatRecord punting(int q, SeededRandom& rng) {
    using namespace punt_fields;
    StatRecord r(stat_punt);
    const int punts_ = rng.between(55, 95);
    // Averages are in tenths of a yard: q 80 gives 400..440, or 40 to 44 yards a punt.
    const int yards_ = punts_ * rng.between(380 + q / 4, 420 + q / 4) / 10;
    r.set_word(punts, punts_);
    r.set_word(yards, yards_);
    r.set_word(inside_20, punts_ * rng.between(15, 30) / 100);
    r.set_word(touchbacks, punts_ * rng.between(5, 12) / 100);
    r.set_word(blocked, rng.below(3));
    // Drawn on its own rather than by longest_of; the floor of 52 lies above the best average,
    // 44.4 yards at q 99, so the two cannot contradict each other.
    r.set_word(longest, rng.between(52, 60 + q / 8));
    return r;
}

// Field goals by range: nearly all short ones made, fewer the longer they get.
StatRecord kicking(int q, SeededRandom& rng) {
    using namespace kick_fields;
    StatRecord r(stat_pk);
    // One row for each range, nearest first, in step with longest_in below. At q 80 the third row
    // makes 78..96 percent and the last 20..66.
    const std::array<std::array<int, 4>, ranges> table = {{
        // attempted lo, hi; made percent lo, hi
        {0, 2, 95, 100},
        {4, 10, 85, 100},
        {5, 12, 70 + q / 10, std::min(100, 88 + q / 10)},
        {3, 10, 50 + q / 8, 72 + q / 8},
        {0, 2 + q / 30, 20, 50 + q / 5},
    }};
    constexpr std::array<std::array<int, 2>, ranges> longest_in = {
        {{18, 19}, {20, 29}, {30, 39}, {40, 49}, {50, 53}}};
    int attempted = 0, made = 0, longest_ = 0;
    for (int g = 0; g < ranges; ++g) {
        const auto& t = table[static_cast<size_t>(g)];
        const int a = rng.between(t[0], t[1]);
        // Rounded, so that a kicker who makes 95 % of his two short kicks makes both.
        const int m = std::min(a, (a * rng.between(t[2], t[3]) + 50) / 100);
        r.set_word(range_attempted(g), a);
        r.set_word(range_made(g), m);
        attempted += a;
        made += m;
        // Ranges run from short to long, so a later made kick overwrites the earlier value and the
        // farthest successful range decides. With nothing made it stays 0.
        if (m > 0) {
            const auto& l = longest_in[static_cast<size_t>(g)];
            longest_ = rng.between(l[0], l[1] + (g == ranges - 1 ? q / 20 : 0));
        }
    }
    const int extra = rng.between(24, 50);
    r.set_word(extra_attempted, extra);
    r.set_word(extra_made, extra - rng.below(3));
    r.set_word(kick_fields::longest, longest_);
    r.set_word(field_goals_attempted, attempted);
    r.set_word(field_goals_made, made);
    return r;
}

// Half sacks of a pass rusher; 0 for none.
int half_sacks(int role, int q, SeededRandom& rng) {
    // At q 80 an end draws 0..24 halves, up to 12 sacks. Linebackers must first pass a percentage
    // roll, so many of them have none.
    switch (role) {
        case DE:
            return rng.between(0, 4 + q / 4);
        case DT:
            return rng.between(0, 2 + q / 6);
        case LB:
            return rng.percent(60) ? rng.between(0, 2 + q / 8) : 0;
        case ML:
            return rng.percent(40) ? rng.between(0, 1 + q / 10) : 0;
        default:
            return 0;
    }
}

}  // namespace

// Rows 0, 1 and 2 are run, pass and kick. A role without a case leaves that row as it was, and the
// kick row depends on the specialties already in the record.
void draw_demo_columns(DemoPlayer& player, int role, int q, SeededRandom& rng) {
    auto& run = player.rpkcol[0];
    auto& pass = player.rpkcol[1];
    auto& kick = player.rpkcol[2];
    switch (role) {
        case HB:
            fill_column(run,
                        {{10, -4, -1},
                         {50, 0, 3 + q / 25},
                         {28, 4 + q / 25, 8 + q / 20},
                         {12, 9, 20 + q / 3}},
                        rng);
            break;
        case FB:
            fill_column(run, {{8, -3, -1}, {60, 0, 3}, {27, 3, 6 + q / 25}, {5, 7, 12 + q / 6}},
                        rng);
            break;
        case QB:
            fill_column(run, {{15, -6, -1}, {55, 0, 3}, {23, 4, 9}, {7, 10, 15 + q / 6}}, rng);
            break;
        case WR:
            fill_column(run, {{10, -3, 0}, {45, 1, 6}, {33, 7, 14}, {12, 15, 30 + q / 4}}, rng);
            break;
        default:
            break;
    }
    switch (role) {
        case QB:
            // The better the passer, the fewer zeros: at q 80 they take 28 percent, and the last
            // band, written as 0, receives the remaining 16.
            fill_column(pass, {{36 - q / 10, 0, 0}, {38, 3, 12}, {18, 13, 25}, {0, 26, 45 + q / 3}},
                        rng);
            break;
        case WR:
            fill_column(pass, {{28, 0, 0}, {40, 5, 15}, {24, 16, 30}, {8, 31, 50 + q / 3}}, rng);
            break;
        case TE:
            fill_column(pass, {{30, 0, 0}, {48, 4, 12}, {18, 13, 24}, {4, 25, 40 + q / 4}}, rng);
            break;
        case HB:
            fill_column(pass, {{38, 0, 0}, {47, 1, 9}, {13, 10, 20}, {2, 21, 35 + q / 4}}, rng);
            break;
        case FB:
            fill_column(pass, {{45, 0, 0}, {45, 1, 7}, {10, 8, 16}}, rng);
            break;
        default:
            break;
    }
    // There is one kick row, so the first match wins: a man who returns both kickoffs and punts
    // gets the kickoff column.
    if (role == demo_kicker) {
        fill_column(kick, {{40, 18, 30 + q / 10}, {42, 31, 42 + q / 10}, {18, 43, 48 + q / 10}},
                    rng);
    } else if (role == demo_punter) {
        fill_column(kick, {{15, 30, 37}, {60, 38, 44 + q / 20}, {25, 44, 48 + q / 8}}, rng);
    } else if (returns_kickoffs(player.record)) {
        fill_column(kick, {{5, 10, 14}, {75, 15, 28}, {15, 29, 45}, {5, 46, 99}}, rng);
    } else if (returns_punts(player.record)) {
        fill_column(kick, {{20, 0, 0}, {58, 3, 12}, {17, 13, 25}, {5, 26, 70 + q / 4}}, rng);
    }
}

void draw_demo_statistics(DemoPlayer& player, int role, int q, SeededRandom& rng) {
    auto& stats = player.stats;
    switch (role) {
        case QB:
            stats.push_back(passing(q, rng));
            if (rng.percent(70))
                stats.push_back(gains(stat_rush, rng.between(5, 20 + q / 2), rng.between(10, 50),
                                      rng.between(0, 6), 12 + q / 4, rng));
            break;
        case HB:
            // Squaring q widens the gap between starters and backups: q 80 gives 160 carries plus
            // 5..50, q 40 gives 40 plus the same.
            stats.push_back(gains(stat_rush, q * q / 40 + rng.between(5, 50),
                                  rng.between(33 + q / 10, 40 + q / 8),
                                  rng.between(1 + q / 50, 4 + q / 50), 25 + q / 2, rng));
            stats.push_back(gains(stat_rec, q * q / 300 + rng.between(2, 20), rng.between(60, 100),
                                  rng.between(0, 5), 25 + q / 3, rng));
            break;
        case FB:
            stats.push_back(gains(stat_rush, q * q / 80 + rng.between(5, 30), rng.between(30, 42),
                                  rng.between(1, 5), 15 + q / 4, rng));
            stats.push_back(gains(stat_rec, rng.between(2, 25), rng.between(55, 90),
                                  rng.between(0, 6), 20 + q / 5, rng));
            break;
        case WR:
            if (rng.percent(20))
                stats.push_back(gains(stat_rush, rng.between(1, 8), rng.between(50, 100),
                                      rng.between(0, 15), 20 + q / 3, rng));
            stats.push_back(gains(stat_rec, q * q / 120 + rng.between(3, 20),
                                  rng.between(110 + q / 5, 160 + q / 5), rng.between(3, 10),
                                  40 + q / 2, rng));
            break;
        case TE:
            stats.push_back(gains(stat_rec, q * q / 200 + rng.between(3, 15), rng.between(90, 130),
                                  rng.between(3, 9), 30 + q / 3, rng));
            break;
        default:
            break;
    }
    if (returns_punts(player.record)) stats.push_back(punt_returns(q, rng));
    // Even when the touchdown roll succeeds, 4 percent rounds down to none below 25 returns.
    if (returns_kickoffs(player.record))
        stats.push_back(gains(stat_kret, rng.between(10, 35 + q / 5),
                              rng.between(180 + q / 5, 230 + q / 5), rng.percent(q / 4) ? 4 : 0,
                              50 + q / 2, rng));
    const bool back = role == CB || role == FS || role == SS;
    const int picks = back                                            ? rng.between(0, 2 + q / 15)
                      : (role == LB || role == ML) && rng.percent(50) ? rng.between(0, 1 + q / 30)
                                                                      : 0;
    // No record is added for a player without interceptions. At most 20 percent of them score, so
    // it takes five to make a touchdown.
    if (picks > 0)
        stats.push_back(
            gains(stat_int, picks, rng.between(0, 250), rng.between(0, 20), 30 + q / 2, rng));
    if (role == demo_punter) stats.push_back(punting(q, rng));
    if (role == demo_kicker) stats.push_back(kicking(q, rng));
    // Kinds in file order, as the card lists them.
    std::stable_sort(stats.begin(), stats.end(),
                     [](const StatRecord& a, const StatRecord& b) { return a.kind() < b.kind(); });
    const int halves = half_sacks(role, q, rng);
    // Stored one higher than the number of halves, with 0 kept for none: 7 halves, or three and a
    // half sacks, go in as 8.
    player.record.set_sacks_value(halves > 0 ? 1 + halves : 0);
}

}  // namespace td
