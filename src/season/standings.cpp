/*
 * Builds a league's division tables in two passes. The first walks conferences, divisions and
 * places in table order, makes a row from each place's stored totals and notes in a map where each
 * tslot stands. The second goes through the current season's games for every row and looks
 * opponents up in that map. The map must be complete before the second pass begins, because an
 * opponent may stand in a later division.
 */
#include "season/standings.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "disk/league_table.h"
#include "disk/team_slots.h"

namespace td {

namespace {

struct Where {
    int conference, division;
};

void count(WonLost& record, int ours, int theirs) {
    if (ours > theirs)
        ++record.won;
    else if (ours < theirs)
        ++record.lost;
    else
        ++record.tied;
}

char result_letter(int ours, int theirs) {
    return ours > theirs ? 'W' : ours < theirs ? 'L' : 'T';
}

}  // namespace

std::string WonLost::text() const {
    return std::to_string(won) + "-" + std::to_string(lost) + "-" + std::to_string(tied);
}

// The division drops the remainder: 2-1-0 gives 2000 / 3 = 666, and 9-6-1 gives 9500 / 16 = 593.
int winning_pct(int won, int lost, int tied) {
    const int games = won + lost + tied;
    if (games <= 0) return 0;
    return (1000 * won + 500 * tied) / games;
}

std::string pct_text(int pct) {
    pct = std::clamp(pct, 0, 1000);
    // A full 1000 needs its own text, since the format below would print ".1000"; 50 comes out as
    // ".050".
    if (pct == 1000) return "1.000";
    char text[8];
    std::snprintf(text, sizeof text, ".%03d", pct);
    return text;
}

std::vector<DivisionStandings> league_standings(int league, const LeagueSeason* season) {
    std::vector<DivisionStandings> out;
    if (league < 0 || league >= league_count || !league_entry(league).exists()) return out;
    std::map<int, Where> where;
    for (int c = 0; c < conferences_per_league; ++c) {
        const Conference conference = conference_entry(league, c);
        if (!conference.exists()) continue;
        for (int d = 0; d < divisions_per_conference; ++d) {
            const Division division = conference.division(d);
            if (!division.exists()) continue;
            DivisionStandings standings{
                league, c, d, std::string(conference.name()), std::string(division.name()), {}};
            // Keeps a stored count outside the range from reading past the division's places.
            const int teams = std::clamp(division.team_count(), 0, places_per_division);
            for (int p = 0; p < teams; ++p) {
                const TeamPlace place = division.place(p);
                StandingRow row;
                row.place = p;
                row.tslot = place.tslot();
                row.name = valid_tslot(row.tslot) ? team_name(row.tslot).display_name(29) : "";
                row.won = place.won();
                row.lost = place.lost();
                row.tied = place.tied();
                row.pct = winning_pct(row.won, row.lost, row.tied);
                row.streak = "-";
                // Rows whose tslot names no team stay out of the map, so the second pass skips
                // them.
                if (valid_tslot(row.tslot)) where.emplace(row.tslot, Where{c, d});
                standings.rows.push_back(row);
            }
            out.push_back(std::move(standings));
        }
    }
    const Season* current = season ? season->current() : nullptr;
    if (!current) return out;
    for (DivisionStandings& d : out) {
        for (StandingRow& row : d.rows) {
            if (!where.count(row.tslot)) continue;
            std::string results;  // one letter a game, in week order
            for (const Week& week : current->weeks) {
                for (const Game& g : week.games) {
                    if (!g.played() || (g.home != row.tslot && g.away != row.tslot)) continue;
                    const bool home = g.home == row.tslot;
                    const int other = home ? g.away : g.home;
                    const auto them = where.find(other);
                    // Won, lost and tied come from the place, so they need not equal home plus
                    // away when a game is left out here.
                    if (them == where.end()) continue;
                    const int ours = home ? *g.home_score : *g.away_score;
                    const int theirs = home ? *g.away_score : *g.home_score;
                    row.points_for += ours;
                    row.points_against += theirs;
                    count(home ? row.home : row.away, ours, theirs);
                    // Division numbers restart in each conference, so the conference has to match
                    // before the division is compared.
                    if (them->second.conference == d.conference) {
                        count(row.conference, ours, theirs);
                        if (them->second.division == d.division) count(row.division, ours, theirs);
                    }
                    results += result_letter(ours, theirs);
                }
            }
            if (results.empty()) continue;
            // Counts back from the latest result while the letter stays the same: "WWLLL" gives 3,
            // hence "L3".
            size_t run = 1;
            while (run < results.size() && results[results.size() - 1 - run] == results.back())
                ++run;
            row.streak = results.back() + std::to_string(run);
            // Seven results start at index 2, three at 0; the size test keeps the unsigned
            // subtraction from wrapping.
            for (size_t i = results.size() > 5 ? results.size() - 5 : 0; i < results.size(); ++i) {
                WonLost& r = row.last_five;
                (results[i] == 'W' ? r.won : results[i] == 'L' ? r.lost : r.tied)++;
            }
        }
    }
    return out;
}

}  // namespace td
