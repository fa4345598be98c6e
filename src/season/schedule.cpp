#include "season/schedule.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/seeded_random.h"
#include "season/table_input.h"

namespace td {

namespace {

// Fresh tries of a whole schedule before a league is judged one that cannot have one:
// each takes a few microseconds for a full league.
constexpr int schedule_tries = 200;
// Of the tries that make a schedule, how many are weighed against each other.
constexpr int schedule_choices = 2;

struct Pairing {
    int a, b;  // team indexes
    bool division;
};

class Maker {
public:
    Maker(const std::vector<LeagueTeam>& teams, const ScheduleRules& rules, int weeks, int attempt)
        : teams_(teams),
          weeks_(weeks),
          n_(static_cast<int>(teams.size())),
          random_(rules.seed, static_cast<uint64_t>(attempt)),
          left_(static_cast<size_t>(n_ * n_), 0),
          met_(static_cast<size_t>(n_ * n_), 0),
          division_left_(static_cast<size_t>(n_), 0),
          byes_(static_cast<size_t>(n_), 0),
          own_unmet_(static_cast<size_t>(n_), 0),
          any_unmet_(static_cast<size_t>(n_), 0) {
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j)
                if (i != j && !same_division(i, j)) {
                    ++any_unmet_[static_cast<size_t>(i)];
                    if (same_conference(i, j)) ++own_unmet_[static_cast<size_t>(i)];
                }
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j)
                if (i != j && same_division(i, j)) {
                    at(left_, i, j) = rules.division_games;
                    division_left_[static_cast<size_t>(i)] += rules.division_games;
                }
    }
    // False when this try ran into a week it could not fill.
    bool run(std::vector<std::vector<Pairing>>& weeks);
    // The teams that met a team outside their division out of turn: one a second time
    // while a team of the league was unmet (counting most), or one of the other conference
    // while one of their own was unmet. 0 for a schedule that keeps the turn for every team.
    int out_of_turn() const;

private:
    bool same_division(int i, int j) const {
        return teams_[static_cast<size_t>(i)].conference ==
                   teams_[static_cast<size_t>(j)].conference &&
               teams_[static_cast<size_t>(i)].division == teams_[static_cast<size_t>(j)].division;
    }
    bool same_conference(int i, int j) const {
        return teams_[static_cast<size_t>(i)].conference ==
               teams_[static_cast<size_t>(j)].conference;
    }
    int& at(std::vector<int>& v, int i, int j) { return v[static_cast<size_t>(i * n_ + j)]; }
    bool week(int weeks_left, std::vector<Pairing>& games);

    const std::vector<LeagueTeam>& teams_;
    int weeks_;
    int n_;
    SeededRandom random_;
    std::vector<int> left_;  // division games still to place, by pair
    std::vector<int> met_;   // games placed, by pair
    std::vector<int> division_left_;
    std::vector<int> byes_;
    std::vector<int> own_unmet_, any_unmet_;  // teams outside the division not met yet
    long cost(int i, int j) const;
    void meet(int i, int j);
};

bool Maker::run(std::vector<std::vector<Pairing>>& weeks) {
    weeks.clear();
    for (int w = 0; w < weeks_; ++w) {
        weeks.emplace_back();
        if (!week(weeks_ - w, weeks.back())) return false;
    }
    return std::all_of(division_left_.begin(), division_left_.end(), [](int v) { return v == 0; });
}

// What a game outside the division costs the turn of its two teams: nothing for a first
// meeting in the conference; a first meeting across conferences while a team has one of
// its own conference unmet; a second meeting while a team has anyone unmet.
long Maker::cost(int i, int j) const {
    const int met = met_[static_cast<size_t>(i * n_ + j)];
    long c = 0;
    if (met > 0) {
        c = 10L * met;
        for (const int t : {i, j})
            if (any_unmet_[static_cast<size_t>(t)] > 0) c += 100000;
    } else if (!same_conference(i, j)) {
        for (const int t : {i, j})
            if (own_unmet_[static_cast<size_t>(t)] > 0) c += 1000;
    }
    return c;
}

