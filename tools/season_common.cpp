#include "season_common.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/program_end.h"
#include "season/standings.h"

namespace td::util {

void load_season_or_refuse(SeasonFile& season) {
    const SeasonError error = load_season_file(season);
    if (error.ok()) return;
    std::fprintf(stderr, "teamdisk-util: %s; nothing was changed\n",
                 season_error_line(error).c_str());
    end_program(1);
}

int existing_league_or_refuse(int league_number) {
    const int league = league_number - 1;
    if (league < 0 || league >= league_count || !league_entry(league).exists()) {
        std::fprintf(stderr,
                     "teamdisk-util: there is no league %d on this disk; nothing was changed\n",
                     league_number);
        end_program(1);
    }
    return league;
}

bool read_text_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "teamdisk-util: could not read %s\n", path.c_str());
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string standings_text(int league, const SeasonFile& season) {
    std::string out;
    char line[200];
    for (const DivisionStandings& d : league_standings(league, season.find(league))) {
        std::snprintf(line, sizeof line, "League %d, %s, %s\n", league + 1,
                      d.conference_name.c_str(), d.division_name.c_str());
        out += line;
        std::snprintf(line, sizeof line,
                      "  %-29s %2s %2s %2s %5s %4s %4s %5s %4s %-8s %-8s %-8s %-8s %-8s\n", "Team",
                      "W", "L", "T", "PCT", "PF", "PA", "DIFF", "STRK", "LAST 5", "DIV", "CONF",
                      "HOME", "AWAY");
        out += line;
        for (const StandingRow& r : d.rows) {
            std::snprintf(line, sizeof line,
                          "  %-29s %2d %2d %2d %5s %4d %4d %+5d %4s %-8s %-8s %-8s %-8s %-8s\n",
                          r.name.c_str(), r.won, r.lost, r.tied, pct_text(r.pct).c_str(),
                          r.points_for, r.points_against, r.difference(), r.streak.c_str(),
                          r.last_five.text().c_str(), r.division.text().c_str(),
                          r.conference.text().c_str(), r.home.text().c_str(),
                          r.away.text().c_str());
            out += line;
        }
    }
    return out;
}

ExportTable schedule_table(const SeasonFile& season) {
    using nlohmann::json;
    ExportTable table;
    table.columns = {"league",     "season",     "week",  "home",       "away",
                     "home_score", "away_score", "added", "home_tslot", "away_tslot"};
    for (const LeagueSeason& l : season.leagues)
        for (const Season& s : l.seasons)
            for (const Week& w : s.weeks)
                for (const Game& g : w.games)
                    table.rows.push_back({l.league + 1, s.number, w.number,
                                          team_name(g.home).display_name(29),
                                          team_name(g.away).display_name(29),
                                          g.played() ? json(*g.home_score) : json(nullptr),
                                          g.played() ? json(*g.away_score) : json(nullptr), g.added,
                                          g.home, g.away});
    return table;
}

ExportTable season_standings_table(const SeasonFile& season) {
    using nlohmann::json;
    ExportTable table = export_standings();
    const size_t first_new = table.columns.size();
    for (const char* c : {"points_for", "points_against", "difference", "streak", "last_five",
                          "division_record", "conference_record", "home_record", "away_record"})
        table.columns.push_back(c);
    // The rows of export_standings come in the picker's order, as the divisions do here.
    size_t row = 0;
    for (int l = 0; l < league_count; ++l)
        for (const DivisionStandings& d : league_standings(l, season.find(l)))
            for (const StandingRow& r : d.rows) {
                if (row >= table.rows.size()) break;
                auto& cells = table.rows[row++];
                cells.resize(first_new);
                cells.insert(cells.end(), {r.points_for, r.points_against, r.difference(), r.streak,
                                           r.last_five.text(), r.division.text(),
                                           r.conference.text(), r.home.text(), r.away.text()});
            }
    return table;
}

}  // namespace td::util
