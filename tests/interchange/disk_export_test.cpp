/*
 * Checks the tables exported for players, teams and standings against bytes read straight from the
 * disk's files. A test takes a file through the session, patches bytes at fixed offsets, writes it
 * back and only then exports, because the export calls are handed no data and see just what is on
 * the disk. The table is turned into CSV or JSON text and parsed again, so the checks cover the
 * written text as well as the table. The numbers that link records, tslot and pindex, count from
 * 1: record n starts at (n - 1) times the record size.
 */
#include "interchange/disk_export.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/league_table.h"
#include "support/csv_reader.h"
#include "support/session.h"

namespace td::test {
namespace {

using nlohmann::json;

// The first place of the first division: where the demo league starts.
constexpr int first_place = team_place_offset(0, 0, 0, 0);

// A team place starts with its tslot as a little-endian word; won, lost and tied follow at +2, +4
// and +6. The offset is in bytes from the start of LEAGUE, as team_place_offset gives it.
int tslot_at(const std::vector<uint8_t>& league, int place_offset) {
    return le16_at(league, static_cast<size_t>(place_offset));
}

// A name field written as the disk holds it: the length byte, then the bytes.
void put_name(std::vector<uint8_t>& bytes, size_t offset, const std::string& name) {
    // The length has one byte and the field's width is not checked here, so a caller keeps to 14
    // characters: a longer name would run into the field that starts 15 bytes on. Bytes of a
    // longer old name stay behind the new one, outside its length.
    bytes.at(offset) = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        bytes.at(offset + 1 + i) = static_cast<uint8_t>(name[i]);
}

// Negative values come out in two's complement: -5 is written as FB FF. Two bytes are always
// written, so using this on a one-byte field also sets the byte after it, to 0 for values up to
// 255.
void put_le16(std::vector<uint8_t>& bytes, size_t offset, int v) {
    bytes.at(offset) = static_cast<uint8_t>(v & 0xFF);
    bytes.at(offset + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// TEAMS records are 514 bytes: tslot 1 is at 0, tslot 3 at 1028. A tslot of 0 would wrap to a huge
// unsigned offset, so it has to be ruled out before the call.
size_t team_offset(int tslot) {
    return static_cast<size_t>(tslot - 1) * 514;
}

// Gives the first match, or null when no record has the column with that value. The pointer points
// into the records passed in, so they must be kept in a variable for as long as it is used.
const CsvRecord* find_csv(const std::vector<CsvRecord>& records, const std::string& column,
                          const std::string& value) {
    for (const CsvRecord& r : records)
        if (r.count(column) && r.at(column) == value) return &r;
    return nullptr;
}

// The comparison is between JSON values, so the type counts: the number 5 does not match the text
// "5". As with find_csv, the result points into the rows and must not outlive them.
const json* find_json(const json& rows, const std::string& column, const json& value) {
    for (const json& r : rows)
        if (r.contains(column) && r[column] == value) return &r;
    return nullptr;
}

// The session is a member, so it is there before SetUp fills the demo disk. GoogleTest builds a
// new fixture for each test, so a file patched in one test is not seen by the next.
class DiskExport : public ::testing::Test {
protected:
    Session s;
    void SetUp() override { fill_demo_disk({}); }
};

// Each name holds characters that have a meaning in CSV or JSON: commas, quotes or a line break.
// It is put in as a player's last name and as his team's city, so it must survive both in a field
// of its own and inside the joined team text.
TEST_F(DiskExport, NamesWithCommasQuotesAndLineBreaksRoundTrip) {
    const int tslot = tslot_at(s.file("LEAGUE"), first_place);
    ASSERT_GT(tslot, 0);
    auto teams = s.file("TEAMS");
    // The roster is a row of little-endian words from offset 426 of the team record, each a
    // pindex: place 2 is at 428, place 3 at 430.
    const int pindex = le16_at(teams, team_offset(tslot) + 426);  // roster place 1
    ASSERT_GT(pindex, 0);
    for (const std::string name : {"SMITH, JR", "O\"NEIL", "\"Q\"", "A\nB", "X,\"Y\",Z"}) {
        SCOPED_TRACE(name);
        auto players = s.file("PLAYERS");
        put_name(players, static_cast<size_t>(pindex - 1) * 80, name);
        s.write_file("PLAYERS", players);
        put_name(teams, team_offset(tslot), name);
        s.write_file("TEAMS", teams);
        // Built from the patched record: the new city, a blank, then the second name, whose length
        // byte is at 15 and text from 16.
        const std::string expected_team =
            name + " " +
            std::string(reinterpret_cast<const char*>(&teams[team_offset(tslot) + 16]),
                        teams[team_offset(tslot) + 15]);

        const ExportTable player_table = export_players();
        const auto csv_players = csv_records(read_csv(to_csv(player_table)));
        const CsvRecord* p = find_csv(csv_players, "pindex", std::to_string(pindex));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->at("last_name"), name);
        EXPECT_EQ(p->at("team"), expected_team);
        const json json_players = json::parse(to_json(player_table));
        // The pindex is passed as a number, since that is how the JSON form holds it; the CSV
        // lookup above needs the same number as text.
        const json* pj = find_json(json_players, "pindex", pindex);
        ASSERT_NE(pj, nullptr);
        EXPECT_EQ((*pj)["last_name"], name);
        EXPECT_EQ((*pj)["team"], expected_team);

        const ExportTable team_table = export_teams();
        const auto csv_teams = csv_records(read_csv(to_csv(team_table)));
        const CsvRecord* t = find_csv(csv_teams, "tslot", std::to_string(tslot));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->at("city"), name);
        const json json_teams = json::parse(to_json(team_table));
        const json* tj = find_json(json_teams, "tslot", tslot);
        ASSERT_NE(tj, nullptr);
        EXPECT_EQ((*tj)["city"], name);
        EXPECT_EQ((*tj)["roster"][0], pindex);
    }
}

// The names and positions stand in lists parallel to the roster numbers. A number that leads to no
// player must give an empty entry, not a missing one, or the entries after it would move up and
// belong to the wrong player.
TEST_F(DiskExport, TeamsNameTheirPlayersAndPositionsBesideTheNumbers) {
    const int tslot = tslot_at(s.file("LEAGUE"), first_place);
    auto teams = s.file("TEAMS");
    const int first = le16_at(teams, team_offset(tslot) + 426);
    auto players = s.file("PLAYERS");
    // Roster place 1: a player of two positions and a name with blanks in it.
    const size_t record = static_cast<size_t>(first - 1) * 80;
    put_name(players, record, "VAN DYKE");
    put_name(players, record + 15, "JO ANN");
    // Byte 26 is the number of positions. The entries follow from 32 as pairs of code and rating,
    // so the second code is at 34; both ratings stay as the demo disk has them.
    players[record + 26] = 2;
    players[record + 32] = 6;  // T
    players[record + 34] = 7;  // G
    s.write_file("PLAYERS", players);
    // Roster place 2 names no player of the pool.
    put_le16(teams, team_offset(tslot) + 428, 30000);
    s.write_file("TEAMS", teams);
    const int count = teams[team_offset(tslot) + 33];
    // Place 2 is broken on purpose and place 3 is checked for being unharmed by it, so the roster
    // must reach at least that far.
    ASSERT_GE(count, 3);
    const int third = le16_at(teams, team_offset(tslot) + 430);
    const std::string third_last(reinterpret_cast<const char*>(&players[(third - 1) * 80u + 1]),
                                 players[(third - 1) * 80u]);

    const ExportTable table = export_teams();
    const json rows = json::parse(to_json(table));
    const json* row = find_json(rows, "tslot", tslot);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)["roster"][0], first) << "the numbers stay";
    EXPECT_EQ((*row)["roster_names"][0], "JO ANN VAN DYKE");
    EXPECT_EQ((*row)["roster_positions"][0], "T/G");
    EXPECT_EQ((*row)["roster"][1], 30000);
    EXPECT_EQ((*row)["roster_names"][1], "");
    EXPECT_EQ((*row)["roster_positions"][1], "");
    const std::string third_name = (*row)["roster_names"][2];
    // Only the end of the name is compared, so the player's first name does not matter. A name
    // shorter than the last name would make substr throw, which fails the test too.
    EXPECT_EQ(third_name.substr(third_name.size() - third_last.size()), third_last);
    EXPECT_EQ((*row)["roster_names"].size(), static_cast<size_t>(count));
    EXPECT_EQ((*row)["roster_positions"].size(), static_cast<size_t>(count));