void Maker::meet(int i, int j) {
    if (met_[static_cast<size_t>(i * n_ + j)]++ == 0 && !same_division(i, j)) {
        --any_unmet_[static_cast<size_t>(i)];
        if (same_conference(i, j)) --own_unmet_[static_cast<size_t>(i)];
    }
}

int Maker::out_of_turn() const {
    int faults = 0;
    for (int i = 0; i < n_; ++i) {
        bool own_unmet = false, any_unmet = false, other_met = false, repeated = false;
        for (int j = 0; j < n_; ++j) {
            if (j == i || same_division(i, j)) continue;
            const int met = met_[static_cast<size_t>(i * n_ + j)];
            if (met == 0) {
                any_unmet = true;
                if (same_conference(i, j)) own_unmet = true;
            }
            if (met > 0 && !same_conference(i, j)) other_met = true;
            if (met > 1) repeated = true;
        }
        // A second meeting before the league is met weighs most.
        if (any_unmet && repeated) faults += 1000;
        if (own_unmet && other_met) ++faults;
    }
    return faults;
}

bool Maker::week(int weeks_left, std::vector<Pairing>& games) {
    std::vector<bool> busy(static_cast<size_t>(n_), false);
    auto slack = [&](int i) { return weeks_left - division_left_[static_cast<size_t>(i)]; };
    std::vector<int> noise(static_cast<size_t>(n_));
    for (int& v : noise) v = random_.below(1 << 20);
    if (n_ % 2 == 1) {
        // The bye goes to a team that can spare the week, fewest byes first.
        int bye = -1;
        for (int i = 0; i < n_; ++i) {
            if (slack(i) <= 0) continue;
            if (bye < 0 || byes_[static_cast<size_t>(i)] < byes_[static_cast<size_t>(bye)] ||
                (byes_[static_cast<size_t>(i)] == byes_[static_cast<size_t>(bye)] &&
                 noise[static_cast<size_t>(i)] < noise[static_cast<size_t>(bye)]))
                bye = i;
        }
        if (bye < 0) return false;
        busy[static_cast<size_t>(bye)] = true;
        ++byes_[static_cast<size_t>(bye)];
    }
    // The most pressed teams choose first.
    std::vector<int> order(static_cast<size_t>(n_));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (slack(a) != slack(b)) return slack(a) < slack(b);
        return noise[static_cast<size_t>(a)] < noise[static_cast<size_t>(b)];
    });
    for (const int i : order) {
        if (busy[static_cast<size_t>(i)]) continue;
        int best = -1;
        long best_score = 0;
        for (int j = 0; j < n_; ++j) {
            if (j == i || busy[static_cast<size_t>(j)]) continue;
            long score;
            if (same_division(i, j)) {
                if (at(left_, i, j) == 0) continue;  // division rivals meet exactly K times
                // A division game while there is time for one, the most pressed rival first.
                score =
                    1000000L * std::min(slack(i), slack(j)) + noise[static_cast<size_t>(j)] % 1000;
                if (slack(i) > 0 && slack(j) > 0) score += 1000000L * random_.below(3);
            } else {
                if (slack(i) <= 0) continue;  // must play a division game this week
                if (slack(j) <= 0) continue;  // would take a rival's last chance from it
                score = 1000000L * (slack(i) + 3) + 1000L * cost(i, j) +
                        noise[static_cast<size_t>(j)] % 1000;
            }
            if (best < 0 || score < best_score) {
                best = j;
                best_score = score;
            }
        }
        if (best < 0) continue;  // left for the repair below
        busy[static_cast<size_t>(i)] = busy[static_cast<size_t>(best)] = true;
        const bool division = same_division(i, best);
        if (division) {
            --at(left_, i, best);
            --at(left_, best, i);
            --division_left_[static_cast<size_t>(i)];
            --division_left_[static_cast<size_t>(best)];
        }
        games.push_back({i, best, division});
    }
    // Two teams left without a game that may not meet (rivals who have met their K
    // times) take the places of the two teams of a game outside the divisions.
    std::vector<int> idle;
    for (int i = 0; i < n_; ++i)
        if (!busy[static_cast<size_t>(i)]) idle.push_back(i);
    while (idle.size() >= 2) {
        const int u = idle[idle.size() - 1], v = idle[idle.size() - 2];
        if (slack(u) <= 0 || slack(v) <= 0) return false;
        bool placed = false;
        for (size_t k = 0; k < games.size() && !placed; ++k) {
            if (games[k].division) continue;
            for (const bool cross : {false, true}) {
                const int x = cross ? games[k].b : games[k].a, y = cross ? games[k].a : games[k].b;
                if (same_division(u, x) || same_division(v, y)) continue;
                games[k] = {u, x, false};
                games.push_back({v, y, false});
                placed = true;
                break;
            }
        }
        if (!placed) return false;
        idle.pop_back();
        idle.pop_back();
    }
    // Two games outside the divisions trade opponents while that serves the teams' turns
    // better, never making a division game of one.
    for (int pass = 0; pass < 20; ++pass) {
        bool better = false;
        for (size_t p = 0; p < games.size(); ++p) {
            if (games[p].division) continue;
            const long first = cost(games[p].a, games[p].b);
            // Only a game that costs something gains by a trade.
            if (first == 0) continue;
            for (size_t q = 0; q < games.size(); ++q) {
                Pairing& g = games[p];
                Pairing& h = games[q];
                if (q == p || h.division) continue;
                const long now = cost(g.a, g.b) + cost(h.a, h.b);
                for (const bool cross : {false, true}) {
                    const int x = g.a, y = cross ? h.b : h.a, u = g.b, v = cross ? h.a : h.b;
                    if (same_division(x, y) || same_division(u, v)) continue;
                    if (cost(x, y) + cost(u, v) < now) {
                        g = {x, y, false};
                        h = {u, v, false};
                        better = true;
                        break;
                    }
                }
            }
        }
        if (!better) break;
    }
    for (const Pairing& g : games) {
        meet(g.a, g.b);
        meet(g.b, g.a);
    }
    return true;
}

