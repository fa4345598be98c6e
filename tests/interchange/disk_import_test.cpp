/*
 * Drives two ways of putting data on a disk and compares the resulting files byte for byte. Player
 * rows go from CSV or JSON text to rows, then to a plan, and are applied only if neither step
 * found a problem; a whole disk goes into one JSON document, which is parsed and written to a new
 * directory. Export, import and dump all work on the disk in the current directory, so the tests
 * switch directories to reach a second disk. Snapshots are taken before the step under test, as
 * most tests then ask that nothing, or nothing else, has changed.
 */
#include "interchange/disk_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/locators.h"
#include "disk/team_file.h"
#include "interchange/disk_dump.h"
#include "interchange/disk_export.h"
#include "platform/dos.h"
#include "platform/seeded_random.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "upkeep/disk_check.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every file of the disk in the directory, by name.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // The map sorts by name, so the order in which the directory lists its files does not matter,
    // and a file added or removed makes two snapshots differ just as a changed byte does.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// The names of the files that differ between two snapshots, for a short failure message.
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    // The first pass finds files that b lacks or holds with other bytes; files that only b has
    // need the second pass.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names.push_back(name);
    return names;
}

// Runs the code with the directory as the current one.
template <class F>
void in_dir(const fs::path& dir, F code) {
    // The current directory belongs to the whole process, so it is set back before the caller goes
    // on. The code has to return normally for that; a failed ASSERT inside a lambda only leaves
    // the lambda.
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    code();
    fs::current_path(back);
}

// The number 1001 is the one players added on a session's disk carry, so files made here can be
// compared with the session's. EXPECT is used because ASSERT needs a function that returns
// nothing.
fs::path blank_disk_in(const TempDir& t, const std::string& name) {
    const fs::path dir = t.path / name;
    fs::create_directories(dir);
    std::string error;
    EXPECT_TRUE(create_blank_disk(dir.string(), 1001, error)) << error;
    return dir;
}

std::vector<InputRow> rows_of(const std::string& text, bool as_json,
                              std::vector<ImportProblem>& problems) {
    return as_json ? read_json_rows(text, problems) : read_csv_rows(text, problems);
}

// Imports the text into the disk in the current directory; the problem lines, none when it
// was written.
std::vector<std::string> import_text(const std::string& text, bool as_json = false,
                                     const std::string& file = "in.csv") {
    // Planning goes on even when reading found problems, so one run reports both kinds. Problems
    // of the disk itself come first and carry no file name. The name is just a label for the
    // lines: JSON text is reported as in.csv too unless the caller gives another.
    std::vector<ImportProblem> problems;
    const std::vector<InputRow> rows = rows_of(text, as_json, problems);
    const ImportPlan plan = plan_import(rows, problems);
    std::vector<std::string> lines = plan.disk_problems;
    for (const ImportProblem& p : problems) lines.push_back(problem_line(file, p));
    if (lines.empty()) apply_import(plan);
    return lines;
}

std::string full_csv() {
    return to_csv(export_players_full());
}
std::string full_json() {
    return to_json(export_players_full());
}

// A name of up to `most` code page 437 characters in UTF-8, with the odd comma, quote and
// letter from outside ASCII.
std::string random_name(SeededRandom& r, int most) {
    // There are 16 pieces, and the draw below must match that number. Each is one character in
    // code page 437 though some take two bytes in UTF-8, so the number of pieces is the length
    // that counts against the field.
    static const char* const pieces[] = {"a",  "B", "c", "d", "E", " ", "'", ",",
                                         "\"", "é", "ñ", "Ü", "ß", "½", "-", "z"};
    std::string name;
    // The draw runs from 0 to the limit itself, so empty names and names that fill the field both
    // occur.
    const int n = r.below(most + 1);
    for (int i = 0; i < n; ++i) name += pieces[r.below(16)];
    return name;
}

