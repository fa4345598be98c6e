/*
 * Creates the demo league with its conferences, divisions and teams, and later plays a season to
 * give those teams their standings. The two halves are joined by DemoLeague, whose list of tslots
 * also numbers the teams for the season. The draft has to come between them, because the season
 * takes each team's strength from it. All chance comes from generators started from the caller's
 * seed.
 */
#include "demo/demo_league.h"

#include <algorithm>
#include <array>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "platform/seeded_random.h"

namespace td {

namespace {

// Each use of chance has its own stream number, so a change in how many numbers one part draws
// does not shift the results of another.
constexpr uint64_t year_stream = 4;
constexpr uint64_t season_stream = 5;

struct TeamName {
    const char* city;
    const char* nickname;
};

struct DivisionNames {
    const char* name;
    std::array<TeamName, demo_teams_per_division> teams;
};

constexpr const char* league_name = "Grand Gridiron League";
constexpr std::array<const char*, conferences_per_league> conference_names = {
    "Liberty Conference", "Frontier Conference"};
constexpr std::array<std::array<DivisionNames, divisions_per_conference>, conferences_per_league>
    division_names = {{
        {{
            {"Seaboard",
             {{{"Boston", "Harpooners"},
               {"Baltimore", "Ironclads"},
               {"Norfolk", "Shipwrights"},
               {"Providence", "Lamplighters"}}}},
            {"Northern",
             {{{"Buffalo", "Snowhawks"},
               {"Rochester", "Foundrymen"},
               {"Syracuse", "Salt Kings"},
               {"Hartford", "Clockmakers"}}}},
            {"Great Lakes",
             {{{"Cleveland", "Steelhawks"},
               {"Detroit", "Sparkplugs"},
               {"Milwaukee", "Brewmasters"},
               {"Toledo", "Glassblowers"}}}},
            {"Heartland",
             {{{"St. Louis", "Paddlers"},
               {"Kansas City", "Stockmen"},
               {"Omaha", "Plainsmen"},
               {"Memphis", "Bluesmen"}}}},
        }},
        {{
            {"Mountain",
             {{{"Denver", "Prospectors"},
               {"Salt Lake", "Ospreys"},
               {"Boise", "Trappers"},
               {"Albuquerque", "Balloonists"}}}},
            {"Pacific",
             {{{"Seattle", "Sawyers"},
               {"Portland", "Ferrymen"},
               {"Sacramento", "Sluicers"},
               {"San Diego", "Swordfish"}}}},
            {"Desert",
             {{{"Phoenix", "Gila Monsters"},
               {"Las Vegas", "Jackpots"},
               {"Tucson", "Javelinas"},
               {"El Paso", "Rattlers"}}}},
            {"Prairie",
             {{{"Dallas", "Drillers"},
               {"Houston", "Rocketeers"},
               {"Oklahoma City", "Twisters"},
               {"Wichita", "Aviators"}}}},
        }},
    }};
static_assert(conferences_per_league * divisions_per_conference * demo_teams_per_division ==
              demo_team_count);

// A new team as the team editor creates one: a tslot, a place, its names in the cache
// and in TEAMS; then its year, as the editor's Year command sets it.
int create_team(Division division, int place, const TeamName& name, int year) {
    // A tslot of 0 means that none was free.
    const int tslot = allocate_tslot();
    if (tslot == 0) fatal_error(" demo: no free tslot for a team ");
    TeamPlace team_place = division.place(place);
    team_place.clear();
    team_place.set_tslot(tslot);
    // The count is set from the place, which holds only while places are filled in order from 0.
    division.set_team_count(place + 1);
    TeamNameEntry& entry = team_name(tslot);
    // The entry is emptied first, so nothing of a team that had this tslot before stays in the
    // cache.
    entry = TeamNameEntry{};
    entry.set_city(name.city);
    entry.set_nickname(name.nickname);
    write_team_names(tslot, true);
    entry.set_year(year);
    // Loaded only after the names are written, since save_team puts the whole record back and an
    // earlier copy would carry the old names.
    load_team(tslot);
    current_team().set_year(year);
    save_team();
    return tslot;
}

// A game's winner by the teams' strengths and a roll; a few games end tied.
enum class Result { first_won, second_won, tied };
Result play_game(int edge, SeededRandom& rng) {
    // About 8 games in 1000 are tied, whatever the strengths.
    if (rng.below(1000) < 8) return Result::tied;
    // An edge of 180 gives the first team 680 chances in 1000, and an edge of 600 is held at 900,
    // so the weaker side can still win.
    const int chance = std::clamp(500 + edge, 100, 900);  // thousandths for the first team
    return rng.below(1000) < chance ? Result::first_won : Result::second_won;
}

}  // namespace

DemoLeague create_demo_league(uint64_t seed) {
    DemoLeague made;
    SeededRandom rng(seed, year_stream);
    made.year = rng.between(1979, 1994);

    load_league_table();
    made.league = -1;
    // Runs downwards without stopping, so the last hit is the lowest free place: with 2 and 5
    // free, the league goes to 2.
    for (int l = league_count - 1; l >= 0; --l)
        if (!league_entry(l).exists()) made.league = l;
    if (made.league < 0) fatal_error(" demo: the disk has no free league place ");
    // Checked before the league entry is touched, so a shortage found here leaves no half-made
    // league.
    if (count_free_tslots() < demo_team_count)
        fatal_error(" demo: the disk has too few free tslots for the teams ");

    load_team_name_cache();
    League league = league_entry(made.league);
    league.clear();
    league.set_name(league_name);
    league.set_exists(true);
    for (int c = 0; c < conferences_per_league; ++c) {
        Conference conference = league.conference(c);
        conference.clear();
        conference.set_name(conference_names[static_cast<size_t>(c)]);
        conference.set_exists(true);
        league.set_conference_count(c + 1);
        for (int d = 0; d < divisions_per_conference; ++d) {
            const DivisionNames& names =
                division_names[static_cast<size_t>(c)][static_cast<size_t>(d)];
            Division division = conference.division(d);
            division.clear();
            division.set_name(names.name);
            division.set_exists(true);
            conference.set_division_count(d + 1);
            // Teams are listed by conference, division and place, and play_demo_season uses a
            // team's position in this list as its index.
            for (int p = 0; p < demo_teams_per_division; ++p)
                made.tslots.push_back(
                    create_team(division, p, names.teams[static_cast<size_t>(p)], made.year));
        }
    }
    // Saved once, after the loops have set every name, count and tslot in the table.
    save_league_table();
    free_team_name_cache();
    return made;
}

void play_demo_season(uint64_t seed, const DemoLeague& league, const std::vector<int>& strength) {
    SeededRandom rng(seed, season_stream);
    const size_t n = league.tslots.size();
    // Beside its players, each team has a form of its own: coaching, luck, schedule.
    std::vector<int> form(n), won(n), lost(n), tied(n);
    for (int& f : form) f = rng.between(-60, 60);
    // Strength is looked up by tslot, while form and the results go by position in league.tslots;
    // a tslot beyond the table counts as strength 0.
    auto strength_of = [&](size_t i) {
        const size_t tslot = static_cast<size_t>(league.tslots[i]);
        return tslot < strength.size() ? strength[tslot] : 0;
    };

    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    for (int week = 0; week < demo_season_games; ++week) {
        // Shuffles the order in place, swapping the last of the first i entries with one drawn
        // from those i, which may be itself.
        for (size_t i = n; i > 1; --i)
            std::swap(order[i - 1], order[static_cast<size_t>(rng.below(static_cast<int>(i)))]);
        // Neighbours in the shuffled order meet, so a team plays at most once a week; 32 teams
        // make 16 games, and an odd team out would sit idle.
        for (size_t g = 0; g + 1 < n; g += 2) {
            const size_t a = order[g], b = order[g + 1];
            // A team 12 stronger with form 20 better has an edge of 10 * 12 + 3 * 20 = 180.
            const int edge = 10 * (strength_of(a) - strength_of(b)) + 3 * (form[a] - form[b]);
            switch (play_game(edge, rng)) {
                case Result::first_won:
                    ++won[a], ++lost[b];
                    break;
                case Result::second_won:
                    ++won[b], ++lost[a];
                    break;
                case Result::tied:
                    ++tied[a], ++tied[b];
                    break;
            }
        }
    }

    load_league_table();
    for (int c = 0; c < conferences_per_league; ++c) {
        for (int d = 0; d < divisions_per_conference; ++d) {
            Division division = division_entry(league.league, c, d);
            for (int p = 0; p < places_per_division; ++p) {
                TeamPlace place = division.place(p);
                const auto at =
                    std::find(league.tslots.begin(), league.tslots.end(), place.tslot());
                // Skips empty places and teams that are not in the demo's list, for which there
                // are no results to store.
                if (place.tslot() == 0 || at == league.tslots.end()) continue;
                const size_t i = static_cast<size_t>(at - league.tslots.begin());
                place.set_won(won[i]);
                place.set_lost(lost[i]);
                place.set_tied(tied[i]);
            }
            // Sorted only when all places have their results, as moving teams during the loop
            // could make it miss one.
            sort_division(division);
        }
    }
}

}  // namespace td
