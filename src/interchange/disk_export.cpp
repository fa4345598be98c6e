/*
 * Turns the team disk in the current directory into tables of JSON cells and prints such a table
 * as CSV or JSON text. placed_teams loads the league table and joins the places to their team
 * records; the player, team and standings exports build on it, the player ones through
 * teams_of_players, which turns the rosters round into a map from player number to team names. A
 * row's cells are pushed in the order of the column names, and nothing but that order ties a cell
 * to its name. Counts taken from the records are clamped, and roster numbers are range-checked
 * before they index the pool.
 */
#include "interchange/disk_export.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/player_record.h"
#include "disk/team_slots.h"
#include "interchange/player_columns.h"
#include "league/team_picker.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace td {

namespace {

using nlohmann::json;

}  // namespace

// The league table must be loaded before the places are walked, since a team's standing is a view
// into it. The callers also depend on this load: names_of_place and the league suffix in
// teams_of_players read the table without loading it themselves.
std::vector<PlacedTeam> placed_teams(bool with_records) {
    load_league_table();
    std::vector<PlacedTeam> teams;
    // TEAMS is read once, whole.
    DiskFile file = open_disk_file("TEAMS", Access::read);
    const std::vector<uint8_t> bytes = with_records ? file.read_whole() : std::vector<uint8_t>{};
    // Whole records only. Without with_records the buffer is empty, this is 0 and the copy below
    // is skipped for every team. Slots count from 1, so tslot 3 needs at least 3 records here and
    // starts 2 records into the buffer.
    const int64_t records = static_cast<int64_t>(bytes.size() / team_record_size);
    for (const PlaceOfTeam& p : existing_places()) {
        PlacedTeam team{p.league, p.conference, p.division, p.place, p.standing, TeamRecord{}};
        const int tslot = team.standing.tslot();
        // A tslot past TEAMS or out of range leaves the record blank.
        if (with_records && valid_tslot(tslot) && tslot <= records)
            std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(tslot - 1) * team_record_size,
                        team_record_size, team.record.bytes.begin());
        teams.push_back(team);
    }
    return teams;
}

namespace {

std::string team_display(const TeamRecord& record) {
    return cp437_text_to_utf8(record.city()) + " " + cp437_text_to_utf8(record.nickname());
}

// The count comes straight from the record, so it is clamped: the roster loops then stay within
// the places a roster has, whatever the disk holds.
int roster_size(const TeamRecord& record) {
    return std::clamp(record.roster_count(), 0, roster_places);
}

// Gives league, conference and division in that order; export_teams and export_standings pick them
// out as place[0], place[1] and place[2].
json names_of_place(const PlacedTeam& t) {
    return json::array(
        {cp437_text_to_utf8(league_entry(t.league).name()),
         cp437_text_to_utf8(conference_entry(t.league, t.conference).name()),
         cp437_text_to_utf8(division_entry(t.league, t.conference, t.division).name())});
}

// Quoted when it holds a comma, a quote or a line break, or starts or ends in a blank: the
// import trims unquoted fields, and a name's blanks must come back as they were.
void csv_field(std::string& out, const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (text.find_first_of(",\"\r\n") == std::string::npos &&
        (text.empty() || (!blank(text.front()) && !blank(text.back())))) {
        out += text;
        return;
    }
    out += '"';
    // A quote inside the text is written twice, so 6"2 becomes "6""2" between its outer quotes,
    // and the import folds the pair back into one.
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Null gives an empty field and a number its JSON form. An array is joined item by item, its first
// item deciding the separator: [12, 7] gives "12 7" and ["T/G", "C"] gives "T/G; C". Empty texts
// keep their place, so ["", "C"] gives "; C" and the items still line up with the roster numbers
// beside them.
std::string csv_text(const json& cell) {
    if (cell.is_null()) return "";
    if (cell.is_string()) return cell.get<std::string>();
    if (cell.is_array()) {
        // Names hold blanks of their own.
        const bool texts = !cell.empty() && cell.front().is_string();
        std::string joined;
        for (size_t i = 0; i < cell.size(); ++i) {
            if (i > 0) joined += texts ? "; " : " ";
            joined += csv_text(cell[i]);
        }
        return joined;
    }
    return cell.dump();
}

// The pool as PLAYERS holds it; a partial record at its end is left out.
std::vector<PlayerRecord> read_pool() {
    const std::vector<uint8_t> bytes = open_disk_file("PLAYERS", Access::read).read_whole();
    // The division drops a partial record at the end. Player n of the disk is pool[n - 1] from
    // here on.
    std::vector<PlayerRecord> pool(bytes.size() / player_record_size);
    for (size_t n = 0; n < pool.size(); ++n)
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(n * player_record_size),
                    player_record_size, pool[n].bytes.begin());
    return pool;
}

// "JOHN SMITH", as a spreadsheet reads a name.
std::string full_name(const PlayerRecord& p) {
    const std::string first = cp437_text_to_utf8(p.first_name()),
                      last = cp437_text_to_utf8(p.last_name());
    return first.empty() ? last : first + " " + last;
}

// The player's positions in his own order, such as "T/G".
std::string positions_of(const PlayerRecord& p) {
    std::string text;
    // A count above position_entries or below 0 would ask for entries the record does not have.
    const int positions = std::clamp(p.position_count(), 0, position_entries);
    for (int i = 1; i <= positions; ++i) {
        if (i > 1) text += '/';
        text += trimmed(position_label(p.position_code(i)));
    }
    return text;
}

// The teams of each player; a player on two rosters names both, and a player on teams of
// more than one league names each team's league, as "Portland Lumberjacks (NFL 1985)":
// copies of a league share their team names.
std::map<int, std::string> teams_of_players(int64_t count) {
    // The league is kept beside the name because whether it must be shown is known only when all
    // the player's teams have been gathered.
    struct Team {
        int league;
        std::string name;
    };
    std::map<int, std::vector<Team>> teams_of;
    const std::vector<PlacedTeam> placed = placed_teams(true);
    for (const PlacedTeam& team : placed) {
        // A place without a valid tslot has a blank record, so it has no roster to walk.
        if (!valid_tslot(team.standing.tslot())) continue;
        const std::string name = team_display(team.record);
        // Numbers already met on this one roster: a player listed twice by the same team is named
        // once for it, while two teams that both list him still give two entries.
        std::vector<int> seen;
        for (int k = 1; k <= roster_size(team.record); ++k) {
            const int pindex = team.record.roster_player(k);
            if (pindex < 1 || pindex > count) continue;
            if (std::find(seen.begin(), seen.end(), pindex) != seen.end()) continue;
            seen.push_back(pindex);
            teams_of[pindex].push_back({team.league, name});
        }
    }
    std::map<int, std::string> teams_of_player;
    for (const auto& entry : teams_of) {
        const std::vector<Team>& teams = entry.second;
        // Compares the player's teams with his first one. Two teams of one league give "A; B"; as
        // soon as one league differs, all of his teams get the league in brackets.
        const bool leagues = std::any_of(teams.begin(), teams.end(), [&](const Team& t) {
            return t.league != teams.front().league;
        });
        std::string& names = teams_of_player[entry.first];
        for (const Team& t : teams) {
            if (!names.empty()) names += "; ";
            names += t.name;
            if (leagues) names += " (" + cp437_text_to_utf8(league_entry(t.league).name()) + ")";
        }
    }
    return teams_of_player;
}

}  // namespace

