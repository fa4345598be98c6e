/*
 * Fills the disk of a test session with generated demo data from a seed and reads the resulting
 * files back as raw bytes. The helpers copy out whole files or cut single player records from
 * them, and the tests follow the references between files: league places to team records, roster
 * places to players, players to rating rows and statistics records. Sets of references already
 * seen show that nothing is shared between two owners. Other tests run the program's own loading
 * and index rebuilding on the generated disk, or ask for pool sizes at and just outside the
 * limits.
 */
#include "demo/demo_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "disk/blank_disk.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "support/disk_builder.h"
#include "support/session.h"
#include "units/unit_definitions.h"

namespace td::test {
namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// Keyed by base name, so two disks can be compared file by file whatever names their sessions give
// the files.
Files all_files(const Session& s) {
    Files files;
    for (const DiskFileSpec& f : team_disk_files()) files[f.base] = s.file(f.base);
    return files;
}

// Each call has a session of its own, so two calls with one seed share no files. The bytes are
// copied out before the session ends.
Files demo_files(uint64_t seed, int players = demo_default_players) {
    Session s;
    fill_demo_disk({seed, players});
    return all_files(s);
}

// Player numbers start at 1: player 1 is at byte 0 and player 3 at twice the record size. The
// range is not checked here, so a number read from a file must be tested against the pool first; 0
// would read before the start.
PlayerRecord player_at(const std::vector<uint8_t>& players, int pindex) {
    PlayerRecord r;
    std::copy_n(players.begin() + (pindex - 1) * player_record_size, player_record_size,
                r.bytes.begin());
    return r;
}

// Where each ST_ kind keeps its yards, longest and touchdowns (-1: none); the count is
// the first word.
struct Layout {
    // Byte offsets within a statistics record, each of a 16-bit word. The index into layouts is
    // the kind's index in stat_files, so both must keep one order.
    int yards, longest, touchdowns;
};
// For example, entry 2, passing, has its yards at byte 6, touchdowns at 8 and longest at 10. The
// empty last entry is not read: field goals have a check of their own.
constexpr Layout layouts[8] = {{2, 6, 4}, {2, 6, 4}, {6, 10, 8},  {4, 8, 6},
                               {2, 6, 4}, {2, 6, 4}, {2, 10, -1}, {}};

// Both ends of the range count. Only the slots in use are looked at, numbered from 1.
bool has_specialty(const PlayerRecord& r, int lo, int hi) {
    for (int i = 1; i <= r.specialty_count(); ++i)
        if (r.specialty_code(i) >= lo && r.specialty_code(i) <= hi) return true;
    return false;
}

TEST(DemoDisk, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    const Files first = demo_files(7);
    const Files again = demo_files(7);
    for (const auto& [base, bytes] : first) {
        EXPECT_FALSE(bytes.empty()) << base;
        EXPECT_EQ(bytes, again.at(base)) << base;
    }
    // Another seed has to change these six files; the others are not compared, so they may come
    // out the same.
    const Files other = demo_files(8);
    for (const char* base : {"LEAGUE", "TEAMS", "PLAYERS", "RPKCOL", "LOCATORS", "ST_PASS"})
        EXPECT_NE(first.at(base), other.at(base)) << base;
}

// Every team in the league table has its record, 16 games and a roster of 30 to 36 that
// can field a quarterback, a kicker and a punter; no player is on two rosters.
TEST(DemoDisk, LeagueTeamsAndRostersAgree) {
    Session s;
    const DemoSummary made = fill_demo_disk({3, demo_default_players});
    const std::vector<uint8_t> league = s.file("LEAGUE"), teams = s.file("TEAMS");
    const std::vector<uint8_t> tslots = s.file("TSLOTS"), players = s.file("PLAYERS");
    const int pool = static_cast<int>(players.size() / player_record_size);
    ASSERT_EQ(pool, demo_default_players);
    // 32 team records of 514 bytes each, 16448 in all. The offsets read below rely on this size,
    // hence the assertion.
    ASSERT_EQ(teams.size(), 32u * 514);
    // One byte for each team slot: the first 32 are taken and the other 118 free.
    EXPECT_EQ(std::count(tslots.begin(), tslots.begin() + 32, 1), 32);
    EXPECT_EQ(std::count(tslots.begin() + 32, tslots.end(), 0), 150 - 32);
    EXPECT_EQ(league[league_at(1)], 1);
    EXPECT_EQ(league[league_at(1) + 1], 2);
    // From the second league block on, 5 blocks of 1028 bytes, 5140 bytes, must be zero.
    EXPECT_EQ(std::count(league.begin() + league_at(2), league.end(), 0), 5 * 1028);

    // Kept across all divisions, so a team placed twice or a player drafted by two teams is caught
    // wherever the second one turns up.
    std::set<int> seen_tslots, seen_players;
    int won = 0, lost = 0, drafted = 0;
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(league[conference_at(1, c) + 1], 4);
        for (int d = 1; d <= 4; ++d) {
            ASSERT_EQ(league[division_at(1, c, d) + 1], 4) << c << d;
            // Higher than the key of any 16-game season is meant to reach, so first place passes.
            // Equal keys may follow one another.
            int previous_key = 1 << 30;
            for (int p = 1; p <= 8; ++p) {
                // A division has room for eight places, of which the first four are filled; places
                // 5 to 8 must hold slot 0.
                const size_t place = place_at(1, c, d, p);
                const int tslot = le16_at(league, place);
                if (p > 4) {
                    EXPECT_EQ(tslot, 0);
                    continue;
                }
                ASSERT_TRUE(tslot >= 1 && tslot <= 32) << tslot;
                EXPECT_TRUE(seen_tslots.insert(tslot).second) << tslot;
                // A place is four words: the team slot at 0, then wins at 2, losses at 4 and ties
                // at 6.
                const int w = le16_at(league, place + 2), l = le16_at(league, place + 4),
                          t = le16_at(league, place + 6);
                EXPECT_EQ(w + l + t, 16) << tslot;
                won += w;
                lost += l;
                const int key = standing_key(w, l, t);
                EXPECT_LE(key, previous_key) << "division " << c << d << " not in standing order";
                previous_key = key;

                const size_t record = team_record_at(tslot);
                EXPECT_EQ(teams[record + 32], tslot);
                EXPECT_GT(teams[record], 0);       // city
                EXPECT_GT(teams[record + 15], 0);  // nickname
                EXPECT_EQ(le16_at(teams, record + 38), s.disk_number());
                EXPECT_EQ(le16_at(teams, record + 30), made.year);

                const int count = teams[record + 33];
                EXPECT_TRUE(count >= 30 && count <= 36) << tslot << ": " << count;
                bool quarterback = false, kicker = false, punter = false;
                std::vector<PlayerRecord> roster;
                for (int k = 1; k <= 44; ++k) {
                    // Place 1 is the word at 426 and place 44 the one at 512, the last two bytes
                    // of the 514-byte record.
                    const int pindex = le16_at(teams, record + 424 + 2 * k);
                    if (k > count) {
                        EXPECT_EQ(pindex, 0) << tslot << " place " << k;
                        continue;
                    }
                    // This must stop the test before player_at, which would copy from outside the
                    // file for a bad number.
                    ASSERT_TRUE(pindex >= 1 && pindex <= pool) << pindex;
                    EXPECT_TRUE(seen_players.insert(pindex).second) << "player " << pindex;
                    const PlayerRecord r = player_at(players, pindex);
                    roster.push_back(r);
                    quarterback = quarterback || r.position_code(1) == 5;
                    // Specialty codes 1 to 3 are the kickers (KO, KA, KB), and 4 and 5 the punters
                    // (PA, PB).
                    kicker = kicker || has_specialty(r, 1, 3);
                    punter = punter || has_specialty(r, 4, 5);
                }
                EXPECT_TRUE(quarterback && kicker && punter) << tslot;
                // Comparing neighbours is enough to show the whole roster in name order; starting
                // at 1 keeps k - 1 valid.
                for (size_t k = 1; k < roster.size(); ++k)
                    EXPECT_FALSE(name_order_after(roster[k - 1], roster[k])) << tslot << " " << k;
                // The summaries were computed: a band in each block, players in the first two.
                for (int i = 0; i < 3; ++i) EXPECT_GE(teams[record + 330 + 32 * i], 1);
                EXPECT_GT(teams[record + 330 + 3], 0);
                EXPECT_GT(teams[record + 362 + 3], 0);
                drafted += count;
            }
        }
    }
    EXPECT_EQ(seen_tslots.size(), 32u);
    // Each win is some other team's loss, so the league's totals match however many games were
    // tied.
    EXPECT_EQ(won, lost);
    EXPECT_EQ(drafted, made.drafted);
    EXPECT_LT(drafted, pool);  // free agents are left
}