    const auto lines = csv_records(read_csv(to_csv(table)));
    const CsvRecord* line = find_csv(lines, "tslot", std::to_string(tslot));
    ASSERT_NE(line, nullptr);
    // The 7 covers " 30000 " with both its blanks; the last blank shows that another number
    // follows.
    EXPECT_EQ(line->at("roster").substr(0, std::to_string(first).size() + 7),
              std::to_string(first) + " 30000 ");
    // In CSV the names are parted by "; " where the numbers have a blank, as a name can hold
    // blanks itself. The empty second entry shows as two separators in a row: 15 characters of
    // name and twice 2 make the 19.
    EXPECT_EQ(line->at("roster_names").substr(0, 19), "JO ANN VAN DYKE; ; ");
    EXPECT_EQ(line->at("roster_positions").substr(0, 7), "T/G; ; ");
}

// Won, lost and tied of three different values each go to their own column, in both
// forms.
TEST_F(DiskExport, TeamsCarryWonLostAndTiedInTheirColumns) {
    auto league = s.file("LEAGUE");
    put_le16(league, first_place + 2, 7);
    put_le16(league, first_place + 4, 5);
    put_le16(league, first_place + 6, 3);
    s.write_file("LEAGUE", league);
    const int tslot = tslot_at(league, first_place);
    const ExportTable table = export_teams();
    const json rows = json::parse(to_json(table));
    const json* row = find_json(rows, "tslot", tslot);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)["won"], 7);
    EXPECT_EQ((*row)["lost"], 5);
    EXPECT_EQ((*row)["tied"], 3);
    const auto lines = csv_records(read_csv(to_csv(table)));
    const CsvRecord* line = find_csv(lines, "tslot", std::to_string(tslot));
    ASSERT_NE(line, nullptr);
    // Joined as text, 7, 5 and 3 give "753"; two columns exchanged would give another order of
    // digits.
    EXPECT_EQ(line->at("won") + line->at("lost") + line->at("tied"), "753");
}

