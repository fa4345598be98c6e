#include "upkeep/disk_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/league_table.h"
#include "platform/bytes.h"
#include "support/session.h"
#include "upkeep/disk_repair.h"

namespace {

using td::test::Session;

void make_demo(Session& s) {
    ASSERT_EQ(s.run([] { td::fill_demo_disk({1, 1000}); }).outcome, td::test::Outcome::returned);
}

std::map<std::string, std::vector<uint8_t>> all_files(const Session& s) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const td::DiskFileSpec& f : td::team_disk_files()) files[f.base] = s.file(f.base);
    return files;
}

// Changes the bytes of one file of the disk.
void edit(Session& s, const std::string& base,
          const std::function<void(std::vector<uint8_t>&)>& f) {
    std::vector<uint8_t> bytes = s.file(base);
    f(bytes);
    s.write_file(base, bytes);
}

constexpr size_t team(int tslot) {
    return static_cast<size_t>(tslot - 1) * 514;
}

struct Damage {
    const char* what;
    const char* base;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* file;     // named by the finding
    const char* message;  // part of its message
};

TEST(DiskCheck, EachDefectGivesItsFinding) {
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
             td::set_le16(&b[td::team_place_offset(0, 0, 0, 1)],
                          td::le16(&b[td::team_place_offset(0, 0, 0, 0)]));
         },
         "LEAGUE.001", "used twice"},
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
         "unit 13 is incomplete"},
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
        Session s;
        make_demo(s);
        edit(s, c.base, c.change);
        const auto before = all_files(s);
        std::vector<td::Finding> found;
        ASSERT_EQ(s.run([&] { found = td::check_disk(); }).outcome, td::test::Outcome::returned);
        EXPECT_EQ(all_files(s), before) << "check changed the disk";
        const nlohmann::json json = td::findings_json(found);
        ASSERT_EQ(json.size(), found.size());
        bool seen = false;
        for (size_t i = 0; i < found.size(); ++i) {
            const std::string line = td::finding_line(found[i]);
            if (line.find(c.message) == std::string::npos) continue;
            seen = true;
            EXPECT_EQ(line.rfind(std::string(c.file) + ": ", 0), 0u) << line;
            EXPECT_EQ(json[i]["file"], c.file);
            EXPECT_NE(json[i]["message"].get<std::string>().find(c.message), std::string::npos);
            EXPECT_TRUE(json[i].contains("record"));
        }
        std::string all;
        for (const td::Finding& f : found) all += td::finding_line(f) + "\n";
        EXPECT_TRUE(seen) << all;
    }
}

TEST(DiskCheck, DemoAndBlankDisksAreSound) {
    Session blank;
    std::vector<td::Finding> found;
    blank.run([&] { found = td::check_disk(); });
    EXPECT_TRUE(found.empty()) << td::finding_line(found.front());

    Session demo;
    make_demo(demo);
    demo.run([&] { found = td::check_disk(); });
    EXPECT_TRUE(found.empty()) << td::finding_line(found.front());
    EXPECT_EQ(td::findings_json(found), nlohmann::json::array());
}

TEST(DiskRepair, MendsLeakedTslotsAndAPartialTeamsRecord) {
    Session s;
    make_demo(s);
    edit(s, "TSLOTS", [](auto& b) { b[140] = b[149] = 1; });
    edit(s, "TEAMS", [](auto& b) { b.resize(b.size() + 100); });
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

TEST(DiskRepair, KeepsAPlayerOnTwoRostersAndSaysSo) {
    Session s;
    make_demo(s);
    edit(s, "TEAMS", [](auto& b) { td::set_le16(&b[team(2) + 426], td::le16(&b[team(1) + 426])); });
    td::RepairReport report;
    ASSERT_EQ(s.run([&] { report = td::repair_disk(); }).outcome, td::test::Outcome::returned);
    const std::vector<uint8_t> teams = s.file("TEAMS");
    EXPECT_EQ(td::le16(&teams[team(2) + 426]), td::le16(&teams[team(1) + 426]));
    bool said = false;
    for (const td::Finding& f : report.left)
        said = said || (f.file == "TEAMS.001" && f.record == 2 &&
                        f.message.find("also on the roster of tslot 1") != std::string::npos);
    EXPECT_TRUE(said);
}

}  // namespace