// The pushes into a row must follow the order of the columns built here, entry pairs included; a
// column added to one side alone would shift what comes after it under the wrong name.
ExportTable export_players() {
    ExportTable table;
    table.columns = {"pindex", "last_name", "first_name"};
    for (int i = 1; i <= position_entries; ++i) {
        table.columns.push_back("position_" + std::to_string(i));
        table.columns.push_back("rating_" + std::to_string(i));
    }
    for (int i = 1; i <= specialty_entries; ++i) {
        table.columns.push_back("specialty_" + std::to_string(i));
        table.columns.push_back("specialty_value_" + std::to_string(i));
    }
    for (const char* c :
         {"receiving_grade", "v_rating_p", "v_rating_r", "injury", "jersey", "team"})
        table.columns.push_back(c);

    const std::vector<PlayerRecord> pool = read_pool();
    const auto count = static_cast<int64_t>(pool.size());

    // Built once before the loop, since it reads the league table and TEAMS and walks the rosters.
    const std::map<int, std::string> teams_of_player = teams_of_players(count);

    for (int64_t n = 1; n <= count; ++n) {
        const PlayerRecord& p = pool[static_cast<size_t>(n - 1)];
        std::vector<json> row = {n, cp437_text_to_utf8(p.last_name()),
                                 cp437_text_to_utf8(p.first_name())};
        const int positions = std::clamp(p.position_count(), 0, position_entries);
        for (int i = 1; i <= position_entries; ++i) {
            // Entries past the player's own count become pairs of nulls, so that the later cells
            // keep their columns. With a count of 2, position_3 and rating_3 are null even if the
            // record has bytes there.
            if (i <= positions) {
                row.emplace_back(trimmed(position_label(p.position_code(i))));
                row.emplace_back(p.position_rating(i));
            } else {
                row.emplace_back(nullptr);
                row.emplace_back(nullptr);
            }
        }
        const int specialties = std::clamp(p.specialty_count(), 0, specialty_entries);
        for (int i = 1; i <= specialty_entries; ++i) {
            if (i <= specialties) {
                row.emplace_back(trimmed(specialty_label(p.specialty_code(i))));
                row.emplace_back(p.specialty_value(i));
            } else {
                row.emplace_back(nullptr);
                row.emplace_back(nullptr);
            }
        }
        row.emplace_back(trimmed(grade_label(p.receiving_grade())));
        row.emplace_back(p.v_rating_p());
        row.emplace_back(p.v_rating_r());
        row.emplace_back(p.injury());
        row.emplace_back(p.display_number());
        // A player on no roster gets an empty text here and not null, so the cell is a string in
        // every row.
        const auto team = teams_of_player.find(static_cast<int>(n));
        row.emplace_back(team == teams_of_player.end() ? std::string() : team->second);
        table.rows.push_back(std::move(row));
    }
    return table;
}