// Home and away so that each team's counts are within one: each pair's meetings go home
// and away in turn, and the odd meetings left over are turned along closed walks of the
// graph they make (with a stand-in team joined to every team of odd degree), so that every
// team comes into as many as it goes out of.
void choose_home(std::vector<std::vector<Pairing>>& weeks, int n, SeededRandom& random) {
    struct Edge {
        int a, b;
        Pairing* game;
        bool used = false;
    };
    std::vector<std::vector<Pairing*>> meetings(static_cast<size_t>(n * n));
    for (auto& week : weeks)
        for (Pairing& g : week) {
            const int lo = std::min(g.a, g.b), hi = std::max(g.a, g.b);
            meetings[static_cast<size_t>(lo * n + hi)].push_back(&g);
        }
    std::vector<Edge> edges;
    for (int lo = 0; lo < n; ++lo)
        for (int hi = lo + 1; hi < n; ++hi) {
            auto& m = meetings[static_cast<size_t>(lo * n + hi)];
            const bool lo_first = random.below(2) == 0;
            for (size_t k = 0; k + 1 < m.size(); k += 2) {
                m[k]->a = lo_first ? lo : hi;
                m[k]->b = lo_first ? hi : lo;
                m[k + 1]->a = m[k]->b;
                m[k + 1]->b = m[k]->a;
            }
            if (m.size() % 2 == 1) edges.push_back({lo, hi, m.back()});
        }
    const int stand_in = n;
    std::vector<int> degree(static_cast<size_t>(n), 0);
    for (const Edge& e : edges)
        ++degree[static_cast<size_t>(e.a)], ++degree[static_cast<size_t>(e.b)];
    for (int v = 0; v < n; ++v)
        if (degree[static_cast<size_t>(v)] % 2 == 1) edges.push_back({v, stand_in, nullptr});
    std::vector<std::vector<size_t>> touching(static_cast<size_t>(n + 1));
    for (size_t e = 0; e < edges.size(); ++e) {
        touching[static_cast<size_t>(edges[e].a)].push_back(e);
        touching[static_cast<size_t>(edges[e].b)].push_back(e);
    }
    std::vector<size_t> next(static_cast<size_t>(n + 1), 0);
    for (int start = 0; start <= n; ++start) {
        // Every degree is even, so a walk of unused edges can only stop where it began.
        int v = start;
        for (;;) {
            auto& list = touching[static_cast<size_t>(v)];
            size_t& k = next[static_cast<size_t>(v)];
            while (k < list.size() && edges[list[k]].used) ++k;
            if (k == list.size()) {
                if (v == start) break;
                v = start;  // cannot happen with even degrees; ends the walk all the same
                continue;
            }
            Edge& e = edges[list[k]];
            e.used = true;
            const int to = e.a == v ? e.b : e.a;
            if (e.game) {
                e.game->a = v;  // the walk leaves v: v plays at home
                e.game->b = to;
            }
            v = to;
        }
    }
}

