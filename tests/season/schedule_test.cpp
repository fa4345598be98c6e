#include "season/schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/seeded_random.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td {
namespace {

// A league of `sizes[k]` teams in division k; divisions 0-3 in conference 0, 4-7 in
// conference 1 (a shape whose sizes stop at four has an empty second conference).
std::vector<LeagueTeam> shape(const std::vector<int>& sizes) {
    std::vector<LeagueTeam> teams;
    int tslot = 1;
    for (size_t k = 0; k < sizes.size(); ++k)
        for (int i = 0; i < sizes[k]; ++i)
            teams.push_back({tslot++, static_cast<int>(k) / 4, static_cast<int>(k) % 4});
    return teams;
}

std::string describe(const std::vector<int>& sizes, const ScheduleRules& rules) {
    std::string out = "divisions";
    for (int s : sizes) out += " " + std::to_string(s);
    return out + ", weeks " + std::to_string(rules.weeks) + ", division games " +
           std::to_string(rules.division_games) + ", seed " + std::to_string(rules.seed);
}

// Every rule a made schedule keeps; the empty text when all hold.
// The order of opponents outside the division is checked only with `turns`: a league
// of unequal divisions cannot always keep it (its teams need different numbers of such
// games), and the schedule then comes as near as it can. The conference's teams coming
// before the other conference's is a preference the maker follows where it can, not a
// rule every schedule keeps, so it is not checked.
std::string broken_rule(const std::vector<LeagueTeam>& teams, const ScheduleRules& rules,
                        const std::vector<Week>& weeks, bool turns) {
    std::map<int, LeagueTeam> by;
    for (const LeagueTeam& t : teams) by[t.tslot] = t;
    auto same_division = [&](int a, int b) {
        return by[a].conference == by[b].conference && by[a].division == by[b].division;
    };
    if (rules.weeks > 0 && static_cast<int>(weeks.size()) != rules.weeks) return "week count";
    std::map<std::pair<int, int>, int> home_of_pair, meetings;
    std::map<int, int> home, away;
    for (size_t w = 0; w < weeks.size(); ++w) {
        if (weeks[w].number != static_cast<int>(w) + 1) return "weeks not numbered in order";
        std::set<int> playing;
        for (const Game& g : weeks[w].games) {
            if (!by.count(g.home) || !by.count(g.away)) return "a team not of the league";
            if (g.home == g.away) return "a team against itself";
            if (!playing.insert(g.home).second || !playing.insert(g.away).second)
                return "a team twice in week " + std::to_string(w + 1);
            ++home[g.home];
            ++away[g.away];
            const auto pair = std::minmax(g.home, g.away);
            ++meetings[pair];
            if (same_division(g.home, g.away)) home_of_pair[pair] += g.home == pair.first ? 1 : -1;
        }
        if (teams.size() - playing.size() != teams.size() % 2)
            return "week " + std::to_string(w + 1) + " has " +
                   std::to_string(teams.size() - playing.size()) + " teams without a game";
    }
    for (const LeagueTeam& a : teams) {
        if (std::abs(home[a.tslot] - away[a.tslot]) > 1)
            return "team " + std::to_string(a.tslot) + " has " + std::to_string(home[a.tslot]) +
                   " home and " + std::to_string(away[a.tslot]) + " away games";
        for (const LeagueTeam& b : teams) {
            if (b.tslot <= a.tslot || !same_division(a.tslot, b.tslot)) continue;
            const auto pair = std::minmax(a.tslot, b.tslot);
            if (meetings[pair] != rules.division_games)
                return "rivals " + std::to_string(a.tslot) + " and " + std::to_string(b.tslot) +
                       " meet " + std::to_string(meetings[pair]) + " times";
            // Home and away in turn: each hosts half, the odd one either.
            if (std::abs(home_of_pair[pair]) > rules.division_games % 2)
                return "rivals " + std::to_string(a.tslot) + " and " + std::to_string(b.tslot) +
                       " do not take turns at home";
        }
        if (!turns) continue;
        // Outside its division a team meets every team of the league once before it meets
        // anyone a second time.
        bool any_unmet = false, repeated = false;
        for (const LeagueTeam& b : teams) {
            if (b.tslot == a.tslot || same_division(a.tslot, b.tslot)) continue;
            const int m = meetings[std::minmax(a.tslot, b.tslot)];
            if (m == 0) any_unmet = true;
            if (m > 1) repeated = true;
        }
        if (any_unmet && repeated)
            return "team " + std::to_string(a.tslot) +
                   " meets a team twice before it met every team of the league";
    }
    return "";
}

TEST(Schedule, EveryRuleHoldsOverManyLeagueShapes) {
    SeededRandom random(2026);
    int made = 0, tried = 0;
    for (int n = 2; n <= 32; ++n) {
        for (int variant = 0; variant < 6; ++variant) {
            // n teams in divisions of 1 to 8 teams, filled at random, a division or a whole
            // conference left empty now and then.
            std::vector<int> sizes(8, 0);
            const int divisions = variant == 0 ? (n + 7) / 8 : random.between((n + 7) / 8, 8);
            for (int left = n; left > 0;) {
                const int k = random.below(divisions);
                if (sizes[static_cast<size_t>(k)] == 8) continue;
                ++sizes[static_cast<size_t>(k)];
                --left;
            }
            if (variant == 5) std::rotate(sizes.begin(), sizes.begin() + 4, sizes.end());
            const std::vector<LeagueTeam> teams = shape(sizes);
            for (const int division_games : {1, 2}) {
                ScheduleRules rules{.weeks = 0,
                                    .division_games = division_games,
                                    .seed = static_cast<uint64_t>(n * 10 + variant)};
                ++tried;
                const ScheduleResult result = make_schedule(teams, rules);
                if (!result.error.empty()) continue;
                ++made;
                EXPECT_EQ(broken_rule(teams, rules, result.weeks, false), "")
                    << describe(sizes, rules);
                // The same seed gives the same schedule.
                const ScheduleResult again = make_schedule(teams, rules);
                EXPECT_EQ(format_season({{{0, {{1, again.weeks}}}}}),
                          format_season({{{0, {{1, result.weeks}}}}}))
                    << describe(sizes, rules);
            }
        }
    }
    // Most shapes have a schedule; the rest were refused with a reason.
    EXPECT_GT(made, tried / 2) << made << " of " << tried;
}

TEST(Schedule, EvenDivisionsAndOneDivisionAlwaysHaveOne) {
    const std::vector<std::vector<int>> shapes = {{2},
                                                  {3},
                                                  {5},
                                                  {8},
                                                  {4, 4},
                                                  {4, 4, 4, 4, 4, 4, 4, 4},
                                                  {3, 3, 3, 3, 3, 3, 3, 3},
                                                  {2, 2, 2, 2},
                                                  {0, 0, 0, 0, 4, 4},
                                                  {5, 5, 5, 5, 5, 5}};
    for (const auto& sizes : shapes)
        for (const int weeks : {0, 17})
            for (const uint64_t seed : {1u, 2u, 3u}) {
                if (sizes.size() == 1 && weeks == 17) continue;  // rivals only: no 17 weeks
                const ScheduleRules rules{.weeks = weeks, .division_games = 2, .seed = seed};
                const ScheduleResult result = make_schedule(shape(sizes), rules);
                ASSERT_EQ(result.error, "") << describe(sizes, rules);
                EXPECT_EQ(broken_rule(shape(sizes), rules, result.weeks, true), "")
                    << describe(sizes, rules);
            }
}

TEST(Schedule, SaysWhyItCannotMakeOne) {
    struct Case {
        std::vector<int> sizes;
        ScheduleRules rules;
        const char* says;
    } cases[] = {
        {{1}, {}, "at least two teams"},
        {{}, {}, "at least two teams"},
        {{8}, {.weeks = 10, .division_games = 2}, "a division of 8 teams needs 14 weeks"},
        {{3, 3}, {.weeks = 5, .division_games = 2}, "a division of 3 teams needs 6 weeks"},
        {{8, 8}, {.weeks = 100}, "at most 99 weeks"},
        {{4}, {.weeks = 17, .division_games = 2}, "too unequal"},
        {{6, 1}, {.weeks = 17, .division_games = 2}, "too unequal"},
    };
    for (const Case& c : cases) {
        const ScheduleResult result = make_schedule(shape(c.sizes), c.rules);
        EXPECT_NE(result.error.find(c.says), std::string::npos)
            << describe(c.sizes, c.rules) << ": " << result.error;
        EXPECT_TRUE(result.weeks.empty());
    }
}

TEST(Schedule, OneMadeElsewhereIsCheckedAgainstTheLeague) {
    test::Session s;
    test::DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.team(1, 1, 1, "Aa", "Ants");
    b.team(1, 1, 1, "Bb", "Bees");
    b.team(1, 1, 1, "Cc", "Cats");
    b.league(2, "Beta").conference(2, 1, "Only").division(2, 1, 1, "Lone");
    b.team(2, 1, 1, "Dd", "Dogs");
    b.write(s);
    load_league_table();
    load_team_name_cache();
    const std::vector<LeagueTeam> teams = league_teams(0);
    ASSERT_EQ(teams.size(), 3u);

    std::vector<Week> weeks;
    EXPECT_TRUE(
        read_schedule("week,home,away\n2,Aa Ants,2\n1,bb bees,3\n", 0, teams, weeks).empty());
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].number, 1);
    EXPECT_EQ(weeks[0].games[0].home, 2);
    EXPECT_EQ(weeks[1].games[0].away, 2);

    // Rows of another league or an earlier season, as an export of the disk has them, are
    // left out.
    EXPECT_TRUE(read_schedule("league,season,week,home,away\n1,1,1,1,2\n2,2,1,4,3\n1,2,1,3,2\n", 0,
                              teams, weeks)
                    .empty());
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].games[0].home, 3);

    const std::vector<FileProblem> problems = read_schedule(
        "week,home,away\n1,Aa Ant,2\n1,2,3\n1,3,1\n0,1,2\n2,Dd Dogs,1\n2,1,1\n", 0, teams, weeks);
    std::vector<std::string> lines;
    for (const FileProblem& p : problems) lines.push_back(problem_line("s.csv", p));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "s.csv:2: home: no team 'Aa Ant' in league 1; did you mean Aa Ants?",
                         "s.csv:4: home: Cc Cats plays twice in week 1 (line 3 too)",
                         "s.csv:5: week: '0' is no week number from 1 to 99",
                         "s.csv:6: home: no team 'Dd Dogs' in league 1",
                         "s.csv:7: away: a team cannot play itself",
                     }));
    EXPECT_TRUE(weeks.empty());
}

}  // namespace
}  // namespace td