// Compares exported fields with the raw record at the ends of the pool, for players 1 and 2 and
// the last one, and for a player whom two teams list.
TEST_F(DiskExport, PlayersCarryTheirRecordsFieldsAndTeams) {
    const auto players = s.file("PLAYERS");
    const auto teams = s.file("TEAMS");
    const auto league = s.file("LEAGUE");
    const int tslot_a = tslot_at(league, first_place);
    const int tslot_b = tslot_at(league, team_place_offset(0, 0, 0, 1));
    const int shared = le16_at(teams, team_offset(tslot_a) + 426);
    // The player also on the second team's roster names both teams.
    auto changed = teams;
    put_le16(changed, team_offset(tslot_b) + 426, shared);
    s.write_file("TEAMS", changed);

    // Reads the names from the unpatched copy of TEAMS. That is sound because the patch touches a
    // roster word only, never a name.
    auto team_name = [&](int tslot) {
        const size_t o = team_offset(tslot);
        return std::string(reinterpret_cast<const char*>(&teams[o + 1]), teams[o]) + " " +
               std::string(reinterpret_cast<const char*>(&teams[o + 16]), teams[o + 15]);
    };
    const ExportTable table = export_players();
    // One row for each 80-byte record, in record order: the checks below rely on it when they take
    // row pindex - 1 without a search.
    ASSERT_EQ(table.rows.size(), players.size() / 80);
    const json rows = json::parse(to_json(table));
    const auto csv = csv_records(read_csv(to_csv(table)));
    ASSERT_EQ(csv.size(), rows.size());
    for (const int pindex : {1, 2, shared, static_cast<int>(players.size() / 80)}) {
        SCOPED_TRACE(pindex);
        const size_t o = static_cast<size_t>(pindex - 1) * 80;
        const json& r = rows.at(static_cast<size_t>(pindex - 1));
        EXPECT_EQ(r["pindex"], pindex);
        EXPECT_EQ(r["last_name"],
                  std::string(reinterpret_cast<const char*>(&players[o + 1]), players[o]));
        EXPECT_EQ(r["first_name"],
                  std::string(reinterpret_cast<const char*>(&players[o + 16]), players[o + 15]));
        EXPECT_EQ(r["jersey"], le16_at(players, o + 28));
        // The byte is signed: FBh must come out as -5, not 251. The same holds for the rating
        // below.
        EXPECT_EQ(r["injury"], static_cast<int8_t>(players[o + 27]));
        // The rating is compared only if the player has a position; the bytes of an entry beyond
        // the count are not taken as his rating.
        if (players[o + 26] > 0) {
            EXPECT_EQ(r["rating_1"], static_cast<int8_t>(players[o + 33]));
        }
        const CsvRecord& c = csv.at(static_cast<size_t>(pindex - 1));
        EXPECT_EQ(c.at("last_name"), r["last_name"]);
        EXPECT_EQ(c.at("jersey"), std::to_string(r["jersey"].get<int>()));
    }
    EXPECT_EQ(rows.at(static_cast<size_t>(shared - 1))["team"],
              team_name(tslot_a) + "; " + team_name(tslot_b));
}