// The weeks a division's own games take: with an odd count one of its teams sits each
// round out, so a round takes a week more.
int division_weeks(int size, int division_games) {
    if (size < 2) return 0;
    return division_games * (size % 2 == 0 ? size - 1 : size);
}

int division_size(const std::vector<LeagueTeam>& teams, const LeagueTeam& t) {
    return static_cast<int>(std::count_if(teams.begin(), teams.end(), [&](const LeagueTeam& o) {
        return o.conference == t.conference && o.division == t.division;
    }));
}

int default_weeks(const std::vector<LeagueTeam>& teams, int division_games) {
    const int n = static_cast<int>(teams.size());
    int weeks = 1;
    bool one_division = true;
    for (const LeagueTeam& t : teams) {
        weeks = std::max(weeks, division_weeks(division_size(teams, t), division_games));
        if (t.conference != teams[0].conference || t.division != teams[0].division)
            one_division = false;
    }
    // A league of one division plays only its rivals.
    if (one_division) return weeks;
    return std::max(weeks, std::min(17, n % 2 == 0 ? n - 1 : n));
}

}  // namespace

std::vector<LeagueTeam> league_teams(int league) {
    std::vector<LeagueTeam> teams;
    for (const PlaceOfTeam& p : existing_places()) {
        if (p.league != league || !valid_tslot(p.standing.tslot())) continue;
        if (std::any_of(teams.begin(), teams.end(),
                        [&](const LeagueTeam& t) { return t.tslot == p.standing.tslot(); }))
            continue;
        teams.push_back({p.standing.tslot(), p.conference, p.division});
    }
    return teams;
}

ScheduleResult make_schedule(const std::vector<LeagueTeam>& teams, const ScheduleRules& rules) {
    ScheduleResult result;
    const int n = static_cast<int>(teams.size());
    if (n < 2) {
        result.error =
            "a schedule needs at least two teams in the league; it has " + std::to_string(n);
        return result;
    }
    const int weeks = rules.weeks > 0 ? rules.weeks : default_weeks(teams, rules.division_games);
    if (weeks > season_week_limit) {
        result.error = "a season has at most 99 weeks; " + std::to_string(weeks) + " were asked";
        return result;
    }
    for (const LeagueTeam& t : teams) {
        const int size = division_size(teams, t);
        const int needed = division_weeks(size, rules.division_games);
        if (needed > weeks) {
            result.error = "a division of " + std::to_string(size) + " teams needs " +
                           std::to_string(needed) + " weeks for " +
                           std::to_string(rules.division_games) +
                           " games between each two of its teams, more than the " +
                           std::to_string(weeks) + " weeks asked";
            return result;
        }
    }
    // Tries until one keeps every team's turn outside its division (conference first, then
    // the league, then again), else the one that comes nearest.
    std::vector<std::vector<Pairing>> pairings, tried;
    bool made = false;
    int best = 0, made_count = 0;
    for (int attempt = 0; attempt < schedule_tries && !(made && best == 0); ++attempt) {
        // A few whole schedules are enough to choose from: the turn is a preference, and
        // its last faults are seldom worth the time of many more.
        if (made_count == schedule_choices && best < 1000) break;
        Maker maker(teams, rules, weeks, attempt);
        if (!maker.run(tried)) continue;
        ++made_count;
        const int faults = maker.out_of_turn();
        if (!made || faults < best) {
            pairings = tried;
            best = faults;
            made = true;
        }
    }
    if (!made) {
        result.error = "no schedule of " + std::to_string(weeks) +
                       " weeks could be made: its divisions are too unequal for every team to "
                       "meet each rival " +
                       std::to_string(rules.division_games) +
                       " times and play every other week outside its division; try other "
                       "--weeks or --division-games, or even out the divisions";
        return result;
    }
    SeededRandom random(rules.seed, 1u << 20);
    choose_home(pairings, n, random);
    for (int w = 0; w < weeks; ++w) {
        Week week;
        week.number = w + 1;
        for (const Pairing& p : pairings[static_cast<size_t>(w)])
            week.games.push_back({teams[static_cast<size_t>(p.a)].tslot,
                                  teams[static_cast<size_t>(p.b)].tslot,
                                  {},
                                  {},
                                  false});
        result.weeks.push_back(std::move(week));
    }
    return result;
}