TEST(DemoDisk, EveryTeamCanPlay) {
    Session s;
    fill_demo_disk({5, demo_default_players});
    for (int tslot = 1; tslot <= 32; ++tslot) {
        // Stays -1 if the run ends before the units are counted, and the check below then fails.
        int incomplete = -1;
        s.run([&] {
            // load_roster takes no team number, so the team has to be loaded before it.
            load_team(tslot);
            load_roster();
            incomplete = count_incomplete_units();
        });
        EXPECT_EQ(incomplete, 0) << "team " << tslot;
    }
}

// Each player record says what it holds, points only into its files, and its
// statistics add up.
// Most players wear the numbers of their first position, as teams number them.
TEST(DemoDisk, MostPlayersWearTheirPositionsNumbers) {
    const struct {
        int code;
        int lo, hi;
    } usual[] = {{1, 80, 89},  {2, 80, 89},  {3, 20, 39},  {4, 30, 49},  {5, 1, 19},
                 {6, 70, 79},  {7, 60, 69},  {8, 50, 59},  {9, 90, 99},  {10, 90, 99},
                 {11, 50, 59}, {12, 50, 59}, {13, 20, 39}, {14, 20, 49}, {15, 20, 49}};
    // The largest pool gives each position enough players for a percentage to mean something.
    const std::vector<uint8_t> players = demo_files(5, demo_most_players).at("PLAYERS");
    const int pool = static_cast<int>(players.size() / player_record_size);
    for (const auto& u : usual) {
        int wearing = 0, all = 0;
        for (int pindex = 1; pindex <= pool; ++pindex) {
            const PlayerRecord r = player_at(players, pindex);
            // A player with specialties alone has no first position and is left out of the share.
            if (r.position_count() == 0 || r.position_code(1) != u.code) continue;
            ++all;
            wearing += r.display_number() >= u.lo && r.display_number() <= u.hi;
        }
        // Also keeps the division below from dividing by zero.
        ASSERT_GT(all, 10) << position_label(u.code);
        // The division drops the fraction, so 61 percent is needed: 20 of 33 gives 60 and fails,
        // 21 of 33 gives 63 and passes.
        EXPECT_GT(wearing * 100 / all, 60)
            << position_label(u.code) << ": " << wearing << " of " << all;
    }
}