// One list, full_player_columns, gives both the header and the cells, so names and values cannot
// fall out of step. The team column is filled here because it comes from the rosters of TEAMS and
// not from the player's own files.
ExportTable export_players_full() {
    ExportTable table;
    const std::vector<PlayerColumn>& columns = full_player_columns();
    for (const PlayerColumn& c : columns) table.columns.push_back(c.name);
    const PoolFiles files = read_pool_files();
    const int64_t count = files.player_count();
    const std::map<int, std::string> teams_of_player = teams_of_players(count);
    for (int64_t n = 1; n <= count; ++n) {
        const FullPlayer player = full_player(files, n);
        std::vector<json> row;
        row.reserve(columns.size());
        for (const PlayerColumn& c : columns) {
            if (c.part == ColumnPart::team) {
                const auto team = teams_of_player.find(static_cast<int>(n));
                row.emplace_back(team == teams_of_player.end() ? std::string() : team->second);
            } else {
                row.push_back(column_value(c, player, n));
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// A place without a valid tslot gives no row here, whereas export_standings keeps it.
ExportTable export_teams() {
    ExportTable table;
    table.columns = {"tslot",        "league",
                     "conference",   "division",
                     "city",         "nickname",
                     "year",         "won",
                     "lost",         "tied",
                     "roster_count", "roster",
                     "roster_names", "roster_positions"};
    const std::vector<PlayerRecord> pool = read_pool();
    for (const PlacedTeam& team : placed_teams(true)) {
        const int tslot = team.standing.tslot();
        if (!valid_tslot(tslot)) continue;
        const json place = names_of_place(team);
        // Beside each number the player's name and positions; a number that names no
        // player of the pool has empty ones.
        json roster = json::array(), names = json::array(), positions = json::array();
        // The three arrays get one item for each roster place, so item k of each belongs to the
        // same player. Numbers are given as the roster holds them, repeated or out of range,
        // unlike in teams_of_players, which skips both.
        for (int k = 1; k <= roster_size(team.record); ++k) {
            const int pindex = team.record.roster_player(k);
            roster.push_back(pindex);
            const bool known = pindex >= 1 && static_cast<size_t>(pindex) <= pool.size();
            const PlayerRecord* p = known ? &pool[static_cast<size_t>(pindex) - 1] : nullptr;
            names.push_back(p ? full_name(*p) : "");
            positions.push_back(p ? positions_of(*p) : "");
        }
        table.rows.push_back({tslot, place[0], place[1], place[2],
                              cp437_text_to_utf8(team.record.city()),
                              cp437_text_to_utf8(team.record.nickname()), team.record.year(),
                              team.standing.won(), team.standing.lost(), team.standing.tied(),
                              roster_size(team.record), roster, names, positions});
    }
    return table;
}

ExportTable export_standings() {
    ExportTable table;
    table.columns = {"league", "conference", "division", "place", "tslot",
                     "team",   "won",        "lost",     "tied",  "pct"};
    for (const PlacedTeam& team : placed_teams(true)) {
        const int tslot = team.standing.tslot();
        const json place = names_of_place(team);
        const WinPct pct = win_pct(team.standing.won(), team.standing.lost(), team.standing.tied());
        // A blank lead is dropped: lead ' ' with text "500" gives ".500", and lead '1' with text
        // "000" gives "1.000". It is stored as a text, so the digits after the point stay as they
        // are.
        std::string pct_text = pct.lead == ' ' ? "" : std::string(1, pct.lead);
        pct_text += '.';
        pct_text += pct.text;
        // place counts from 0 in the code and from 1 in the table. A place without a valid tslot
        // keeps its row, with a null tslot and an empty team name.
        table.rows.push_back({place[0], place[1], place[2], team.place + 1,
                              valid_tslot(tslot) ? json(tslot) : json(nullptr),
                              valid_tslot(tslot) ? json(team_display(team.record)) : json(""),
                              team.standing.won(), team.standing.lost(), team.standing.tied(),
                              pct_text});
    }
    return table;
}

// Cells go through csv_text first and csv_field second, so the quoting sees the joined text of an
// array and not its single items.
std::string to_csv(const ExportTable& table) {
    std::string out;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) out += ',';
        csv_field(out, table.columns[i]);
    }
    out += '\n';
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += ',';
            csv_field(out, csv_text(row[i]));
        }
        out += '\n';
    }
    return out;
}

std::string to_json(const ExportTable& table) {
    // ordered_json keeps keys as they were inserted; the plain json type would sort them by name
    // and lose the column order.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& row : table.rows) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Stops at the shorter of row and header, so a cell without a column name is left out and
        // no name is read past the end.
        for (size_t i = 0; i < row.size() && i < table.columns.size(); ++i)
            object[table.columns[i]] = nlohmann::ordered_json(row[i]);
        rows.push_back(std::move(object));
    }
    // Names are turned into UTF-8 when read; the replacement only guards the dump.
    return rows.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace td
