/*
 * Exercises the check and the repair of a league disk by damaging disks at known bytes and
 * comparing the findings, the repair report and the files afterwards. A Session holds one disk and
 * runs the code under test; make_demo fills that disk and edit rewrites one of its files. Two
 * tables carry the bulk of the cases: Damage pairs one edit with the finding it must cause, and
 * RepairCase pairs a damage with the lines repair must report as done or left. The order within a
 * case matters: fill, damage, take a snapshot with all_files, then check or repair, so that a
 * later comparison shows just what that step changed. The last test counts file reads through a
 * shared counter instead of looking at findings.
 */
#include "upkeep/disk_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "dupe/duplicate_league.h"
#include "interchange/disk_export.h"
#include "platform/bytes.h"
#include "platform/dos.h"
#include "support/disk_builder.h"
#include "support/repair_property.h"
#include "support/session.h"
#include "upkeep/disk_repair.h"

namespace {

using td::test::Down;
using td::test::Enter;
using td::test::Session;

// Fills the session's disk with 1000 players, the number behind the 4000 bytes of LOCATORS and the
// "1000 players" in expected messages. ASSERT_EQ needs a void function, and its failure returns
// from this helper alone: the calling test goes on, so its later checks may fail as well.
void make_demo(Session& s) {
    ASSERT_EQ(s.run([] { td::fill_demo_disk({1, 1000}); }).outcome, td::test::Outcome::returned);
}

// Snapshot of the disk keyed by base name, without the extension. A file that does not exist, or a
// directory standing in its place, gets no entry, so two snapshots also differ when a file appears
// or disappears.
std::map<std::string, std::vector<uint8_t>> all_files(const Session& s) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const td::DiskFileSpec& f : td::team_disk_files())
        if (std::filesystem::is_regular_file(s.path(f.base))) files[f.base] = s.file(f.base);
    return files;
}

// Changes the bytes of one file of the disk.
void edit(Session& s, const std::string& base,
          const std::function<void(std::vector<uint8_t>&)>& f) {
    // The callback works on a copy of the whole file and may resize it; writing the copy back
    // whole is how the tests make files too short or too long.
    std::vector<uint8_t> bytes = s.file(base);
    f(bytes);
    s.write_file(base, bytes);
}

// Byte offset of a team record in TEAMS. Tslots count from 1 and records are 514 bytes, so team(1)
// is 0 and team(5) is 4 * 514 = 2056; a tslot of 0 would wrap to a huge offset. Offsets added to
// it below: 32 is the team's own tslot, 33 the roster_count, 44 the start of the unit slots, 330
// to 425 the locator summaries, and 426 to 513 the 44 roster places of two bytes each.
constexpr size_t team(int tslot) {
    return static_cast<size_t>(tslot - 1) * 514;
}

// One row of the defect table: `change` is applied to the file `base` of a fresh demo disk, after
// which at least one finding must contain `message`, and each finding that does must have this
// file and severity.
struct Damage {
    const char* what;
    const char* base;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* file;     // named by the finding
    const char* message;  // part of its message
    // Rows that give no severity expect an error; rows for conditions the check merely notes say
    // so explicitly.
    td::Severity severity = td::Severity::error;
};