TEST(DemoDisk, PlayersRatingColumnsStatisticsAndLocatorsFit) {
    Session s;
    fill_demo_disk({5, demo_most_players});
    const Files f = all_files(s);
    const std::vector<uint8_t>& players = f.at("PLAYERS");
    const int pool = static_cast<int>(players.size() / player_record_size);
    ASSERT_EQ(pool, demo_most_players);
    EXPECT_EQ(f.at("LOCATORS").size(), 4u * pool);
    // Three rows of 36 bytes for each player.
    EXPECT_EQ(f.at("RPKCOL").size(), 3u * 36 * pool);

    std::set<int> rpkcol_refs;
    std::vector<std::set<int>> refs(8);
    int second_positions = 0;
    for (int pindex = 1; pindex <= pool; ++pindex) {
        const PlayerRecord r = player_at(players, pindex);
        SCOPED_TRACE("player " + std::to_string(pindex));
        ASSERT_GT(r.last_name().size(), 0u);
        ASSERT_GT(r.first_name().size(), 0u);
        ASSERT_LE(r.position_count(), 4);
        ASSERT_LE(r.specialty_count(), 4);
        ASSERT_GT(r.position_count() + r.specialty_count(), 0);
        second_positions += r.position_count() >= 2;
        // Slots fill from the front without gaps: a code is set exactly in the slots up to the
        // count.
        for (int i = 1; i <= 4; ++i) {
            const bool used = i <= r.position_count();
            EXPECT_EQ(r.position_code(i) != 0, used) << i;
            if (used) {
                EXPECT_TRUE(r.position_rating(i) >= 1 && r.position_rating(i) <= 9);
            }
            EXPECT_EQ(r.specialty_code(i) != 0, i <= r.specialty_count()) << i;
            // Returners say whether they return punts or kicks; the rest carry no value.
            const int code = r.specialty_code(i);
            // Codes 6 to 8 return punts and have value 1, 9 to 11 return kicks and have 2. An
            // empty slot has code 0 and so value 0.
            EXPECT_EQ(r.specialty_value(i), code >= 9 ? 2 : code >= 6 ? 1 : 0) << i;
        }
        EXPECT_LE(r.v_rating_p(), 9);
        EXPECT_LE(r.v_rating_r(), 9);
        EXPECT_LT(r.receiving_grade(), 12);
        EXPECT_TRUE(r.display_number() >= 1 && r.display_number() <= 99);
        for (int row = 0; row < 3; ++row) {
            EXPECT_TRUE(r.rpkcol_ref(row) >= 1 && r.rpkcol_ref(row) <= 3 * pool) << row;
            // With 3 * pool rows and three different references from each player, every row has
            // exactly one owner.
            EXPECT_TRUE(rpkcol_refs.insert(r.rpkcol_ref(row)).second) << row;
        }
        const uint8_t* locator = &f.at("LOCATORS")[static_cast<size_t>(pindex - 1) * 4];
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(locator[i] <= 9) << i;
        EXPECT_EQ(locator[3], 0);

        for (int k = 0; k < 8; ++k) {
            const int n = r.stat_ref(k);
            // Reference 0 means the player has no record of this kind.
            if (n == 0) continue;
            const std::vector<uint8_t>& file = f.at(stat_files[k].base);
            // Records are numbered from 1: passing record 3, at 18 bytes each, starts at byte 36.
            const size_t at = static_cast<size_t>(n - 1) * stat_files[k].record_size;
            // The word reads below do no range check of their own, so the whole record must lie
            // within the file.
            ASSERT_LE(at + stat_files[k].record_size, file.size()) << stat_files[k].base;
            EXPECT_TRUE(refs[k].insert(n).second) << stat_files[k].base << " record " << n;
            auto word = [&](int offset) { return le16_at(file, at + offset); };
            const Layout& l = layouts[k];
            if (k == 7) {  // field goals by range: made, attempted and their sums
                int attempted = 0, made = 0;
                // Five pairs of words from byte 6, attempted before made; the last pair is at 22
                // and 24, ahead of the sums at 28 and 30.
                for (int g = 0; g < 5; ++g) {
                    EXPECT_LE(word(8 + 4 * g), word(6 + 4 * g)) << "range " << g;
                    attempted += word(6 + 4 * g);
                    made += word(8 + 4 * g);
                }
                EXPECT_EQ(word(28), attempted);
                EXPECT_EQ(word(30), made);
                EXPECT_LE(word(2), word(0));  // extra points
                continue;
            }
            EXPECT_GT(word(0), 0) << stat_files[k].base;
            // When the total yards are below zero the limit is 0, so the longest may not be
            // positive.
            EXPECT_LE(word(l.longest), std::max(word(l.yards), 0)) << stat_files[k].base;
            if (l.touchdowns >= 0) {
                EXPECT_LE(word(l.touchdowns), word(0)) << stat_files[k].base;
            }
            // Passing has completions in its second word, where most other kinds have yards.
            if (k == 2) {
                EXPECT_LE(word(2), word(0));  // completions, attempts
            }
        }
    }
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(refs[k].size() * stat_files[k].record_size, f.at(stat_files[k].base).size())
            << stat_files[k].base << ": every record belongs to one player";
    EXPECT_GT(second_positions, pool / 4);
}