TEST_F(DiskExport, APlayerOnTeamsOfSeveralLeaguesNamesEachLeague) {
    // A copy of league 1 as league 2 under another name: every player of league 1 is then on
    // a team of the same name in both.
    auto league = s.file("LEAGUE");
    // A league record is 1028 bytes. The copy takes the tslots along, so both leagues point at the
    // same TEAMS records and the team names alone cannot tell them apart.
    std::copy_n(league.begin(), 1028, league.begin() + 1028);
    put_name(league, 1028 + 2, "COPY");
    league.at(1028 + 2 + 1 + 4) = 0;  // the name's terminator
    s.write_file("LEAGUE", league);
    const int tslot = tslot_at(league, first_place);
    const auto teams = s.file("TEAMS");
    const int pindex = le16_at(teams, team_offset(tslot) + 426);
    const size_t o = team_offset(tslot);
    const std::string name =
        std::string(reinterpret_cast<const char*>(&teams[o + 1]), teams[o]) + " " +
        std::string(reinterpret_cast<const char*>(&teams[o + 16]), teams[o + 15]);
    // League 1's name has its length at byte 2 and its text from 3. With two leagues in use the
    // name follows each team in brackets; in the test above, with both teams in one league, it is
    // left out.
    const std::string first(reinterpret_cast<const char*>(&league[3]), league[2]);
    const json rows = json::parse(to_json(export_players()));
    EXPECT_EQ(rows.at(static_cast<size_t>(pindex - 1))["team"],
              name + " (" + first + "); " + name + " (COPY)");
}