// Runs each defect on a disk of its own and looks at its finding three ways: as the struct, as the
// printed line and as JSON. It also proves that checking leaves every file of the disk as it was.
TEST(DiskCheck, EachDefectGivesItsFinding) {
    // The offsets and numbers rest on the demo disk. Player number 1001 is one past its 1000
    // players, and 60000 would be -5536 as a signed 16-bit value, so that row fails if the check
    // reads roster numbers signed and takes a negative one for a small one. In the unit rows, byte
    // 44 + 2 * (u - 1) belongs to unit u: +0 and +2 hit units 1 and 2, +24 hits unit 13.
    const std::vector<Damage> cases = {
        {"partial TEAMS record", "TEAMS", [](auto& b) { b.resize(b.size() + 10); }, "TEAMS.001",
         "partial record"},
        {"partial PLAYERS record", "PLAYERS", [](auto& b) { b.resize(b.size() - 1); },
         "PLAYERS.001", "partial record"},
        {"leaked tslot", "TSLOTS", [](auto& b) { b[149] = 1; }, "TSLOTS.001",
         "no team place names it"},
        {"named tslot free", "TSLOTS", [](auto& b) { b[0] = 0; }, "TSLOTS.001", "is free but"},
        {"league name too long", "LEAGUE", [](auto& b) { b[2] = 30; }, "LEAGUE.001",
         "name length 30"},
        {"tslot out of range", "LEAGUE",
         [](auto& b) { td::set_le16(&b[td::team_place_offset(0, 0, 0, 0)], 200); }, "LEAGUE.001",
         "outside 1..150"},
        {"tslot used twice", "LEAGUE",
         [](auto& b) {
             // Copies the tslot of the first place into the second instead of writing a fixed
             // number, so the row holds whichever tslot the demo disk put there.
             td::set_le16(&b[td::team_place_offset(0, 0, 0, 1)],
                          td::le16(&b[td::team_place_offset(0, 0, 0, 0)]));
         },
         "LEAGUE.001", "used twice"},
        {"division count short of the divisions", "LEAGUE",
         [](auto& b) { b[td::conference_offset(0, 0) + 1] -= 1; }, "LEAGUE.001",
         "league 1 conference 1: its division count is 3 but 4 exist"},
        {"places not packed", "LEAGUE", [](auto& b) { b[td::division_offset(0, 0, 0) + 1] -= 1; },
         "LEAGUE.001", "not packed"},
        {"team's own tslot", "TEAMS", [](auto& b) { b[team(1) + 32] = 99; }, "TEAMS.001",
         "own tslot byte is 99"},
        {"roster count", "TEAMS", [](auto& b) { b[team(1) + 33] += 1; }, "TEAMS.001",
         "roster_count"},
        {"player past PLAYERS", "TEAMS", [](auto& b) { td::set_le16(&b[team(1) + 426], 1001); },
         "TEAMS.001", "past the 1000 players"},
        {"player number read as negative", "TEAMS",
         [](auto& b) { td::set_le16(&b[team(1) + 426], 60000); }, "TEAMS.001", "past the 1000"},
        {"player twice on a roster", "TEAMS",
         [](auto& b) { td::set_le16(&b[team(1) + 428], td::le16(&b[team(1) + 426])); }, "TEAMS.001",
         "on this roster twice"},
        {"unit slot on an empty place", "TEAMS", [](auto& b) { b[team(1) + 44] = 44; }, "TEAMS.001",
         "which is empty"},
        {"incomplete unit", "TEAMS", [](auto& b) { b[team(1) + 44 + 24] = 0; }, "TEAMS.001",
         "unit 13 is incomplete", td::Severity::note},
        {"incomplete units", "TEAMS", [](auto& b) { b[team(1) + 44] = b[team(1) + 44 + 2] = 0; },
         "TEAMS.001", "units 1 and 2 are incomplete", td::Severity::note},
        {"player on two teams of one league", "TEAMS",
         [](auto& b) { std::copy_n(&b[team(1) + 426], 88, &b[team(2) + 426]); }, "TEAMS.001",
         ") in the same league, league 1 (", td::Severity::note},
        {"roster with a gap", "TEAMS",
         [](auto& b) {
             // Exchanges the two-byte numbers of roster place 1 (426, 427) and place 44 (426 + 2 *
             // 43 = 512, 513). Place 44 is empty in the demo team, so place 1 becomes empty while
             // the roster_count stays the same.
             std::swap(b[team(1) + 426], b[team(1) + 512]);
             std::swap(b[team(1) + 427], b[team(1) + 513]);
         },
         "TEAMS.001", "roster place 1 is empty within the roster_count"},
        {"LOCATORS an entry short", "LOCATORS", [](auto& b) { b.resize(b.size() - 4); },
         "LOCATORS.001", "the file is 3996 bytes, short of the 4000"},
        {"LOCATORS a byte short", "LOCATORS", [](auto& b) { b.resize(b.size() - 1); },
         "LOCATORS.001", "short of the 4000"},
        {"LEAGUE a byte long", "LEAGUE", [](auto& b) { b.push_back(0); }, "LEAGUE.001",
         "file is 6169 bytes, not 6168"},
        {"short LEAGUE read as far as it goes", "LEAGUE",
         [](auto& b) {
             // The cut must come before the edit and must spare the division edited next: the
             // finding about that division shows that the check still reads the part of the file
             // that is there.
             b.resize(6000);
             b[td::division_offset(0, 0, 0) + 2] = 30;
         },
         "LEAGUE.001", "name length 30"},
        {"locator summary", "TEAMS", [](auto& b) { b[team(1) + 331] ^= 0x5A; }, "TEAMS.001",
         "locator summaries"},
        {"rating record past RPKCOL", "PLAYERS", [](auto& b) { td::set_le16(&b[56], 65000); },
         "PLAYERS.001", "RPKCOL.001"},
        {"statistics record past ST_PK", "PLAYERS",
         [](auto& b) { td::set_le16(&b[62 + 14], 65000); }, "PLAYERS.001", "ST_PK.001"},
        {"index out of order", "SRT_ALP", [](auto& b) { std::swap(b[0], b[2]); }, "SRT_ALP.001",
         "rebuild"},
        {"index missing entries", "SRT_QB", [](auto& b) { b.resize(b.size() - 2); }, "SRT_QB.001",
         "rebuild"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // A new disk for each row keeps one row's damage out of the findings of the next.
        Session s;
        make_demo(s);
        edit(s, c.base, c.change);
        // Taken after the damage and before the check, so any difference afterwards is the check's
        // own doing.
        const auto before = all_files(s);
        std::vector<td::Finding> found;
        ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
        EXPECT_EQ(all_files(s), before) << "check changed the disk";
        const nlohmann::json json = td::findings_json(found);
        // The loop below indexes json and found with the same i, so unequal sizes have to end the
        // test here.
        ASSERT_EQ(json.size(), found.size());
        bool seen = false;
        for (size_t i = 0; i < found.size(); ++i) {
            const std::string line = td::finding_line(found[i]);
            // One damage can cause several findings. Those without the expected text are passed
            // over, and `seen` makes sure that at least one had it.
            if (line.find(c.message) == std::string::npos) continue;
            seen = true;
            // rfind with position 0 can match at the start alone, so this asks that the line begin
            // with the file's name and a colon.
            EXPECT_EQ(line.rfind(std::string(c.file) + ": ", 0), 0u) << line;
            EXPECT_EQ(json[i]["file"], c.file);
            EXPECT_NE(json[i]["message"].get<std::string>().find(c.message), std::string::npos);
            EXPECT_TRUE(json[i].contains("record"));
            EXPECT_EQ(found[i].severity, c.severity);
            EXPECT_EQ(json[i]["severity"], c.severity == td::Severity::error ? "error" : "note");
            // The printed line marks notes with a word and errors with none, so the mark must be
            // there exactly when the severity is note.
            EXPECT_EQ(line.find("note: ") != std::string::npos, c.severity == td::Severity::note);
            // A finding in a whole team record names the team.
            if (c.file == std::string("TEAMS.001") && found[i].record &&
                found[i].message.find("partial record") == std::string::npos) {
                EXPECT_FALSE(found[i].team.empty()) << line;
                // The expected form is, for record 1, "TEAMS.001: record 1 (team name): " followed
                // by the message. Partial records are exempt, as they need not hold a whole name.
                EXPECT_NE(line.find(": record " + std::to_string(*found[i].record) + " (" +
                                    found[i].team + "): "),
                          std::string::npos)
                    << line;
                EXPECT_EQ(json[i]["team"], found[i].team);
            }
        }
        // The league is read however long its file is: the places still name their tslots.
        if (std::string(c.base) == "LEAGUE" &&
            std::string(c.what).find("LEAGUE") != std::string::npos) {
            // Applies to the rows with LEAGUE in capitals in their description, which are those of
            // a wrong length. If the check refused such a file altogether, the tslots in use would
            // be reported as named by no place.
            for (const td::Finding& f : found)
                EXPECT_EQ(f.message.find("no team place"), std::string::npos)
                    << td::finding_line(f);
        }
        // Every finding is gathered so that a failure of `seen` prints what the check reported in
        // place of the expected message.
        std::string all;
        for (const td::Finding& f : found) all += td::finding_line(f) + "\n";
        EXPECT_TRUE(seen) << all;
    }
}

// Teams of several leagues may share a name: a player on the rosters of two leagues'
// teams is noted with each league, one of the same league's with none.
TEST(DiskCheck, APlayerOnTeamsOfTwoLeaguesIsNotedWithTheLeagues) {
    // Builds a second league by hand out of one team of league 1, then puts the first player of
    // tslot 1 on two more rosters: one in the new league and one in his own. The two notes must
    // differ in whether they name leagues.
    Session s;
    make_demo(s);
    int moved = 0;
    std::string alpha;
    edit(s, "LEAGUE", [&](auto& b) {
        // The last place of league 1's first division becomes the one place of league 2.
        td::Division division(&b[td::division_offset(0, 0, 0)]);
        // Places are packed from the front, so the last one in use is at the count less one.
        // Taking that one lets the division shrink without leaving a gap, which would be an error
        // of its own.
        const int p = division.team_count() - 1;
        moved = td::TeamPlace(&b[td::team_place_offset(0, 0, 0, p)]).tslot();
        // The place is copied before it is cleared, and its tslot was read before that. Reversing
        // the steps would move zeros into league 2 and lose the tslot the rest of the test depends
        // on.
        std::copy_n(&b[td::team_place_offset(0, 0, 0, p)], td::team_place_size,
                    &b[td::team_place_offset(1, 0, 0, 0)]);
        std::fill_n(&b[td::team_place_offset(0, 0, 0, p)], td::team_place_size, 0);
        division.set_team_count(p);
        alpha = std::string(td::League(&b[0]).name());
        // League 2 needs its existence flags and counts to agree at each level (one conference,
        // one division, one team), since the check compares counts with what exists.
        td::League beta(&b[td::league_entry_size]);
        beta.set_exists(true);
        beta.set_name("Beta");
        beta.set_conference_count(1);
        td::Conference west(&b[td::conference_offset(1, 0)]);
        west.set_exists(true);
        west.set_name("West");
        west.set_division_count(1);
        td::Division south(&b[td::division_offset(1, 0, 0)]);
        south.set_exists(true);
        south.set_name("South");
        south.set_team_count(1);
    });
    // The moved team must be neither tslot 1, whose player is copied, nor tslot 2, which gets the
    // second copy. Otherwise the two notes would fall on one record or one of them would not
    // arise.
    ASSERT_GT(moved, 2);
    edit(s, "TEAMS", [&](auto& b) {
        // Two bytes are one player number, so place 1 of both teams now names the player at place
        // 1 of tslot 1.
        std::copy_n(&b[team(1) + 426], 2, &b[team(moved) + 426]);
        std::copy_n(&b[team(1) + 426], 2, &b[team(2) + 426]);
    });
    std::vector<td::Finding> found;
    s.run([&] { found = td::check_disk(); });
    // Keyed by record number, which for a note on a roster is the tslot of the team carrying it;
    // the size check then expects exactly tslot 2 and the moved team.
    std::map<int64_t, std::string> notes;
    for (const td::Finding& f : found)
        if (f.severity == td::Severity::note &&
            f.message.find("also on the roster of tslot 1") != std::string::npos)
            notes[*f.record] = f.message;
    ASSERT_EQ(notes.size(), 2u);
    // Takes the display name from the file itself: the first 514 bytes of TEAMS are tslot 1,
    // copied into a TeamRecord by a lambda that is called on the spot.
    const std::string first = td::team_display_name([&] {
        td::TeamRecord r;
        const std::vector<uint8_t> teams = s.file("TEAMS");
        std::copy_n(teams.begin(), 514, r.bytes.begin());
        return r;
    }());
    // Across leagues the note names both leagues, in the form "(team of league; this team is of
    // Beta)". Within one league the next check expects the team's name alone in the brackets.
    EXPECT_NE(notes[moved].find("(" + first + " of " + alpha + "; this team is of Beta)"),
              std::string::npos)
        << notes[moved];
    EXPECT_NE(notes[2].find("(" + first + ")"), std::string::npos) << notes[2];
}

// What a finding lacks (a record, a team) is null in JSON, never an empty text or 0.
TEST(DiskCheck, FindingsInJsonGiveNullForWhatTheyLack) {
    // Neither record nor team is set here, and severity stays at its default, which the expected
    // JSON shows to be "error".
    td::Finding whole;
    whole.file = "LEAGUE.001";
    whole.message = "wrong length";
    td::Finding team;
    team.file = "TEAMS.001";
    team.record = 3;
    team.message = "unit 13 is incomplete";
    team.severity = td::Severity::note;
    team.team = "Boise Bats";
    // Both sides are compared as JSON values, so the order of keys and the spacing of the text do
    // not matter.
    EXPECT_EQ(td::findings_json({whole, team}), nlohmann::json::parse(R"([
        {"file": "LEAGUE.001", "record": null, "team": null, "severity": "error",
         "message": "wrong length"},
        {"file": "TEAMS.001", "record": 3, "team": "Boise Bats", "severity": "note",
         "message": "unit 13 is incomplete"}])"));
}

TEST(DiskCheck, DemoAndBlankDisksAreSound) {
    Session blank;
    std::vector<td::Finding> found;
    blank.run([&] { found = td::check_disk(); });
    // GoogleTest evaluates the streamed text only when the expectation fails, so front() is not
    // reached on an empty vector.
    EXPECT_TRUE(found.empty()) << td::finding_line(found.front());

    Session demo;
    make_demo(demo);
    demo.run([&] { found = td::check_disk(); });
    EXPECT_TRUE(found.empty()) << td::finding_line(found.front());
    // No findings must give an empty array, not null, so a reader of the JSON can loop over it
    // without a special case.
    EXPECT_EQ(td::findings_json(found), nlohmann::json::array());
}

// After Duplicate Leagues the copies share every player with their league of origin: a note
// each, none of them about one league. A player then put on a second team of league 1 is
// named with his league.
TEST(DiskCheck, PlayersSharedWithinOneLeagueAreNotedWithTheLeague) {
    Session s;
    make_demo(s);
    s.keys({Enter, Down, Enter});  // league 1 copied into league 2
    ASSERT_EQ(s.run([] { td::duplicate_league(); }).outcome, td::test::Outcome::returned);
    std::vector<td::Finding> found;
    s.run([&] { found = td::check_disk(); });
    ASSERT_FALSE(any_error(found)) << td::finding_line(found.front());
    int shared = 0;
    for (const td::Finding& f : found) {
        EXPECT_EQ(f.message.find("same league"), std::string::npos) << td::finding_line(f);
        if (f.message.find("also on the roster of tslot") != std::string::npos) ++shared;
    }
    // 32 teams with 30 drafted players each make 960 notes at the least. Together with the test
    // for "same league" in the loop, this shows that sharing between the two leagues is reported,
    // but not as sharing within one.
    EXPECT_GE(shared, 32 * 30);  // every drafted player of the 32 teams, once

    const std::vector<uint8_t> league = s.file("LEAGUE");
    // The tslots are read from the first two places of league 1, so the edit does not rely on
    // teams being numbered in the order of their places.
    const int first = td::le16(&league[td::team_place_offset(0, 0, 0, 0)]);
    const int second = td::le16(&league[td::team_place_offset(0, 0, 0, 1)]);
    edit(s, "TEAMS", [&](auto& b) {
        // Place 44 lies at 426 + 2 * 43 = 512, the last two bytes of the record. The roster_count
        // goes up with it to allow for the added player. Just the lines with "same league" are
        // collected afterwards, so other findings on this record would not disturb the count.
        td::set_le16(&b[team(second) + 426 + 2 * 43], td::le16(&b[team(first) + 426]));
        b[team(second) + 33] = static_cast<uint8_t>(b[team(second) + 33] + 1);
    });
    s.run([&] { found = td::check_disk(); });
    std::vector<std::string> same;
    for (const td::Finding& f : found)
        if (f.message.find("same league") != std::string::npos) same.push_back(td::finding_line(f));
    ASSERT_EQ(same.size(), 1u);
    EXPECT_NE(same[0].find("note: roster place 44 names player "), std::string::npos) << same[0];
    EXPECT_NE(same[0].find(", who is also on the roster of tslot " + std::to_string(first) + " ("),
              std::string::npos)
        << same[0];
    EXPECT_NE(same[0].find(") in the same league, league 1 ("), std::string::npos) << same[0];
}

// Three mends are expected: one for each of the two leaked tslots and one for the 100 stray bytes
// after the last whole team record. A second check then has to find nothing at all.
TEST(DiskRepair, MendsLeakedTslotsAndAPartialTeamsRecord) {
    Session s;
    make_demo(s);
    edit(s, "TSLOTS", [](auto& b) { b[140] = b[149] = 1; });
    edit(s, "TEAMS", [](auto& b) { b.resize(b.size() + 100); });
    // The file is already lengthened at this point, so the 100 bytes come off again to give the
    // length repair must restore.
    const size_t teams = s.file("TEAMS").size() - 100;
    td::RepairReport report;
    ASSERT_EQ(s.run([&] { report = td::repair_disk(); }).outcome, td::test::Outcome::returned);
    EXPECT_TRUE(report.left.empty()) << td::finding_line(report.left.front());
    EXPECT_EQ(report.done.size(), 3u);
    EXPECT_EQ(s.file("TEAMS").size(), teams);
    EXPECT_EQ(s.file("TSLOTS")[140], 0);
    EXPECT_EQ(s.file("TSLOTS")[149], 0);
    std::vector<td::Finding> found;
    s.run([&] { found = td::check_disk(); });
    EXPECT_TRUE(found.empty()) << td::finding_line(found.front());
}

// A shared player is a matter for a note. Repair must leave both roster entries as they are, the
// next check must still note the pair, and report.left must hold errors alone.
TEST(DiskRepair, KeepsAPlayerOnTwoRostersAndNotesIt) {
    Session s;
    make_demo(s);
    edit(s, "TEAMS", [](auto& b) { td::set_le16(&b[team(2) + 426], td::le16(&b[team(1) + 426])); });
    td::RepairReport report;
    ASSERT_EQ(s.run([&] { report = td::repair_disk(); }).outcome, td::test::Outcome::returned);
    const std::vector<uint8_t> teams = s.file("TEAMS");
    EXPECT_EQ(td::le16(&teams[team(2) + 426]), td::le16(&teams[team(1) + 426]));
    std::vector<td::Finding> found;
    s.run([&] { found = td::check_disk(); });
    bool noted = false;
    for (const td::Finding& f : found)
        noted =
            noted || (f.file == "TEAMS.001" && f.record == 2 && f.severity == td::Severity::note &&
                      f.message.find("also on the roster of tslot 1") != std::string::npos);
    EXPECT_TRUE(noted);
    for (const td::Finding& f : report.left) EXPECT_EQ(f.severity, td::Severity::error);
}

// A team made with item 1 and not drafted keeps the zero summaries of its new record; the
// check has nothing but notes for it.
TEST(DiskCheck, ATeamNotYetDraftedHasOnlyNotes) {
    // The expected lines below show that a session opened with 1990 has files ending in .990. The
    // team is made by feeding keys to the whole program, so its record is the one the editor
    // writes, not one built by the test.
    Session s(1990);
    s.keys({" ",     "1",   "C",   "Pro", Enter,     Enter, "C",     "East", Enter, Enter, "C",
            "North", Enter, Enter, "C",   "Chicago", Enter, "Bears", Enter,  Enter, "7"});
    ASSERT_EQ(s.run_program().outcome, td::test::Outcome::returned) << s.screen_dump();
    std::vector<td::Finding> found;
    ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
    std::string lines;
    for (const td::Finding& f : found) lines += td::finding_line(f) + "\n";
    EXPECT_FALSE(td::any_error(found)) << lines;
    // The full text is compared, so this also fixes the order of the two notes and the way a list
    // of units is worded, with commas and a final "and".
    EXPECT_EQ(lines,
              "TEAMS.990: record 1 (Chicago Bears): note: no quarterback, kicker or punter on "
              "the roster\n"
              "TEAMS.990: record 1 (Chicago Bears): note: units 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "
              "11, 12 and 13 are incomplete\n");
}

// The editor lets a user create any place: a second conference without a first, a third
// division without the others.
TEST(DiskCheck, PlacesCreatedInAnyOrderAreSound) {
    Session s;
    // League 1 gets only conference 2, with only division 3 in it. Notes are left out of the
    // comparison because this team has no draft behind it; what counts is that the gaps below 2
    // and 3 cause no error.
    td::test::DiskBuilder b;
    b.league(1, "Pro").conference(1, 2, "West").division(1, 2, 3, "Coast");
    b.team(1, 2, 3, "Ames", "Arrows");
    b.write(s);
    std::vector<td::Finding> found;
    ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
    std::string errors;
    for (const td::Finding& f : found)
        if (f.severity == td::Severity::error) errors += td::finding_line(f) + "\n";
    EXPECT_EQ(errors, "");
}

// Index entries are player numbers up to 65,535: a pool past 32,767 players is no reason
// to call its indexes stale.
TEST(DiskCheck, IndexEntriesPastThirtyTwoThousandAreReadUnsigned) {
    Session s;
    // 32770 players, at 80 bytes each here and 4 bytes each in LOCATORS, are just enough to pass
    // the signed 16-bit limit of 32767. The records are all zero and so all alike.
    s.write_file("PLAYERS", std::vector<uint8_t>(80u * 32770, 0));
    s.write_file("LOCATORS", std::vector<uint8_t>(4u * 32770, 0));
    ASSERT_EQ(s.run([] { td::rebuild_sort_indexes(); }).outcome, td::test::Outcome::returned);
    // Makes sure the case is really met: entry 32768, counted from 0, lies at byte 65536 and holds
    // player 32769, which would read as -32767 if taken as signed. Without such an entry the loop
    // below would prove nothing.
    ASSERT_EQ(td::le16u(&s.file("SRT_ALP")[2 * 32768]), 32769);
    std::vector<td::Finding> found;
    ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
    for (const td::Finding& f : found)
        EXPECT_EQ(f.file.rfind("SRT_", 0), std::string::npos) << td::finding_line(f);
}

// The damaged disks of the repair table, each from a demo disk: what repair must do, and
// the errors it must leave for a person. On every one, repair changes no team record
// that the check found sound, frees no tslot that a place names, and leaves only the
// errors it lists.
struct RepairCase {
    // Shown in the trace of a failure, but also searched by the test: the words "cannot be
    // written" make it expect one failed write.
    const char* what;
    int players;
    std::function<void(Session&)> damage;
    std::vector<std::string> done;  // a part of each line done, in order
    std::vector<std::string> left;  // a part of each error left, in order
    // Players from this number on lost their locator entries: after `done` comes a line
    // for each team record repair recomputed, which must be those of TEAMS it changed,
    // each holding such a player (0: none).
    int first_lost_player = 0;
};

// Damages a disk, checks it, repairs it and checks it again. The report must match the row line
// for line, the errors of the second check must equal those reported as left, and repair_harm,
// given the files before and after, must return an empty text.
TEST(DiskRepair, NeverMakesADiskWorse) {
    const std::vector<RepairCase> cases = {
        {"LEAGUE a byte too long",
         1000,
         [](Session& s) { edit(s, "LEAGUE", [](auto& b) { b.push_back(0); }); },
         {},
         {"LEAGUE.001: file is 6169 bytes, not 6168"}},
        {"LEAGUE a byte too short",
         1000,
         [](Session& s) { edit(s, "LEAGUE", [](auto& b) { b.pop_back(); }); },
         {},
         {"LEAGUE.001: file is 6167 bytes, not 6168"}},
        {"a short LEAGUE gives back no tslot",
         1000,
         [](Session& s) {
             // With the end of LEAGUE gone, a place in the lost part might have named tslot 150.
             // Giving the tslot back could free a team in use, so it has to stay and be reported.
             edit(s, "LEAGUE", [](auto& b) { b.resize(6000); });
             edit(s, "TSLOTS", [](auto& b) { b[149] = 1; });
         },
         {},
         {"LEAGUE.001: file is 6000 bytes",
          "TSLOTS.001: record 150: tslot is in use but no team "
          "place of the LEAGUE.001 that is there names it"}},
        {"a record whose own tslot byte is wrong is not written",
         1000,
         [](Session& s) {
             // The zeroed summaries alone would be recomputed. With an own tslot byte of 6 in
             // record 5 it is unclear which team the record holds, so repair must leave both
             // errors and write nothing to it.
             edit(s, "TEAMS", [](auto& b) {
                 b[team(5) + 32] = 6;
                 std::fill_n(&b[team(5) + 330], 96, 0);
             });
         },
         {},
         {"record 5 (Buffalo Snowhawks): its own tslot byte is 6",
          "record 5 (Buffalo Snowhawks): locator summaries differ"}},
        {"a mend it cannot make stops no other",
         1000,
         [](Session& s) {
             // Three defects at once: the leaked tslot and the summaries of record 3 can be
             // mended, the blank record 5 cannot. The last is left without a team name in its
             // line, as the record no longer holds one.
             edit(s, "TSLOTS", [](auto& b) { b[149] = 1; });
             edit(s, "TEAMS", [](auto& b) {
                 std::fill_n(&b[team(3) + 330], 96, 0);
                 std::fill_n(&b[team(5)], 514, 0);
             });
         },
         {"TSLOTS.001: tslot 150 given back",
          "TEAMS.001: record 3 (Norfolk Shipwrights): "
          "locator summaries recomputed"},
         {"TEAMS.001: record 5: its own tslot byte is 0"}},
        {"a LOCATORS cut inside its last entry is completed",
         960,
         [](Session& s) { edit(s, "LOCATORS", [](auto& b) { b.resize(3839); }); },
         {"LOCATORS.001: completed from 3839 to 3840 bytes"},
         {}},
        {"a LOCATORS a hundred entries short is completed from the summaries",
         1000,
         [](Session& s) { edit(s, "LOCATORS", [](auto& b) { b.resize(3600); }); },
         // Teams whose players lost their entries are recomputed from the completed file
         // when the values of players past a category's fifteen largest are gone.
         {"LOCATORS.001: completed from 3600 to 4000 bytes"},
         {},
         901},
        {"a partial TEAMS record that a place names is kept",
         1000,
         [](Session& s) { edit(s, "TEAMS", [](auto& b) { b.resize(team(32) + 300); }); },
         {},
         {"TEAMS.001: record 32: partial record", "TEAMS.001: record 32: no such record"}},
        {"a partial statistics record that a player names is kept",
         1000,
         // The last ST_PK record, which is player 957's, cut in half.
         [](Session& s) { edit(s, "ST_PK", [](auto& b) { b.resize(b.size() - 16); }); },
         {},
         {"ST_PK.001: record 32: partial record: the file is 1008 bytes, 16 past its last whole "
          "32-byte record; player 957 names it",
          "PLAYERS.001: record 957: statistics record 32 is past the 31 records of ST_PK.001"}},
        {"an index that cannot be written leaves the other mends made",
         1000,
         [](Session& s) {
             // A directory in place of SRT_QB can be neither read nor written as a file, so
             // rebuilding the indexes fails there. SRT_ALP is put out of order too: `left` does
             // not list it, so it has to be in order again even though `done` names the tslot
             // alone.
             edit(s, "TSLOTS", [](auto& b) { b[149] = 1; });
             edit(s, "SRT_ALP", [](auto& b) { std::swap(b[0], b[2]); });
             std::filesystem::remove(s.path("SRT_QB"));
             std::filesystem::create_directory(s.path("SRT_QB"));
         },
         {"TSLOTS.001: tslot 150 given back"},
         {"SRT_QB.001: file is missing"}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        // Does not use make_demo, because the number of players differs from row to row.
        ASSERT_EQ(s.run([&] {
                       td::fill_demo_disk({1, c.players});
                   }).outcome,
                  td::test::Outcome::returned);
        c.damage(s);
        const auto before = all_files(s);
        // The findings from before the repair go to repair_harm together with both snapshots.
        std::vector<td::Finding> found;
        ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
        td::RepairReport report;
        ASSERT_EQ(s.run([&] { report = td::repair_disk(); }).outcome, td::test::Outcome::returned);

        std::vector<std::string> expected = c.done;
        if (c.first_lost_player != 0) {
            const std::vector<uint8_t>& was = before.at("TEAMS");
            const std::vector<uint8_t> is = s.file("TEAMS");
            // The records are compared at equal offsets, which makes sense only while repair has
            // kept the length of TEAMS.
            ASSERT_EQ(is.size(), was.size());
            for (int t = 1; t <= static_cast<int>(was.size() / 514); ++t) {
                const auto at = static_cast<std::ptrdiff_t>(team(t));
                if (std::equal(was.begin() + at, was.begin() + at + 514, is.begin() + at)) continue;
                // Each changed record adds one expected line, in rising order after the fixed
                // ones. Repair must therefore report its recomputed teams in that order and may
                // change no team it does not report.
                expected.push_back("record " + std::to_string(t) + " (");
                bool holds_one = false;
                // 424 + 2 * k runs from 426 for place 1 to 512 for place 44. An empty place holds
                // 0 and stays below first_lost_player, which is 901 when 3600 bytes leave 900
                // entries of four bytes.
                for (size_t k = 1; k <= 44; ++k)
                    holds_one =
                        holds_one || static_cast<int>(td::le16u(&was[team(t) + 424 + 2 * k])) >=
                                         c.first_lost_player;
                EXPECT_TRUE(holds_one) << "record " << t << " holds no player who lost his entry";
            }
            // Guards against an empty proof: if no team had changed, the loop would have checked
            // nothing.
            EXPECT_GT(expected.size(), c.done.size()) << "no team recomputed";
        }
        std::string done, left;
        for (const std::string& line : report.done) done += line + "\n";
        for (const td::Finding& f : report.left) left += td::finding_line(f) + "\n";
        // Equal sizes are asserted first, since the loop indexes both lists and reading past the
        // shorter one would be undefined behaviour.
        ASSERT_EQ(report.done.size(), expected.size()) << done;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NE(report.done[i].find(expected[i]), std::string::npos) << done;
        ASSERT_EQ(report.left.size(), c.left.size()) << left;
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_NE(td::finding_line(report.left[i]).find(c.left[i]), std::string::npos) << left;
        // The expectation hangs on the wording of the row's description, so rewording that row
        // changes what is expected of report.failed.
        const bool cannot_write =
            std::string(c.what).find("cannot be written") != std::string::npos;
        EXPECT_EQ(report.failed.size(), cannot_write ? 1u : 0u);

        std::vector<td::Finding> after;
        ASSERT_EQ(s.run([&] { after = td::check_disk(); }).outcome, td::test::Outcome::returned);
        std::string after_lines;
        for (const td::Finding& f : after)
            if (f.severity == td::Severity::error) after_lines += td::finding_line(f) + "\n";
        EXPECT_EQ(after_lines, left);
        const std::string harm = td::test::repair_harm(before, found, all_files(s));
        EXPECT_EQ(harm, "");
    }
}

}  // namespace

namespace {

// Reads through the file layer while `work` runs on the disk, which keeps TEAMDISK's number
// as a teamdisk-util command does.
int reads_of(Session& s, const std::function<void()>& work) {
    // The counter runs on across sessions, so the result is a difference. KeepDiskNumber is
    // constructed before the first reading and destroyed after the second, which keeps any reads
    // of its own out of the count.
    int reads = 0;
    s.run([&] {
        const td::KeepDiskNumber keep;
        const int before = td::write_fault.reads;
        work();
        reads = td::write_fault.reads - before;
    });
    return reads;
}

}  // namespace

// Each file is read whole, once per pass over the disk, never record by record (a demo
// disk would take some 2,000 reads).
TEST(DiskReads, CheckExportAndRepairReadEachFileOncePerPass) {
    // The disk's files and TEAMDISK.
    const int files = static_cast<int>(td::team_disk_files().size()) + 1;
    const auto sound = [](Session&) {};
    // Gives repair several kinds of work in one go: a partial player record, a leaked tslot, wrong
    // locators and an index out of order.
    const auto damaged = [](Session& s) {
        edit(s, "PLAYERS", [](auto& b) { b.resize(b.size() + 10); });
        edit(s, "TSLOTS", [](auto& b) { b[149] = 1; });
        edit(s, "LOCATORS", [](auto& b) {
            // Changes the four-byte entries of the first 100 players. Adding 3 and keeping seven
            // bits alters every byte, whatever its value: 0x10 becomes 0x13 and 0x7F becomes 0x02.
            for (size_t i = 0; i < 400; ++i) b[i] = static_cast<uint8_t>((b[i] + 3) & 0x7F);
        });
        edit(s, "SRT_ALP", [](auto& b) { std::swap(b[0], b[2]); });
    };
    struct Case {
        const char* what;
        std::function<void(Session&)> damage;
        std::function<void()> work;
        int passes;  // the check's, and a repair's mends and checks after them
    };
    // A repair checks again after its mends, so it is allowed more passes than a check: three on a
    // sound disk and four on a damaged one.
    const std::vector<Case> cases = {
        {"check", sound, [] { td::check_disk(); }, 1},
        {"check of a damaged disk", damaged, [] { td::check_disk(); }, 1},
        {"export players", sound, [] { td::export_players(); }, 1},
        {"export players --full", sound, [] { td::export_players_full(); }, 1},
        {"export teams", sound, [] { td::export_teams(); }, 1},
        {"export standings", sound, [] { td::export_standings(); }, 1},
        {"repair of a sound disk", sound, [] { td::repair_disk(); }, 3},
        {"repair of a damaged disk", damaged, [] { td::repair_disk(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        make_demo(s);
        c.damage(s);
        const int reads = reads_of(s, c.work);
        // A count of 0 would satisfy the limit below without showing anything, so the work must
        // have gone through the counted file layer.
        EXPECT_GT(reads, 0);
        // An upper limit, not an exact count: with n files a check may take n reads and the repair
        // of the damaged disk 4 * n. Reading record by record would go far beyond either.
        EXPECT_LE(reads, c.passes * files);
    }
}