TEST(DemoDisk, EveryIndexListsPlayersAndARebuildLeavesThemAsTheyAre) {
    Session s;
    fill_demo_disk({1, demo_default_players});
    Files before;
    for (const RebuildList& list : rebuild_lists) {
        before[list.base] = s.file(list.base);
        EXPECT_FALSE(before[list.base].empty()) << list.base;
    }
    // Two bytes a player, so the alphabetical index has room for the whole pool, free agents
    // included.
    EXPECT_EQ(before["SRT_ALP"].size(), 2u * demo_default_players);
    // The generated indexes must match what the rebuild makes from the same players, byte for
    // byte, ties in the order included.
    rebuild_sort_indexes();
    for (const auto& [base, bytes] : before) EXPECT_EQ(s.file(base), bytes) << base;
}

// The smallest pool fills every core roster exactly; the largest leaves the most free
// agents. Outside them the disk is left as it was.
TEST(DemoDisk, PoolSizesAtTheLimits) {
    struct Case {
        int players;
        int fewest, most;
    };
    for (const Case& c : {Case{demo_fewest_players, 30, 30}, Case{demo_most_players, 30, 36}}) {
        Session s;
        const DemoSummary made = fill_demo_disk({2, c.players});
        EXPECT_EQ(made.players, c.players);
        const std::vector<uint8_t> teams = s.file("TEAMS");
        int drafted = 0;
        for (int tslot = 1; tslot <= 32; ++tslot) {
            const int count = teams[team_record_at(tslot) + 33];
            EXPECT_TRUE(count >= c.fewest && count <= c.most) << c.players << ": " << count;
            drafted += count;
        }
        EXPECT_EQ(drafted, made.drafted);
        // 32 rosters of 30 take 960 players, the whole smallest pool, so no free agent is left.
        if (c.players == demo_fewest_players) {
            EXPECT_EQ(drafted, demo_fewest_players);
        }
    }
    for (int players : {demo_fewest_players - 1, demo_most_players + 1}) {
        Session s;
        // The refusal ends the program, so the call goes through run, which reports that as an
        // outcome the test can check.
        const RunResult r = s.run([&] { fill_demo_disk({1, players}); });
        EXPECT_EQ(r.outcome, Outcome::program_ended) << players;
        // The refusal has to come before anything is written: no players, and a league file still
        // of 6168 zero bytes.
        EXPECT_TRUE(s.file("PLAYERS").empty());
        EXPECT_EQ(s.file("LEAGUE"), std::vector<uint8_t>(6168, 0));
    }
}

}  // namespace
}  // namespace td::test