// The --full rows of a pool of random players, every field within its range, no numbers.
ExportTable random_pool(uint64_t seed, int players) {
    // The seed alone decides the pool, so a failure can be repeated. Values are pushed in the
    // order of full_player_columns, which is also the order of the headings.
    SeededRandom r(seed);
    ExportTable table;
    for (const PlayerColumn& c : full_player_columns()) table.columns.push_back(c.name);
    std::array<bool, stat_kinds> kinds{};
    for (int p = 0; p < players; ++p) {
        // Drawn once per player and kind, not per column: a statistics record is given whole or
        // not at all.
        for (bool& k : kinds) k = r.below(2) == 1;
        std::vector<json> row;
        for (const PlayerColumn& c : full_player_columns()) {
            json v;
            switch (c.kind) {
                case ColumnKind::number:
                case ColumnKind::reference:
                    // With no number given, the import adds each row as a new player and numbers
                    // the records itself.
                    v = nullptr;
                    break;
                case ColumnKind::last_name:
                    v = random_name(r, last_name_limit);
                    break;
                case ColumnKind::first_name:
                    v = random_name(r, first_name_limit);
                    break;
                case ColumnKind::signed_byte:
                    // Draws start at 0, so 0 to 255 becomes -128 to 127, both ends included; the
                    // word below is shifted in the same way.
                    v = r.below(256) - 128;
                    break;
                case ColumnKind::byte:
                    v = r.below(256);
                    break;
                case ColumnKind::count:
                    v = r.below(5);
                    break;
                case ColumnKind::word:
                    v = r.below(65536) - 32768;
                    break;
                case ColumnKind::position:
                    // A position may be given as a code or as its label, and both ways are mixed
                    // here. Code 0 is drawn only as a number; the labels are taken from 1 to 15.
                    v = r.below(2) ? json(r.below(16)) : json(position_labels[1 + r.below(15)]);
                    break;
                case ColumnKind::specialty:
                    v = r.below(12);
                    break;
                case ColumnKind::grade:
                    v = r.below(12);
                    break;
                case ColumnKind::hex4: {
                    // Eight digits and the closing zero.
                    char hex[9];
                    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(r.next()));
                    v = hex;
                    break;
                }
                case ColumnKind::team:
                    v = nullptr;
                    break;
            }
            // For a statistics column c.a is the index of its kind. Clearing the value after the
            // switch empties every column of a kind this player lacks.
            if (c.part == ColumnPart::stat && !kinds[static_cast<size_t>(c.a)]) v = nullptr;
            row.push_back(v);
        }
        table.rows.push_back(row);
    }
    return table;
}