TEST_F(DiskExport, StandingsFollowThePlacesWithThePercentageAsShown) {
    struct Case {
        int won, lost, tied;
        const char* pct;
    };
    // A tie counts as half a win: 1-2-1 is 1.5 of 4, .375. Further digits are cut, not rounded: 11
    // of 16 is .6875 and shows as .687. No games at all gives .000 rather than a division by zero,
    // and 1 of 100 keeps its inner zero as .010.
    const Case cases[] = {{16, 0, 0, "1.000"}, {11, 5, 0, ".687"}, {1, 2, 1, ".375"},
                          {0, 0, 0, ".000"},   {0, 16, 0, ".000"}, {1, 99, 0, ".010"}};
    auto league = s.file("LEAGUE");
    // Each case in turn in one of the division's places, written out of standing order:
    // the export keeps the places' order, as the picker does.
    const int places = league.at(static_cast<size_t>(division_offset(0, 0, 0)) + 1);
    ASSERT_GT(places, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pct);
        // The cases go round the places: with four places the fifth case is back at the first one,
        // over the record written there before.
        const int p = static_cast<int>(i) % places;
        const size_t o = static_cast<size_t>(team_place_offset(0, 0, 0, p));
        put_le16(league, o + 2, cases[i].won);
        put_le16(league, o + 4, cases[i].lost);
        put_le16(league, o + 6, cases[i].tied);
        s.write_file("LEAGUE", league);
        const json rows = json::parse(to_json(export_standings()));
        // The first division's places are the first rows, so the place is also the row's index,
        // whatever the records are.
        const json& r = rows.at(static_cast<size_t>(p));
        EXPECT_EQ(r["place"], p + 1);
        EXPECT_EQ(r["tslot"], tslot_at(league, static_cast<int>(o)));
        EXPECT_EQ(r["won"], cases[i].won);
        EXPECT_EQ(r["lost"], cases[i].lost);
        EXPECT_EQ(r["tied"], cases[i].tied);
        EXPECT_EQ(r["pct"], cases[i].pct);
    }
    const json rows = json::parse(to_json(export_standings()));
    // The next rows are the second division's, from its first place.
    size_t first_of_second = 0;
    while (first_of_second < rows.size() &&
           rows[first_of_second]["division"] == rows[0]["division"])
        ++first_of_second;
    // The search stops at the end of the rows if the division never changes, and reading there
    // would be out of range.
    ASSERT_LT(first_of_second, rows.size());
    EXPECT_EQ(rows[first_of_second]["place"], 1);
    EXPECT_EQ(rows[first_of_second]["tslot"], tslot_at(league, team_place_offset(0, 0, 1, 0)));
}

// Damaged files give rows from what can be read, never a read past a record.
TEST_F(DiskExport, DamagedFilesStillExport) {
    struct Damage {
        const char* what;
        const char* base;
        size_t offset;
        int value;  // a little-endian word
    };
    const auto league = s.file("LEAGUE");
    const int tslot = tslot_at(league, first_place);
    const Damage damages[] = {
        {"division count past its places", "LEAGUE",
         static_cast<size_t>(division_offset(0, 0, 0)) + 1, 200},
        {"tslot out of range", "LEAGUE", static_cast<size_t>(first_place), 999},
        {"negative tslot", "LEAGUE", static_cast<size_t>(first_place), -1},
        {"roster count past the roster", "TEAMS", team_offset(tslot) + 33, 250},
        {"player past PLAYERS", "TEAMS", team_offset(tslot) + 426, 30000},
        {"negative player", "TEAMS", team_offset(tslot) + 428, -5},
        {"position count past its entries", "PLAYERS", 26, 255},
        {"name length past its field", "PLAYERS", 0, 255},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const auto original = s.file(d.base);
        auto bytes = original;
        // For a count or length of one byte the zero high byte lands in the next byte: 250 at
        // offset 33 also clears offset 34.
        put_le16(bytes, d.offset, d.value);
        s.write_file(d.base, bytes);
        // All three exports run for each damage, whichever file has it, because the tables follow
        // links from one file into another.
        for (const ExportTable& t : {export_players(), export_teams(), export_standings()}) {
            EXPECT_TRUE(json::accept(to_json(t)));
            EXPECT_FALSE(read_csv(to_csv(t)).empty());
        }
        // Put back before the next entry, so each damage is met alone.
        s.write_file(d.base, original);
    }
    // A partial record at the end of PLAYERS and TEAMS is left out.
    for (const char* base : {"PLAYERS", "TEAMS"}) {
        auto bytes = s.file(base);
        // Seven bytes are less than a record of either file, so just the last record becomes
        // partial.
        bytes.resize(bytes.size() - 7);
        s.write_file(base, bytes);
    }
    // The division drops the remainder: n records less 7 bytes leave n - 1 rows. Links to the
    // records cut off may still stand in the other files, and following them must not throw.
    EXPECT_EQ(export_players().rows.size(), s.file("PLAYERS").size() / 80);
    EXPECT_NO_THROW((void)export_teams());
}

}  // namespace
}  // namespace td::test