std::string problem_line(const std::string& file, const FileProblem& problem) {
    std::string line = file + ":" + std::to_string(problem.line) + ": ";
    if (!problem.column.empty()) line += problem.column + ": ";
    return line + problem.message;
}

std::vector<FileProblem> read_schedule(std::string_view text, int league,
                                       const std::vector<LeagueTeam>& teams,
                                       std::vector<Week>& weeks) {
    weeks.clear();
    std::vector<InputRow> rows;
    std::vector<FileProblem> problems = read_input_rows(text, {"week", "home", "away"}, rows);
    if (!problems.empty()) return problems;
    // An export of the disk's schedules: this league's rows of its latest season.
    std::erase_if(rows, [&](const InputRow& row) {
        const auto at = row.cells.find("league");
        int number = 0;
        return at != row.cells.end() && whole_number(at->second, 1, league_count, number) &&
               number != league + 1;
    });
    int latest = 0;
    for (const InputRow& row : rows)
        if (const auto at = row.cells.find("season"); at != row.cells.end())
            if (int n = 0; whole_number(at->second, 1, season_number_limit, n))
                latest = std::max(latest, n);
    std::erase_if(rows, [&](const InputRow& row) {
        const auto at = row.cells.find("season");
        int number = 0;
        return at != row.cells.end() && whole_number(at->second, 1, season_number_limit, number) &&
               number != latest;
    });
    std::vector<Week> read;
    std::map<std::pair<int, int>, int> playing;  // (week, tslot) -> line
    for (const InputRow& row : rows) {
        int week = 0;
        if (!whole_number(row.cells.at("week"), 1, season_week_limit, week)) {
            problems.push_back({row.line, "week",
                                "'" + row.cells.at("week") + "' is no week number from 1 to 99"});
            continue;
        }
        int tslots[2] = {0, 0};
        const char* names[2] = {"home", "away"};
        for (int k = 0; k < 2; ++k) {
            std::string problem;
            tslots[k] = team_named(row.cells.at(names[k]), league, problem);
            if (tslots[k] && std::none_of(teams.begin(), teams.end(), [&](const LeagueTeam& t) {
                    return t.tslot == tslots[k];
                }))
                problem = "no team '" + row.cells.at(names[k]) + "' in league " +
                          std::to_string(league + 1);
            if (!problem.empty()) {
                problems.push_back({row.line, names[k], problem});
                tslots[k] = 0;
            }
        }
        if (!tslots[0] || !tslots[1]) continue;
        if (tslots[0] == tslots[1]) {
            problems.push_back({row.line, "away", "a team cannot play itself"});
            continue;
        }
        bool twice = false;
        for (int k = 0; k < 2; ++k) {
            const auto [at, fresh] = playing.emplace(std::make_pair(week, tslots[k]), row.line);
            if (!fresh) {
                problems.push_back({row.line, names[k],
                                    team_name(tslots[k]).display_name(29) +
                                        " plays twice in week " + std::to_string(week) + " (line " +
                                        std::to_string(at->second) + " too)"});
                twice = true;
            }
        }
        if (twice) continue;
        auto at =
            std::find_if(read.begin(), read.end(), [&](const Week& w) { return w.number == week; });
        if (at == read.end()) {
            read.push_back({});
            read.back().number = week;
            at = read.end() - 1;
        }
        at->games.push_back({tslots[0], tslots[1], {}, {}, false});
    }
    if (!problems.empty()) return problems;
    std::sort(read.begin(), read.end(),
              [](const Week& a, const Week& b) { return a.number < b.number; });
    weeks = std::move(read);
    return problems;
}

}  // namespace td