// An export brought back must lose nothing: onto its own disk it is no change at all, and onto a
// blank disk it builds the same pool again.
TEST(DiskImport, TheDemoDiskComesBackByteForByte) {
    Session s;
    fill_demo_disk({});
    const std::string csv = full_csv();
    const std::string js = full_json();
    const auto before = snapshot(s.dir());
    // Onto the disk itself: every row matches, nothing is written.
    for (const bool as_json : {false, true}) {
        std::vector<ImportProblem> problems;
        const ImportPlan plan =
            plan_import(rows_of(as_json ? js : csv, as_json, problems), problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_TRUE(plan.empty());
        // Applying an empty plan must leave even the set of files alone; the snapshot below would
        // show a file that it created.
        apply_import(plan);
    }
    EXPECT_EQ(snapshot(s.dir()), before);

    // Onto a blank disk: the same export, and the same pool files.
    TempDir t;
    for (const bool as_json : {false, true}) {
        const fs::path blank = blank_disk_in(t, as_json ? "json" : "csv");
        in_dir(blank, [&] {
            EXPECT_EQ(import_text(as_json ? js : csv, as_json), std::vector<std::string>{});
            // The export is repeated from the new disk and compared as text, which covers the
            // fields; the files are compared after it, which covers record order and bytes that no
            // column shows.
            EXPECT_EQ(as_json ? full_json() : full_csv(), as_json ? js : csv);
        });
        // The files are picked by name because the rows carry players only, while the demo disk
        // holds leagues and teams as well.
        const auto after = snapshot(blank);
        for (const char* name : {"PLAYERS.001", "RPKCOL.001", "LOCATORS.001", "ST_PASS.001",
                                 "ST_PK.001", "SRT_ALP.001", "SRT_QB.001"})
            EXPECT_EQ(after.at(name), before.at(name)) << name;
    }
}

// The demo players may not reach every limit; random values cover the full range of each field,
// with and without statistics. The pool is imported first and exported from the disk, so the text
// used afterwards has the numbers filled in.
TEST(DiskImport, RandomSoundPoolsComeBackByteForByte) {
    for (const uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Session s;
        ASSERT_EQ(import_text(to_csv(random_pool(seed, 60))), std::vector<std::string>{});
        const std::string csv = full_csv();
        const std::string js = full_json();
        const auto before = snapshot(s.dir());
        EXPECT_EQ(import_text(csv), std::vector<std::string>{});
        EXPECT_EQ(import_text(js, true), std::vector<std::string>{});
        EXPECT_EQ(snapshot(s.dir()), before);

        TempDir t;
        const fs::path blank = blank_disk_in(t, "blank");
        in_dir(blank, [&] {
            // Odd seeds go through JSON and even ones through CSV.
            EXPECT_EQ(import_text(seed % 2 ? js : csv, seed % 2), std::vector<std::string>{});
            EXPECT_EQ(full_csv(), csv);
        });
        // Here the whole directory can be compared, since both disks started blank and were filled
        // by an import.
        EXPECT_EQ(snapshot(blank), before);
    }
}

TEST(DiskImport, AddsAndChangesWhatTheRowsGive) {
    Session s;
    fill_demo_disk({1, demo_fewest_players});
    const PoolFiles before = read_pool_files();
    // Player 1 on a team gets a new rating and a new locator value; a plain-export row
    // adds a player with a second position; the counts follow the entries.
    const std::string csv =
        "pindex,last_name,first_name,position_1,rating_1,position_2,rating_2,locator_0,"
        "rush_attempts\n"
        "1,,,,7,,,99,\n"
        ",Müller,Jürgen,QB,8,HB,3,,12\n";
    // An empty field means "leave as it is" for a player who exists: row 1 changes a rating and a
    // locator value and keeps the name. Row 2 has no pindex and so becomes a new player at the end
    // of the pool.
    ASSERT_EQ(import_text(csv), std::vector<std::string>{});
    const PoolFiles after = read_pool_files();
    ASSERT_EQ(after.player_count(), before.player_count() + 1);
    const FullPlayer changed = full_player(after, 1);
    const FullPlayer old = full_player(before, 1);
    EXPECT_EQ(changed.record.position_rating(1), 7);
    EXPECT_EQ(changed.record.last_name(), old.record.last_name());
    EXPECT_EQ((*changed.locator)[0], 99);
    EXPECT_EQ((*changed.locator)[1], (*old.locator)[1]);

    const int64_t n = after.player_count();
    const FullPlayer added = full_player(after, n);
    EXPECT_EQ(added.record.last_name(), "M\x81ller");  // ü is 81h in code page 437
    EXPECT_EQ(added.record.first_name(), "J\x81rgen");
    // No count was given: the two positions filled in make it 2. HB is third in the list of
    // positions, hence the code 3.
    EXPECT_EQ(added.record.position_count(), 2);
    EXPECT_EQ(added.record.position_code(2), 3);
    EXPECT_EQ(added.record.player_disk(), 1001);
    ASSERT_TRUE(added.stats[stat_rush]);
    EXPECT_EQ(added.stats[stat_rush]->word(0), 12);
    // No passing field was given, so there is no passing record, and the reference 0 stands for
    // none.
    EXPECT_FALSE(added.stats[stat_pass]);
    EXPECT_EQ(added.record.stat_ref(stat_pass), 0);
    // Row numbers count from 1 and new rows go to the end: with 300 rows before, the new player's
    // first is 301 and the next 302.
    for (int row = 0; row < rpkcol_rows; ++row)
        EXPECT_EQ(added.record.rpkcol_ref(row),
                  before.rpkcol.size() / rpkcol_record_size + 1 + row);
    EXPECT_EQ(after.locators.size(), static_cast<size_t>(n) * locator_entry_size);

    // The disk is sound: the indexes list the new player, the summaries of player 1's team
    // follow his new locator value.
    std::vector<std::string> findings;
    // Compared as lines, so a failure prints what was found and not just how many.
    for (const Finding& f : check_disk()) findings.push_back(finding_line(f));
    EXPECT_EQ(findings, std::vector<std::string>{});
}

TEST(DiskImport, ARatingColumnTwoPlayersShareIsNotChangedUnderTheOther) {
    Session s;
    ASSERT_EQ(import_text("last_name,run_1\nA,5\nB,6\n"), std::vector<std::string>{});
    // B is made to share A's RUN row, as a merge shares identical rows.
    std::vector<uint8_t> players = s.file("PLAYERS");
    // Player 2's record starts at byte 80. Two players own six rows, so his first reference was 4;
    // setting its low byte to 1 points him at A's row, which holds 5.
    players[80 + PlayerRecord::rpkcol_refs_offset] = 1;
    s.write_file("PLAYERS", players);
    ASSERT_EQ(import_text("pindex,run_1\n2,9\n"), std::vector<std::string>{});
    const PoolFiles f = read_pool_files();
    // Writing the 9 in place would have changed A as well. B gets a row of his own instead, and A
    // keeps his 5.
    EXPECT_EQ((*full_player(f, 1).rows[0])[0], 5);
    EXPECT_EQ((*full_player(f, 2).rows[0])[0], 9);
    EXPECT_EQ(full_player(f, 2).record.rpkcol_ref(0), 7);  // appended after the six
}

// One bad row refuses the whole text: the sound rows beside it are not written either, and all
// problems are listed at once.
TEST(DiskImport, BadRowsAreAllReportedAndNothingIsWritten) {
    struct Case {
        const char* name;
        const char* text;
        bool as_json;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"rating out of its byte",
         "last_name,rating_1\nA,200\n",
         false,
         {"in.csv:2: column rating_1: 200 is outside -128..127"}},
        {"count out of its field",
         "last_name,specialty_count\nA,5\n",
         false,
         {"in.csv:2: column specialty_count: 5 is outside 0..4"}},
        {"word out of its field",
         "last_name,jersey\nA,40000\n",
         false,
         {"in.csv:2: column jersey: 40000 is outside -32768..32767"}},
        {"statistics not a number",
         "last_name,rush_yards\nA,12.5\n",
         false,
         {"in.csv:2: column rush_yards: \"12.5\" is not a whole number"}},
        {"position outside its table",
         "last_name,position_1\nA,XX\n",
         false,
         {"in.csv:2: column position_1: \"XX\" is not a position (WR, TE, HB, FB, QB, T, G, C, "
          "DE, DT, LB, ML, CB, FS, SS, or 0-15)"}},
        {"specialty code outside its table",
         "last_name,specialty_1\nA,12\n",
         false,
         {"in.csv:2: column specialty_1: \"12\" is not a specialty (KO, KA, KB, PA, PB, TA, "
          "TB, TC, OA, OB, OC, or 0-11)"}},
        {"grade outside its table",
         "last_name,receiving_grade\nA,Z\n",
         false,
         {"in.csv:2: column receiving_grade: \"Z\" is not a receiving grade (A, B, C, D, AB, "
          "BC, BA, CB, A*, A*A, AA*, or 0-11)"}},
        {"name too long",
         "last_name\nAbcdefghijklmno\n",
         false,
         {"in.csv:2: column last_name: 15 characters, more than the 14 the field holds"}},
        {"name outside code page 437",
         "first_name\nZo\xC3\xAB\xE2\x82\xAC\n",
         false,
         {"in.csv:2: column first_name: \"\xE2\x82\xAC\" cannot be written in code page 437"}},
        {"name not UTF-8",
         "first_name\nA\xFF\n",
         false,
         {"in.csv:2: column first_name: a byte that is not UTF-8 cannot be written in code "
          "page 437"}},
        {"unused bytes not hex",
         "last_name,unused_bytes\nA,00zz0000\n",
         false,
         {"in.csv:2: column unused_bytes: \"00zz0000\" is not eight hex digits"}},
        {"number past the pool",
         "pindex,last_name\n3,A\n9,B\n",
         false,
         {"in.csv:3: column pindex: player 9 is past the pool: it holds 3 players, and a new "
          "one is 4 (or left empty)"}},
        {"one player changed twice",
         "pindex,injury\n1,2\n1,3\n",
         false,
         {"in.csv:3: column pindex: player 1 is changed by line 2 already"}},
        {"every bad row, each on its own line",
         "last_name,injury,v_rating_p\nA,1,1\nB,-129,1\nC,1,1\n\"D\nE\",1,256\n",
         false,
         {"in.csv:3: column injury: -129 is outside -128..127",
          "in.csv:5: column v_rating_p: 256 is outside 0..255"}},
        {"a column of no player",
         "last_name,height\nA,180\n",
         false,
         {"in.csv:1: column height: not a player column"}},
        {"a column twice",
         "last_name,last_name\nA,B\n",
         false,
         {"in.csv:1: column last_name: given twice"}},
        {"more fields than the header",
         "last_name,injury\nA,1,2\n",
         false,
         {"in.csv:2: column 3: the row has 3 fields, the header 2"}},
        {"a quote not closed",
         "last_name\nA\n\"B\n",
         false,
         {"in.csv:3: column (row): a quoted field is not closed"}},
        {"JSON of the wrong type",
         "[\n  {\"last_name\": \"A\"},\n  {\"injury\": true}\n]\n",
         true,
         {"in.csv:3: column injury: neither a number nor a text"}},
        {"JSON not an array of objects",
         "[\n  {\"last_name\": \"A\"},\n  7\n]\n",
         true,
         {"in.csv:3: column (row): not an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        // Three players must be there already: some cases change player 1 or 3, and one names
        // player 9 to be told that the next new one is 4.
        ASSERT_EQ(import_text("last_name\nOne\nTwo\nThree\n"), std::vector<std::string>{});
        const auto before = snapshot(s.dir());
        // The whole list is compared, so an extra message, or one out of order, fails as well.
        EXPECT_EQ(import_text(c.text, c.as_json), c.lines);
        EXPECT_EQ(snapshot(s.dir()), before);
    }
}

TEST(DiskImport, MalformedJsonIsReportedWithItsLine) {
    Session s;
    const std::vector<std::string> lines =
        import_text("[\n  {\"last_name\": \"A\"},\n  {\"x\": }\n]\n", true, "in.json");
    ASSERT_EQ(lines.size(), 1u);
    // Only the start is checked, as the rest is the JSON parser's own wording.
    EXPECT_EQ(lines[0].rfind("in.json:3: column (row): not JSON: ", 0), 0u) << lines[0];
    EXPECT_EQ(s.file("PLAYERS").size(), 0u);
}

TEST(DiskImport, ThePoolTakesAtMost1449Players) {
    Session s;
    std::string csv = "last_name\n";
    // One short of the limit, so that the next text can cross it within its own rows.
    for (int i = 0; i < 1448; ++i) csv += "P" + std::to_string(i) + "\n";
    ASSERT_EQ(import_text(csv), std::vector<std::string>{});
    const auto before = snapshot(s.dir());
    EXPECT_EQ(import_text("last_name\nLast\nOne too many\nTwo too many\n"),
              (std::vector<std::string>{
                  "in.csv:3: column pindex: the pool is full: it holds at most 1,449 players",
                  "in.csv:4: column pindex: the pool is full: it holds at most 1,449 players"}));
    EXPECT_EQ(snapshot(s.dir()), before);
    EXPECT_EQ(import_text("last_name\nLast\n"), std::vector<std::string>{});
    EXPECT_EQ(s.file("PLAYERS").size(), 1449u * 80);
}

TEST(DiskImport, AFileOfPartialRecordsIsNotWrittenTo) {
    Session s;
    // A row of RPKCOL takes 36 bytes, so 40 bytes are one row and 4 left over. A row appended
    // after those 4 would not start on a record boundary.
    s.write_file("RPKCOL", std::vector<uint8_t>(40, 0));
    const auto before = snapshot(s.dir());
    EXPECT_EQ(
        import_text("last_name\nA\n"),
        std::vector<std::string>{
            "RPKCOL.001 ends in a partial record (4 bytes); teamdisk-util repair cuts it off"});
    EXPECT_EQ(snapshot(s.dir()), before);
}

// The import is run once to count its writes and then once for each of them, with that write
// failing. After recovery the disk must be wholly old or wholly new, never a mixture.
TEST(DiskImport, AFailedWriteAtAnyPointLeavesTheDiskAsItWas) {
    Session s;
    fill_demo_disk({1, demo_fewest_players});
    // Adds a player, and changes one of a team in place: appends, writes in place, a team
    // record and the indexes.
    const std::string csv =
        "pindex,last_name,rating_1,locator_2,pass_yards\n1,Changed,3,17,250\n,New,5,,\n";
    const auto before = snapshot(s.dir());
    int writes = 0;
    std::map<std::string, std::string> imported;
    {
        // A second session with the same demo arguments, so its count and its result hold for the
        // disk under test.
        Session counting;
        fill_demo_disk({1, demo_fewest_players});
        // The count goes up with each write, but the one to fail lies above a thousand million and
        // is not reached.
        write_fault = {WriteFault::fail, 1 << 30};  // counts, never fails
        ASSERT_EQ(import_text(csv), std::vector<std::string>{});
        writes = write_fault.count;
        write_fault = {};
        imported = snapshot(counting.dir());
    }
    // With too few writes the loop below would pass while testing little or nothing.
    ASSERT_GT(writes, 25);
    for (int k = 1; k <= writes; ++k) {
        SCOPED_TRACE(k);
        write_fault = {WriteFault::fail, k};
        const RunResult r = s.run([&] { import_text(csv); });
        // Cleared before the recovery, which has to write without a fault.
        write_fault = {};
        EXPECT_EQ(r.outcome, Outcome::program_ended);
        // What the failure left, after the recovery the next start runs: the disk as it
        // was, or (a failure after the last data write) as the import makes it.
        recover_interrupted_change();
        const auto now = snapshot(s.dir());
        // A state that is not the finished import must be the old disk; comparing names keeps the
        // message short where whole files would fill the screen.
        if (now != imported) {
            EXPECT_EQ(differing(now, before), std::vector<std::string>{});
        }
        // When the import did take effect the old files are written back, because the next round
        // needs the unchanged players to import onto.
        if (now == imported)
            for (const auto& [name, bytes] : before)
                std::ofstream(fs::path(s.dir()) / name, std::ios::binary) << bytes;
    }
}

// ---- the whole disk as one document -------------------------------------------------------

// Dumps the disk in the current directory, loads the document into a new directory and
// gives that directory.
fs::path dump_and_load(const TempDir& t, const std::string& name, std::string* text = nullptr) {
    // The document is made before the directory changes, since dump_disk reads the current one.
    // The target starts empty, not as a blank disk, so a file that the document does not yield is
    // missing from the result and shows in the comparison.
    const std::string doc = dump_disk();
    if (text) *text = doc;
    LoadedDisk disk;
    std::vector<std::string> problems;
    EXPECT_TRUE(parse_dump(doc, disk, problems)) << (problems.empty() ? "" : problems[0]);
    const fs::path dir = t.path / name;
    fs::create_directories(dir);
    in_dir(dir, [&] { write_loaded_disk(disk); });
    return dir;
}

TEST(DiskDump, LoadGivesEveryFileByteForByte) {
    TempDir t;
    {
        Session s;
        fill_demo_disk({});
        std::string doc;
        const fs::path loaded = dump_and_load(t, "demo", &doc);
        EXPECT_EQ(snapshot(loaded), snapshot(s.dir()));
        // Dumping twice gives the same text, and so does dumping the loaded copy below.
        EXPECT_EQ(dump_disk(), doc);  // stable
        // A sound disk has a field for everything: no record needs its bytes as hex.
        EXPECT_EQ(doc.find("\"raw\""), std::string::npos);
        in_dir(loaded, [&] { EXPECT_EQ(dump_disk(), doc); });
    }
    {
        Session s;
        // A disk without players or leagues must work too: its files still have to be created.
        EXPECT_EQ(snapshot(dump_and_load(t, "blank")), snapshot(s.dir()));
    }
    for (const uint64_t seed : {4u, 5u}) {
        Session s;
        ASSERT_EQ(import_text(to_csv(random_pool(seed, 30))), std::vector<std::string>{});
        // The import's journal, closed, stays on its disk: it is not the disk's data.
        auto imported = snapshot(s.dir());
        imported.erase(journal_file_name);
        EXPECT_EQ(snapshot(dump_and_load(t, "random" + std::to_string(seed))), imported);
    }
}

// The dump is a faithful copy, not a repair. Bytes that fit no field must be carried along, since
// dropping or correcting them would change the files.
TEST(DiskDump, WhatHasNoFieldComesBackAsHex) {
    TempDir t;
    Session s;
    fill_demo_disk({1, demo_fewest_players});
    // A name with bytes past its length, a league name without its terminator, a rating
    // column no player points at, a team record with a bad city length, a partial record
    // at the end of TEAMS, an out-of-date index and a TSLOTS byte of 7.
    std::vector<uint8_t> players = s.file("PLAYERS");
    // The last name's text takes bytes 1 to 14, so byte 12 is still inside the field and not yet
    // in the first name at 15.
    players[12] = 'x';
    s.write_file("PLAYERS", players);
    std::vector<uint8_t> league = s.file("LEAGUE");
    league[3 + 24] = 'Q';
    s.write_file("LEAGUE", league);
    std::vector<uint8_t> rpkcol = s.file("RPKCOL");
    rpkcol.insert(rpkcol.end(), 36, 3);
    s.write_file("RPKCOL", rpkcol);
    std::vector<uint8_t> teams = s.file("TEAMS");
    // Records are 514 bytes, so this is the first byte of the second team, its city length; 200 is
    // far past the 14 characters the field has.
    teams[514] = 200;
    teams.insert(teams.end(), {1, 2, 3});
    s.write_file("TEAMS", teams);
    std::vector<uint8_t> alp = s.file("SRT_ALP");
    std::swap(alp[0], alp[1]);
    s.write_file("SRT_ALP", alp);
    std::vector<uint8_t> tslots = s.file("TSLOTS");
    tslots[149] = 7;
    s.write_file("TSLOTS", tslots);
    EXPECT_EQ(snapshot(dump_and_load(t, "odd")), snapshot(s.dir()));
}

// Each case breaks a sound document in one place. The parse must fail and name that place, with
// players counted from 1: players[2] is player 3.
TEST(DiskDump, ADamagedDocumentIsRefusedWhole) {
    Session s;
    ASSERT_EQ(import_text(to_csv(random_pool(6, 5))), std::vector<std::string>{});
    const std::string doc = dump_disk();
    const json good = json::parse(doc);
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::string problem;
    };
    // Gives a function that makes the damaged text when called. It captures by value because the
    // edit passed in is a temporary that is gone once the table is built. Each call starts from a
    // fresh copy of the sound document, so edits do not add up.
    const auto edited = [&](const std::function<void(json&)>& edit) {
        return [=] {
            json j = good;
            edit(j);
            return j.dump();
        };
    };
    const std::vector<Case> cases = {
        {"cut short", [&] { return doc.substr(0, doc.size() / 2); }, "not JSON: "},
        {"a rating out of its byte", edited([](json& j) { j["players"][2]["run_5"] = 300; }),
         "player 3: run_5: 300 is outside -128..127"},
        {"a name too long",
         edited([](json& j) { j["players"][0]["last_name"] = "Fifteen letters"; }),
         "player 1: last_name: 15 characters, more than the 14 the field holds"},
        {"players missing", edited([](json& j) { j.erase("players"); }),
         "document: players: missing"},
        {"a statistics record half given", edited([](json& j) {
             j["players"][1]["pk_longest"] = 1;
             j["players"][1]["pk_extra_made"] = nullptr;
         }),
         "player 2: pk: some of the fields given, not all"},
        {"two players give one record two ways", edited([](json& j) {
             // Player 2 is pointed at player 1's RUN row while the value given for it differs: a 5
             // becomes 6, anything else becomes 5. Sharing a row is allowed only if both players
             // give the same contents.
             j["players"][1]["rpkcol_run"] = j["players"][0]["rpkcol_run"];
             j["players"][1]["run_1"] = j["players"][0]["run_1"].get<int>() == 5 ? 6 : 5;
         }),
         "player 2: RPKCOL: record 1 is given two different ways"},
        {"a disk number no file can be named by", edited([](json& j) { j["teamdisk"] = "3001"; }),
         "document: teamdisk: does not hold a disk number from 1000 to 2999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedDisk disk;
        std::vector<std::string> problems;
        EXPECT_FALSE(parse_dump(c.make(), disk, problems));
        // Needed before problems[0] is read below.
        ASSERT_FALSE(problems.empty());
        bool found = false;
        // The expected problem may stand anywhere in the list, and its text need only match at the
        // start.
        for (const std::string& p : problems) found = found || p.rfind(c.problem, 0) == 0;
        EXPECT_TRUE(found) << c.problem << "\nfirst: " << problems[0];
    }
}

}  // namespace
}  // namespace td::test
