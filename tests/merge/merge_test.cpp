/*
 * Drives the team merge with scripted keys against team disks built on the file system, then
 * compares the disks' bytes, the screen, the current directory and the disk locks with what is
 * expected. make_disk turns a DiskPlan into a disk whose record contents follow from their
 * numbers, so a record can be recognised after it has moved; TwoDisks, TargetRun and ThreeDisks
 * build on it. Tests usually damage or extend a disk after it is made, take a snapshot with all(),
 * run merge_team and compare. The snapshot has to come after the damage, or the damage itself
 * would show as a change. A run that uses up its keys while the program still waits ends as
 * script_ended, which is how tests stop at a prompt or a message box to read the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "merge/merge_paths.h"
#include "merge/merge_transfer.h"
#include "support/disk_builder.h"
#include "support/other_program.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

// The files of a team disk in a directory, by base name.
struct DiskDir {
    std::string dir;
    // Becomes part of each file's name: on disk 1990 the base ST_PK is the file ST_PK.990.
    int number;
    std::string path(const std::string& base) const {
        return dir + "/" + disk_file_name(base.c_str(), number);
    }
    // A file that cannot be opened reads as an empty vector, so a missing file and an empty one
    // look the same here and in all().
    std::vector<uint8_t> file(const std::string& base) const {
        std::ifstream in(path(base), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file, so a shorter vector also shortens the file; the tests that cut
    // RPKCOL rely on that.
    void write(const std::string& base, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path(base), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Covers the files that team_disk_files lists and nothing else in the directory, so a target
    // directory lying inside the FROM disk's directory does not disturb a comparison of the FROM
    // disk.
    std::map<std::string, std::vector<uint8_t>> all() const {
        std::map<std::string, std::vector<uint8_t>> files;
        for (const DiskFileSpec& f : team_disk_files()) files[f.base] = file(f.base);
        return files;
    }
};

// A 36-byte rating-column record made from one number; different numbers give
// different records.
std::vector<uint8_t> rpkcol_record(int seed) {
    std::vector<uint8_t> r(36);
    for (int i = 0; i < 36; ++i) r[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i);
    r[0] = static_cast<uint8_t>(seed & 0xFF);
    // The high byte keeps seeds 256 apart distinct. Seeds 1 and 257 give the same byte everywhere
    // else, and without this line their records would be identical and the merge would share them.
    r[1] = static_cast<uint8_t>(seed >> 8);
    return r;
}
void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// A disk with `players` players (player p has rating columns 3p-2..3p, numbered from
// `rpkcol_seed`) and one division of teams. Each ST_ file holds `stat_records` records.
struct DiskPlan {
    int players = 3;
    // Column number n holds the record made from rpkcol_seed + n. Two disks with the same seed
    // therefore have matching records for the merge to share, while seeds 0 and 1000 give it none
    // to share.
    int rpkcol_seed = 0;
    int stat_records = 0;
    std::vector<std::vector<int>> rosters;       // per team, its pindex values
    // May be shorter than rosters; the teams past its end get a 0-0-0 record.
    std::vector<std::array<int, 3>> games = {};  // won, lost, tied per team
};

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves only this function, not the
// test that called it. The builder belongs to the caller and keeps its bytes, so a test can add
// teams to it later and write LEAGUE and TSLOTS again.
void make_disk(const DiskDir& d, const DiskPlan& plan, DiskBuilder& b) {
    std::string error;
    fs::create_directories(d.dir);
    ASSERT_TRUE(create_blank_disk(d.dir, d.number, error)) << error;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    for (size_t t = 0; t < plan.rosters.size(); ++t) {
        const auto g = t < plan.games.size() ? plan.games[t] : std::array<int, 3>{0, 0, 0};
        const int tslot = b.team(1, 1, 1, "City" + std::to_string(t), "Nick", g[0], g[1], g[2]);
        const size_t record = team_record_at(tslot);
        // Byte 33 of a team record is the roster count, and the two-byte player numbers start at
        // byte 426.
        b.teams_bytes[record + 33] = static_cast<uint8_t>(plan.rosters[t].size());
        // Only the low byte of each player number is written, so a plan's rosters must stay within
        // players 1 to 255.
        for (size_t k = 0; k < plan.rosters[t].size(); ++k)
            b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(plan.rosters[t][k]);
    }
    std::vector<TestPlayer> players;
    std::vector<uint8_t> rpkcol;
    for (int p = 1; p <= plan.players; ++p) {
        TestPlayer tp{.last = "P" + std::to_string(p), .first = "X"};
        tp.positions = {{1 + p % 15, 1 + p % 9}};
        // Player 2 gets columns 4, 5 and 6, so no two players of a fresh disk share a rating
        // column.
        tp.rpkcol = {3 * p - 2, 3 * p - 1, 3 * p};
        // The first locator varies with the player, which lets a test see that LOCATORS entries
        // moved along with their players: player 4 has 4, 1, 2 and player 5 has 5, 1, 2.
        tp.locators = {p % 7, 1, 2};
        players.push_back(tp);
        // Appends this player's three records in column order. With seed 1000, player 2's are made
        // from 1004, 1005 and 1006, matching columns 4 to 6.
        for (int j = 0; j < 3; ++j) append(rpkcol, rpkcol_record(plan.rpkcol_seed + 3 * p - 2 + j));
    }
    std::vector<uint8_t> bytes, locators;
    for (const TestPlayer& p : players) {
        append(bytes, player_bytes(p));
        for (int c : p.locators) locators.push_back(static_cast<uint8_t>(c));
        // LOCATORS takes four bytes a player: the three locators and a zero.
        locators.push_back(0);
    }
    d.write("LEAGUE", b.league_bytes);
    d.write("TEAMS", b.teams_bytes);
    d.write("TSLOTS", b.tslot_bytes);
    d.write("PLAYERS", bytes);
    d.write("LOCATORS", locators);
    d.write("RPKCOL", rpkcol);
    // Record sizes in bytes, in the order of the names below. The index k is also the stat_ref
    // number, so 0 is ST_RUSH, 2 is ST_PASS and 7 is ST_PK; expect_carried repeats both tables and
    // must agree with them.
    const int sizes[8] = {10, 10, 18, 12, 10, 10, 14, 32};
    const char* bases[8] = {"ST_RUSH", "ST_REC", "ST_PASS", "ST_PRET",
                            "ST_KRET", "ST_INT", "ST_PUNT", "ST_PK"};
    for (int k = 0; k < 8; ++k) {
        std::vector<uint8_t> records;
        // The first byte depends on file and record, so a record taken from the wrong place is
        // noticed: record 2 of ST_PASS starts with 100 * 2 + 10 * 2 = 220, record 1 with 210.
        // Values past 255 wrap.
        for (int r = 1; r <= plan.stat_records; ++r)
            for (int i = 0; i < sizes[k]; ++i)
                records.push_back(static_cast<uint8_t>(100 * k + 10 * r + i));
        d.write(bases[k], records);
    }
}

// Sets stat_ref k of player p of a disk's PLAYERS.
void set_stat_ref(const DiskDir& d, int p, int k, int ref) {
    std::vector<uint8_t> players = d.file("PLAYERS");
    // Records are 80 bytes and the eight two-byte refs start at byte 62, so player 4's ref 0 lies
    // at 240 + 62 = 302. A player past the end of the file makes at() throw instead of writing
    // elsewhere.
    const size_t at = static_cast<size_t>(80 * (p - 1) + 62 + 2 * k);
    players.at(at) = static_cast<uint8_t>(ref & 0xFF);
    players.at(at + 1) = static_cast<uint8_t>(ref >> 8);
    d.write("PLAYERS", players);
}

// The TO disk is the subdirectory target of the session's directory, so the short relative path
// "target" reaches it from the FROM disk. The builders stay available for damage that adds teams.
struct TwoDisks {
    DiskDir from, to;
    DiskBuilder from_builder, to_builder;
    explicit TwoDisks(const Session& s, const DiskPlan& from_plan, const DiskPlan& to_plan)
        : from{s.dir(), s.disk_number()}, to{s.dir() + "/target", 1990} {
        make_disk(from, from_plan, from_builder);
        make_disk(to, to_plan, to_builder);
    }
};

// The keys of a whole merge: FROM is the current disk, TO the path given; the first team
// of the FROM disk's first division goes to division `division` of the target.
std::vector<Keystroke> merge_keys(const std::string& to_path, const char* division = "1") {
    // In order: an empty FROM path, the TO path, a key to confirm the FROM disk, three Enters down
    // to the team, a key to confirm the TO disk, then the target's league, conference and
    // division. An empty to_path leaves just its Enter.
    return key_script(
        {Enter, to_path.c_str(), Enter, " ", Enter, Enter, Enter, " ", Enter, Enter, division});
}

RunResult run_merge(Session& s, const std::vector<Keystroke>& keys) {
    // The keys are queued before the run starts; a script that is too short shows up as
    // script_ended in the result.
    for (const Keystroke& k : keys) s.keys({k});
    return s.run([] { merge_team(); });
}

// Refs count from 1: ref 1 is byte 0 and ref 5 is byte 144.
size_t rpkcol_at(int ref) {
    return static_cast<size_t>(36 * (ref - 1));
}

// The records a merged player refers to hold what the source player's records held.
void expect_carried(const TwoDisks& d, int from_pindex, int to_pindex) {
    // Both disks are read from file here, so this belongs after the merge, and it relies on the
    // FROM disk being unchanged. The refs themselves may differ between the disks; what must agree
    // is the content they lead to.
    const std::vector<uint8_t> fp = d.from.file("PLAYERS"), tp = d.to.file("PLAYERS");
    const std::vector<uint8_t> fr = d.from.file("RPKCOL"), tr = d.to.file("RPKCOL");
    const size_t f = static_cast<size_t>(80 * (from_pindex - 1));
    const size_t t = static_cast<size_t>(80 * (to_pindex - 1));
    for (int row = 0; row < 3; ++row) {
        const int fref = le16_at(fp, f + 56 + 2 * static_cast<size_t>(row));
        const int tref = le16_at(tp, t + 56 + 2 * static_cast<size_t>(row));
        // Stops before a ref of 0 is turned into an offset, which would lie far outside the file.
        ASSERT_GE(tref, 1);
        EXPECT_TRUE(std::equal(fr.begin() + static_cast<long>(rpkcol_at(fref)),
                               fr.begin() + static_cast<long>(rpkcol_at(fref) + 36),
                               tr.begin() + static_cast<long>(rpkcol_at(tref))))
            << "player " << to_pindex << " row " << row;
    }
    const int sizes[8] = {10, 10, 18, 12, 10, 10, 14, 32};
    const char* bases[8] = {"ST_RUSH", "ST_REC", "ST_PASS", "ST_PRET",
                            "ST_KRET", "ST_INT", "ST_PUNT", "ST_PK"};
    for (int k = 0; k < 8; ++k) {
        const int fref = le16_at(fp, f + 62 + 2 * static_cast<size_t>(k));
        const int tref = le16_at(tp, t + 62 + 2 * static_cast<size_t>(k));
        // A player must have a statistics record on the target exactly when he had one at the
        // source; a ref that names no record must come across as it was.
        EXPECT_EQ(fref > 0, tref > 0) << bases[k];
        if (fref <= 0) {
            EXPECT_EQ(tref, fref);
            continue;
        }
        const std::vector<uint8_t> fs_ = d.from.file(bases[k]), ts_ = d.to.file(bases[k]);
        const size_t size = static_cast<size_t>(sizes[k]);
        EXPECT_TRUE(std::equal(fs_.begin() + static_cast<long>(size * (fref - 1)),
                               fs_.begin() + static_cast<long>(size * fref),
                               ts_.begin() + static_cast<long>(size * (tref - 1))))
            << bases[k];
    }
    // Everything else of the record comes as it was, but the disk number.
    for (size_t i = 0; i < 80; ++i) {
        // Bytes 56 to 61 are the three rating column refs and 62 to 77 the eight statistics refs,
        // both compared above by content. Bytes 30 and 31 are the disk number, checked below
        // against the target's.
        if ((i >= 56 && i < 78) || i == 30 || i == 31) continue;
        EXPECT_EQ(fp[f + i], tp[t + i]) << "byte " << i;
    }
    EXPECT_EQ(le16_at(tp, t + 30), d.to.number);
}

TEST(Merge, ATeamOfThreeOntoAHundredPlayersIsRenumberedAndPlaced) {
    Session s;
    // The roster is deliberately out of numeric order: players 4, 2 and 5 must become 101, 102 and
    // 103 in roster order, not in the order of their old numbers.
    DiskPlan from{.players = 5, .stat_records = 2, .rosters = {{4, 2, 5}}, .games = {{5, 4, 1}}};
    DiskPlan to{.players = 100,
                .rpkcol_seed = 1000,
                .stat_records = 7,
                .rosters = {{1, 2}},
                .games = {{1, 9, 0}}};
    TwoDisks d(s, from, to);
    set_stat_ref(d.from, 4, 0, 1);  // the first player rushed
    set_stat_ref(d.from, 2, 2, 2);  // the second passed
    std::vector<uint8_t> teams = d.from.file("TEAMS");
    // Unit slots hold places in the roster, not player numbers, so these two values must survive
    // the renumbering of the players.
    teams[44] = 2;                     // unit 1, slot 1: place 2
    teams[44 + 26 * 10 + 2 * 12] = 3;  // unit 13, slot 11: place 3
    std::vector<uint8_t> league = d.from.file("LEAGUE");
    // Marks the first and last of these four bytes, to see that they travel with the team's place
    // from one LEAGUE to the other.
    league[place_at(1, 1, 1, 1) + 8] = 0xA5;  // the place's last four bytes
    league[place_at(1, 1, 1, 1) + 11] = 0x5A;
    d.from.write("TEAMS", teams);
    d.from.write("LEAGUE", league);
    const auto from_before = d.from.all();

    ASSERT_EQ(run_merge(s, merge_keys("target")).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(d.from.all(), from_before) << "nothing changes on the FROM disk";
    EXPECT_EQ(fs::current_path(), fs::path(d.to.dir)) << "the program stays on the target";

    const std::vector<uint8_t> to_teams = d.to.file("TEAMS");
    // The target's own team has tslot 1, so the new one takes tslot 2 and TEAMS grows to two
    // records of 514 bytes.
    const size_t record = team_record_at(2);
    ASSERT_EQ(to_teams.size(), 2u * 514);
    EXPECT_EQ(to_teams[record + 32], 2);
    EXPECT_EQ(to_teams[record + 33], 3);
    // Counting k from 1 makes 424 + 2 * k the same place as byte 426 for the first player. The
    // fourth place, checked next, must be zero because the roster has three.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(le16_at(to_teams, record + 424 + 2 * k), 100 + k);
    EXPECT_EQ(le16_at(to_teams, record + 424 + 2 * 4), 0);
    EXPECT_EQ(to_teams[record + 44], 2) << "unit slots keep their places";
    EXPECT_EQ(to_teams[record + 44 + 26 * 10 + 24], 3);
    EXPECT_EQ(d.to.file("TSLOTS")[1], 1);

    expect_carried(d, 4, 101);
    expect_carried(d, 2, 102);
    expect_carried(d, 5, 103);
    const std::vector<uint8_t> players = d.to.file("PLAYERS");
    EXPECT_EQ(players.size(), 103u * 80);
    // The target's 100 players own columns 1 to 300. Nothing matches between seeds 0 and 1000, so
    // the three newcomers add nine records, 301 to 309.
    EXPECT_EQ(le16_at(players, 80 * 100 + 56), 301) << "new rating columns follow the old";
    EXPECT_EQ(le16_at(players, 80 * 100 + 62), 8) << "ST_RUSH held 7 records";
    EXPECT_EQ(le16_at(players, 80 * 101 + 62 + 4), 8) << "ST_PASS too";
    EXPECT_EQ(le16_at(players, 80 * 102 + 62 + 4), 0) << "no passing stays none";
    EXPECT_EQ(d.to.file("RPKCOL").size(), 309u * 36);
    EXPECT_EQ(d.to.file("ST_RUSH").size(), 8u * 10);
    const std::vector<uint8_t> locators = d.to.file("LOCATORS");
    ASSERT_EQ(locators.size(), 103u * 4);
    // The old 100 players fill the first 400 bytes; what follows are the locators of source
    // players 4, 2 and 5.
    EXPECT_EQ(std::vector<uint8_t>(locators.begin() + 400, locators.end()),
              (std::vector<uint8_t>{4, 1, 2, 0, 2, 1, 2, 0, 5, 1, 2, 0}));

    // Sorted into its division: 5-4-1 before the target's own 1-9.
    const std::vector<uint8_t> to_league = d.to.file("LEAGUE");
    // The byte after the start of a division's entry is its number of teams.
    EXPECT_EQ(to_league[division_at(1, 1, 1) + 1], 2);
    const size_t first = place_at(1, 1, 1, 1);
    EXPECT_EQ(le16_at(to_league, first), 2);
    EXPECT_EQ(le16_at(to_league, first + 2), 5);
    EXPECT_EQ(le16_at(to_league, first + 4), 4);
    EXPECT_EQ(le16_at(to_league, first + 6), 1);
    EXPECT_EQ(to_league[first + 8], 0xA5);
    EXPECT_EQ(to_league[first + 11], 0x5A);
    EXPECT_EQ(le16_at(to_league, place_at(1, 1, 1, 2)), 1);

    // The indexes are the rebuild's own, and list the new players.
    const auto indexes = d.to.all();
    // The program is still in the target directory, so the rebuild works on the target. Rebuilding
    // must change nothing, which shows that the merge had already left the indexes up to date.
    s.run([] { rebuild_sort_indexes(); });
    EXPECT_EQ(d.to.all(), indexes);
    EXPECT_EQ(d.to.file("SRT_ALP").size(), 103u * 2);
}

// A pool of 1,446 takes a team of three: 1,449 is a full pool, not too many.
TEST(Merge, ATeamThatFillsThePoolExactlyIsMerged) {
    Session s;
    TwoDisks d(s, DiskPlan{.players = 3, .rosters = {{1, 2, 3}}},
               DiskPlan{.players = 1446, .rosters = {{1}}});
    ASSERT_EQ(run_merge(s, merge_keys("target")).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(d.to.file("PLAYERS").size(), 1449u * 80) << s.screen_dump();
    EXPECT_EQ(d.to.file("LOCATORS").size(), 1449u * 4);
    // The third roster place of the merged team holds the last number of the pool.
    EXPECT_EQ(le16_at(d.to.file("TEAMS"), team_record_at(2) + 424 + 2 * 3), 1449);
}

TEST(Merge, TwoMergesInOneRunEachCarryTheirOwnRecords) {
    Session s;
    DiskPlan from{.players = 6, .stat_records = 3, .rosters = {{1, 2}, {3, 4, 5}}};
    DiskPlan to{.players = 10, .rpkcol_seed = 500, .stat_records = 1, .rosters = {{1}}};
    TwoDisks d(s, from, to);
    // Stat ref 4 is ST_KRET and 7 is ST_PK. One ST_KRET record goes with each merge, so leftovers
    // from the first merge would show up in the second one's numbering.
    set_stat_ref(d.from, 2, 4, 3);
    set_stat_ref(d.from, 4, 4, 1);
    set_stat_ref(d.from, 5, 7, 2);
    ASSERT_EQ(run_merge(s, merge_keys("target")).outcome, Outcome::returned) << s.screen_dump();
    // The second team of the FROM disk: the program is on the target now. Any key, an
    // extended one too, confirms the disk.
    const std::string from_dir = d.from.dir, to_dir = d.to.dir;
    // Absolute paths are used because the relative ones no longer fit the current directory. Down
    // moves to the second team, whose players 3, 4 and 5 become 13, 14 and 15 after the first
    // merge's 11 and 12.
    ASSERT_EQ(run_merge(s, key_script({from_dir.c_str(), Enter, to_dir.c_str(), Enter, PgDn, Enter,
                                       Enter, Down, Enter, " ", Enter, Enter, "1"}))
                  .outcome,
              Outcome::returned)
        << s.screen_dump();
    EXPECT_EQ(d.to.file("PLAYERS").size(), 15u * 80);
    expect_carried(d, 1, 11);
    expect_carried(d, 2, 12);
    expect_carried(d, 3, 13);
    expect_carried(d, 4, 14);
    expect_carried(d, 5, 15);
    // Player 14 is source player 4. The target had one ST_KRET record, the first merge added the
    // second and this merge the third.
    EXPECT_EQ(le16_at(d.to.file("PLAYERS"), 80 * 13 + 62 + 8), 3) << "ST_KRET: 1 + 1 + 1";
}

TEST(Merge, OntoTheDiskItComesFromAddsASecondCopy) {
    Session s;
    DiskPlan plan{.players = 4, .rosters = {{2, 3}}};
    DiskBuilder b;
    const DiskDir disk{s.dir(), s.disk_number()};
    make_disk(disk, plan, b);
    // The empty TO path stands for the disk the merge started on, which here is the FROM disk as
    // well.
    ASSERT_EQ(run_merge(s, merge_keys("")).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(disk.file("PLAYERS").size(), 6u * 80);
    EXPECT_EQ(disk.file("TEAMS").size(), 2u * 514);
    EXPECT_EQ(disk.file("RPKCOL").size(), 12u * 36) << "identical rating columns are shared";
    const std::vector<uint8_t> players = disk.file("PLAYERS");
    // New player 5 is the copy of player 2, and both refer to the same rating column; RPKCOL stays
    // at the 12 records of the four original players.
    EXPECT_EQ(le16_at(players, 80 * 4 + 56), le16_at(players, 80 * 1 + 56));
}

TEST(Merge, AWriteProtectedFromDiskIsOnlyRead) {
    Session s;
    TwoDisks d(s, DiskPlan{.players = 3, .stat_records = 2, .rosters = {{1, 2, 3}}},
               DiskPlan{.players = 5, .rosters = {{1}}});
    set_stat_ref(d.from, 3, 2, 2);
    const auto from_before = d.from.all();
    // Takes write permission from the FROM disk's files only. The iteration does not go into
    // subdirectories, and target is itself no regular file, so the TO disk stays writable.
    for (const auto& e : fs::directory_iterator(d.from.dir))
        if (e.is_regular_file()) fs::permissions(e.path(), fs::perms(0444));
    ASSERT_EQ(run_merge(s, merge_keys("target")).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(d.to.file("PLAYERS").size(), 8u * 80);
    expect_carried(d, 3, 8);
    for (const auto& e : fs::directory_iterator(d.from.dir))
        if (e.is_regular_file()) fs::permissions(e.path(), fs::perms(0644));
    EXPECT_EQ(d.from.all(), from_before);
}

// Calls match_rating_columns directly on a hand-filled merge_state, with just an RPKCOL file in
// the session's directory and no keys or screens. It checks the numbers given out, not the writing
// of the new records.
TEST(Merge, RatingColumnsShareIdenticalRecordsTheLaterBlockWinning) {
    Session s;
    // The target's RPKCOL: 210 records; 5 is X, 7, 207 and 208 are Y (the first match in
    // the later block wins).
    std::vector<uint8_t> rpkcol;
    for (int r = 1; r <= 210; ++r) {
        // The other records get seeds 101 to 310. Some agree with an incoming seed in the low
        // byte, such as 306 with 50, but the high byte in the record keeps them from matching.
        const int seed = r == 5 ? 1 : (r == 7 || r == 207 || r == 208) ? 2 : 100 + r;
        append(rpkcol, rpkcol_record(seed));
    }
    s.write_file("RPKCOL", rpkcol);
    MergeSource& src = merge_state.source;
    src.n = 3;
    src.players.assign(3, PlayerRecord{});
    // Three items a player, so player i's row lies at index 3 * (i - 1) + row; player 3 starts at
    // index 6.
    src.items.assign(9, RatingColumnItem{});
    auto set_item = [&](int i, int row, int seed) {
        const std::vector<uint8_t> r = rpkcol_record(seed);
        std::copy(r.begin(), r.end(),
                  src.items[static_cast<size_t>(3 * (i - 1) + row)].bytes.begin());
    };
    set_item(1, 0, 1);   // X: record 5
    set_item(1, 1, 50);  // new
    set_item(1, 2, 3);   // Z: new
    set_item(2, 0, 2);   // Y: records 7, 207 and 208
    set_item(2, 1, 51);
    set_item(2, 2, 3);  // Z again: new as well
    for (int row = 0; row < 3; ++row) set_item(3, row, 60 + row);
    // X in every byte but the last: a record with X's first bytes is not X.
    set_item(3, 0, 1);
    // Index 6 is player 3's first row, filled with X just above. Changing its last byte makes a
    // match possible only for a comparison that stops short of all 36 bytes.
    src.items[6].bytes[35] ^= 1;
    ASSERT_EQ(s.run([] { EXPECT_EQ(match_rating_columns(), 0); }).outcome, Outcome::returned);
    auto refs = [&](int i) {
        const PlayerRecord& r = src.players[static_cast<size_t>(i - 1)];
        return std::vector<int>{r.rpkcol_ref(0), r.rpkcol_ref(1), r.rpkcol_ref(2)};
    };
    // New records are numbered on from 210 in player and row order, skipping the matched ones. Z
    // gets 212 for player 1 and 214 for player 2: incoming records are matched against the
    // target's existing records, not against each other.
    EXPECT_EQ(refs(1), (std::vector<int>{5, 211, 212}));
    EXPECT_EQ(refs(2), (std::vector<int>{207, 213, 214}));
    EXPECT_EQ(refs(3), (std::vector<int>{215, 216, 217}));
}

// A damage that sets one byte of the FROM disk's first team record.
std::function<void(TwoDisks&)> from_team_byte(size_t offset, uint8_t value) {
    // Captures offset and value by copy, since the returned function is called after this one has
    // ended. The first team record starts at byte 0, so offsets within the record serve as file
    // offsets.
    return [=](TwoDisks& d) {
        std::vector<uint8_t> t = d.from.file("TEAMS");
        t.at(offset) = value;
        d.from.write("TEAMS", t);
    };
}

TEST(Merge, EveryRefusalLeavesBothDisksAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(TwoDisks&)> damage;
        std::vector<Keystroke> keys;
        const char* message;  // on the screen when the merge ends; "" for none
    };
    const std::string to = "target";
    // The keys up to the TO disk's prompt, and up to the choice of the team.
    auto to_prompt = [](const std::string& path) {
        // Ends with the key that confirms the TO disk, the point where entering the directory or
        // finding a team disk there can fail.
        return key_script({Enter, path.c_str(), Enter, " ", Enter, Enter, Enter, " "});
    };
    // Ends with the choice of the team. Refusals about the FROM roster, its players or their
    // records appear at that point, before the TO disk is asked for.
    auto picked = key_script({Enter, "target", Enter, " ", Enter, Enter, Enter});
    auto keys_with = [&](const std::string& path) { return merge_keys(path); };
    const std::vector<Case> cases = {
        {"Esc at the FROM path", nullptr, key_script({Esc}), ""},
        {"Esc at the TO path", nullptr, key_script({Enter, Esc}), ""},
        {"Esc at the FROM disk", nullptr, key_script({Enter, "target", Enter, Esc}), ""},
        {"Esc at the TO disk", nullptr,
         key_script({Enter, "target", Enter, " ", Enter, Enter, Enter, Esc}), ""},
        {"a drive", nullptr, to_prompt("C:\\disk"), " ERROR - changing drive "},
        {"a missing directory", nullptr, to_prompt("nowhere"), " ERROR - changing directory "},
        {"no team disk", [](TwoDisks& d) { fs::remove(d.to.dir + "/TEAMDISK"); }, to_prompt(to),
         " No team disk in target"},
        {"Esc at the target league", nullptr,
         key_script({Enter, "target", Enter, " ", Enter, Enter, Enter, " ", Esc}), ""},
        {"Esc back from the target conference", nullptr,
         key_script({Enter, "target", Enter, " ", Enter, Enter, Enter, " ", Enter, Esc, Esc}), ""},
        {"Esc back from the target division", nullptr,
         key_script(
             {Enter, "target", Enter, " ", Enter, Enter, Enter, " ", Enter, Enter, Esc, Esc, Esc}),
         ""},
        {"a full division",
         [](TwoDisks& d) {
             // The target division already has one team, so seven more fill its eight places.
             for (int i = 0; i < 7; ++i) d.to_builder.team(1, 1, 1, "More", std::to_string(i));
             d.to.write("LEAGUE", d.to_builder.league_bytes);
             d.to.write("TSLOTS", d.to_builder.tslot_bytes);
         },
         keys_with(to), "Target Division is Full!"},
        {"RPKCOL one byte long",
         [](TwoDisks& d) {
             // One byte too many means the size is no longer a multiple of the 36-byte record.
             std::vector<uint8_t> r = d.to.file("RPKCOL");
             r.push_back(0);
             d.to.write("RPKCOL", r);
         },
         keys_with(to), " RPKCOL file was already corrupt! "},
        {"a full pool",
         [](TwoDisks& d) { d.to.write("PLAYERS", std::vector<uint8_t>(1447 * 80, 0)); },
         keys_with(to), " The TARGET pool holds 1447 players"},
        {"a roster with a gap", from_team_byte(426 + 2, 0), picked, " The team's roster has gaps"},
        {"more than 44 players", from_team_byte(33, 45), picked,
         " The team's roster holds more than 44"},
        {"a player past PLAYERS", from_team_byte(426, 9), picked, " Roster place 1 names player 9"},
        {"a rating column past RPKCOL",
         [](TwoDisks& d) {
             std::vector<uint8_t> r = d.from.file("RPKCOL");
             r.resize(8 * 36);  // the ninth, the third player's KICK row, is gone
             d.from.write("RPKCOL", r);
         },
         picked, " P3: rating column 9 is not in RPKCOL"},
        {"a statistics record past its file", [](TwoDisks& d) { set_stat_ref(d.from, 2, 5, 4); },
         picked, " P2: record 4 is not in ST_INT"},
        {"a missing target file", [](TwoDisks& d) { fs::remove(d.to.path("ST_PK")); },
         keys_with(to), " ST_PK.990 is missing"},
    };
    for (const Case& c : cases) {
        Session s;
        TwoDisks d(s, DiskPlan{.players = 3, .stat_records = 3, .rosters = {{1, 2, 3}}},
                   DiskPlan{.players = 2, .rosters = {{1}}});
        // Ref 3 is the last of the three ST_INT records and so still valid. It is set before the
        // damage, because one case replaces it with 4, the first number past the end.
        set_stat_ref(d.from, 2, 5, 3);
        if (c.damage) c.damage(d);
        const auto from_before = d.from.all(), to_before = d.to.all();
        // A message box waits for one key; the merge then ends.
        std::vector<Keystroke> keys = c.keys;
        // Added to cases without a message too, where the merge has ended before it could read
        // this key.
        keys.push_back(char_key('x'));
        for (const Keystroke& k : keys) s.keys({k});
        bool seen = *c.message == '\0';
        s.run([&] { merge_team(); });
        // The run above dismissed the box, so its text cannot be relied on to be on the screen any
        // more. The same case is repeated on new disks without the last key, which leaves the
        // merge waiting at the box.
        if (!seen) {
            // Stop at the box: run again up to the key before the last.
            Session again;
            TwoDisks d2(again, DiskPlan{.players = 3, .stat_records = 3, .rosters = {{1, 2, 3}}},
                        DiskPlan{.players = 2, .rosters = {{1}}});
            set_stat_ref(d2.from, 2, 5, 3);
            if (c.damage) c.damage(d2);
            for (const Keystroke& k : c.keys) again.keys({k});
            again.run([] { merge_team(); });
            // find gives a position whose first part is 0 when the text is not on the screen.
            seen = again.find(c.message).first != 0;
            EXPECT_TRUE(seen) << c.what << ": " << c.message << "\n" << again.screen_dump();
        }
        // These comparisons concern the run that went to its end, with the box dismissed, not the
        // one stopped at the message.
        EXPECT_EQ(d.from.all(), from_before) << c.what;
        EXPECT_EQ(d.to.all(), to_before) << c.what;
    }
}

TEST(MergePaths, ThePathEditor) {
    struct Case {
        std::vector<Keystroke> keys;
        const char* path;
    };
    // The cases cover the limit of 40 characters (41 are typed), Backspace on an empty field,
    // backslashes turned into slashes, leading blanks that stay, an arrow key that does nothing,
    // and the characters * and ? that are not taken.
    const Case cases[] = {
        {key_script({"12345678901234567890123456789012345678901", Enter}),
         "1234567890123456789012345678901234567890"},
        {key_script({Backspace, "A:", Backspace, Enter}), "A"},
        {key_script({"../disk2/x.y", Enter}), "../disk2/x.y"},
        {key_script({"..\\DISK2", Enter}), "../DISK2"},
        {key_script({"  b:", Down, "dir", Enter}), "  b:dir"},
        {key_script({"a*b?c", Enter}), "abc"},
    };
    for (const Case& c : cases) {
        Session s;
        for (const Keystroke& k : c.keys) s.keys({k});
        // The old path must not appear in the result: what is typed replaces it.
        std::string path = "old";
        int window = -1;
        int result = -2;
        s.run([&] { result = read_merge_path(MergeDisk::to, path, window); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(path, c.path);
        // The prompt is 19 characters long, so the path begins straight after it.
        EXPECT_EQ(s.text(11, 16, 19 + static_cast<int>(path.size())), " Path to Merge TO: " + path);
        EXPECT_TRUE(s.colours(11, 16, 19, 11, 1));
    }
}

TEST(MergePaths, TheDivisionMenuOffersTheDivisionsThatExist) {
    Session s;
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.division(1, 1, 3, "South");
    b.write(s);
    // Divisions 2 and 4 do not exist, so those keys are passed over and 3 is taken. The result
    // counts from 0, hence 2 for division 3.
    s.keys({"2", "4", "3"});
    int chosen = -1;
    s.run([&] {
        load_league_table();
        chosen = choose_target_division();
    });
    EXPECT_EQ(chosen, 2);
    Session t;
    b.write(t);
    // The key is not accepted, so the run ends with the menu still on the screen for the checks
    // below.
    t.keys({"2"});
    t.run([] {
        load_league_table();
        choose_target_division();
    });
    EXPECT_EQ(t.text(10, 11, 47), " Select TARGET division to place MERGE team in ");
    EXPECT_EQ(t.text(11, 20, 12), " 1)  North  ");
    // The missing division leaves its row blank; division 3 keeps the row that goes with its
    // number instead of moving up.
    EXPECT_EQ(t.text(12, 20, 12), std::string(12, ' '));
    EXPECT_EQ(t.text(13, 20, 12), " 3)  South  ");
}

}  // namespace
}  // namespace td::test

namespace td::test {
namespace {

// A merge of the FROM disk's first team onto a TO disk laid out by `to`, run in a session
// of its own with these keys after the TO disk's prompt.
struct TargetRun {
    // Must be declared before d, whose initialiser uses the session's directory and disk number.
    Session s;
    TwoDisks d{s, DiskPlan{.players = 3, .rosters = {{1, 2, 3}}},
               DiskPlan{.players = 2, .rosters = {}}};
    TargetRun(const DiskBuilder& to, std::initializer_list<KeyItem> target_keys) {
        // Only LEAGUE is replaced, so the layout passed in should have no teams: TSLOTS and TEAMS
        // remain those of a plan without any.
        d.to.write("LEAGUE", to.league_bytes);
        s.keys({Enter, "target", Enter, " ", Enter, Enter, Enter, " "});
        for (const Keystroke& k : key_script(target_keys)) s.keys({k});
    }
    Outcome run() {
        return s.run([] { merge_team(); }).outcome;
    }
};

// The TO disk: league 3 alone, its conference 1 empty and its conference 2 with
// one division. The FROM disk's pick leaves conference 1 remembered.
TEST(MergeTarget, AConferenceAfterAnEmptyPlaceIsHighlightedAndTaken) {
    DiskBuilder to;
    to.league(3, "Third").conference(3, 2, "West").division(3, 2, 1, "Coast");
    {
        // Enter on the empty league 1 is ignored; 3 takes the league.
        TargetRun r(to, {Enter, "3", Enter});
        // The script ends at the conference step, which leaves its screen to be examined.
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_EQ(r.s.text(15, 38, 4), "West") << r.s.screen_dump();
        EXPECT_TRUE(r.s.colours(15, 38, 4, 15, 6)) << "the conference the league has is lit";
        EXPECT_EQ(r.s.row_text(3), std::string(80, ' '));
        EXPECT_EQ(r.s.text(16, 1, 5), "Coast");
    }
    {
        // Space and the arrows keep it, there being no other conference.
        TargetRun r(to, {"3", Enter, Space, Down, Up});
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_TRUE(r.s.colours(15, 38, 4, 15, 6)) << r.s.screen_dump();
    }
    TargetRun r(to, {"3", Enter, Space, Enter, "1"});
    ASSERT_EQ(r.run(), Outcome::returned) << r.s.screen_dump();
    const std::vector<uint8_t> league = r.d.to.file("LEAGUE");
    // The division was empty and the TO disk had no team, so the count is 1 and the place names
    // tslot 1.
    EXPECT_EQ(league[division_at(3, 2, 1) + 1], 1);
    EXPECT_EQ(le16_at(league, place_at(3, 2, 1, 1)), 1);
    EXPECT_EQ(r.d.to.file("PLAYERS").size(), 5u * 80);
}

// The target steps go back one level at a time, as the picker's do; a conference without
// a division says so and stays at the overview.
TEST(MergeTarget, TheStepsGoBackAsThePickersDo) {
    DiskBuilder to;
    to.league(1, "Alpha").conference(1, 1, "East").conference(1, 2, "West");
    to.division(1, 2, 2, "Coast");  // West's division 1 is empty
    {
        // East is highlighted first, because the pick on the FROM disk left conference 1
        // remembered, and it has no division to offer.
        TargetRun r(to, {Enter, Enter});
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_NE(r.s.find(" This conference has no division to put the team in ").first, 0)
            << r.s.screen_dump();
    }
    {
        // After the message the overview is back; West, then Esc at its divisions.
        TargetRun r(to, {Enter, Enter, "x", Space, Enter, Esc});
        // The x closes the message box, Space moves on to West, Enter opens its divisions and Esc
        // leads back here, with West still highlighted.
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_EQ(r.s.text(15, 38, 4), "West") << r.s.screen_dump();
        EXPECT_TRUE(r.s.colours(15, 38, 4, 15, 6));
        EXPECT_NE(r.s.find("[ESC] to leagues").first, 0);
    }
    {
        // Its help says where Esc goes.
        TargetRun r(to, {Enter, Enter, "x", Space, Enter, F(1)});
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_NE(r.s.find("Target division keys").first, 0) << r.s.screen_dump();
        EXPECT_NE(r.s.find("Esc        Back to the conferences").first, 0) << r.s.screen_dump();
    }
    {
        // The second Esc goes one level further up, from the conferences to the leagues.
        TargetRun r(to, {Enter, Enter, "x", Space, Enter, Esc, Esc});
        ASSERT_EQ(r.run(), Outcome::script_ended);
        EXPECT_NE(r.s.find("[1-6,").first, 0) << "back at the leagues\n" << r.s.screen_dump();
        EXPECT_NE(r.s.find("Select TARGET league/conf/div").first, 0);
    }
    // In again to West (remembered) and its division 2; 1 is not taken.
    TargetRun r(to, {Enter, Enter, "x", Space, Enter, Esc, Esc, Enter, Enter, "1", "2"});
    ASSERT_EQ(r.run(), Outcome::returned) << r.s.screen_dump();
    // No key is left, so the 1 was read and passed over before 2 was taken.
    EXPECT_EQ(r.s.keys_left(), 0u);
    const std::vector<uint8_t> league = r.d.to.file("LEAGUE");
    EXPECT_EQ(league[division_at(1, 2, 2) + 1], 1);
    EXPECT_EQ(le16_at(league, place_at(1, 2, 2, 1)), 1);
}

// The disk prompt names the directory an empty path stands for: the start disk's.
TEST(MergePaths, TheDiskPromptNamesTheStartDiskForAnEmptyPath) {
    const std::string lead = "Make sure your TARGET/TO team disk is located in ";
    const std::string words = lead.substr(0, lead.size() - 1);  // as the row is trimmed
    const std::string long_dir = "/" + std::string(99, 'd');
    struct Case {
        std::string path, start, row11, row12;
    };
    // The text field is 69 columns wide and the lead takes 49. A directory of 6 characters fits
    // behind it; one of 35 does not and moves to row 12. One of 100 is cut to three dots and its
    // last 65 characters, 68 in all. A path of blanks counts as empty, but a path with leading
    // blanks is shown as typed.
    const Case cases[] = {
        {"", "/tmp/a", lead + "/tmp/a", ""},
        {"   ", "/tmp/a", lead + "/tmp/a", ""},
        {"", "/tmp/" + std::string(30, 'x'), words, "/tmp/" + std::string(30, 'x')},
        {"", long_dir, words, "..." + long_dir.substr(long_dir.size() - 65)},
        {"  ../disk2", "/tmp/a", lead + "  ../disk2", ""},
    };
    for (const Case& c : cases) {
        Session s;
        // Sets the state the path step would have left, so that the prompt can be tested alone. No
        // keys are queued, and the run ends at the prompt.
        merge_path_state.to_path = c.path;
        merge_path_state.start_directory = c.start;
        ASSERT_EQ(s.run([] { switch_to_disk(MergeDisk::to); }).outcome, Outcome::script_ended);
        auto trimmed = [&](int row) {
            std::string text = s.text(row, 6, 69);
            // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives
            // the empty string the cases expect.
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(trimmed(11), c.row11) << c.start;
        EXPECT_EQ(trimmed(12), c.row12) << c.start;
        EXPECT_TRUE(s.colours(11, 6, 69, 15, 9));
    }
}

// The disk the program starts on (the session's), a FROM disk in "other" and a TO disk in
// "target", each with one team, and the program holding the start disk.
struct ThreeDisks {
    DiskDir start, from, to;
    DiskBuilder start_builder, from_builder, to_builder;
    explicit ThreeDisks(const Session& s)
        : start{s.dir(), s.disk_number()},
          from{s.dir() + "/other", 1002},
          to{s.dir() + "/target", 1990} {
        make_disk(start, DiskPlan{.players = 2, .rosters = {{1, 2}}}, start_builder);
        make_disk(from, DiskPlan{.players = 3, .stat_records = 1, .rosters = {{1, 2, 3}}},
                  from_builder);
        make_disk(to, DiskPlan{.players = 2, .rosters = {{1}}}, to_builder);
    }
    // The numbers agree with start_disk, from_disk and to_disk in the last test below; the two
    // must be changed together.
    const DiskDir& named(int which) const { return which == 0 ? start : which == 1 ? from : to; }
};

std::string bottom_row(const DiskDir& d) {
    return "Team disk " + std::to_string(d.number) + " in " + d.dir;
}

// An empty TO path is the disk the merge started on, not the FROM disk it went to.
TEST(MergeDisks, AnEmptyToPathIsTheDiskTheMergeStartedOn) {
    {
        Session s;
        ThreeDisks d(s);
        // The second Enter leaves the TO path empty. The keys stop short of confirming the TO
        // disk, so its prompt stays on the screen.
        s.keys({"other", Enter, Enter, " ", Enter, Enter, Enter});
        ASSERT_EQ(s.run([] { merge_team(); }).outcome, Outcome::script_ended);
        EXPECT_EQ(s.text(11, 6, 49), "Make sure your TARGET/TO team disk is located in ")
            << s.screen_dump();
        EXPECT_EQ(s.text(12, 6, static_cast<int>(d.start.dir.size())), d.start.dir);
    }
    Session s;
    ThreeDisks d(s);
    // Taken once the disks are built, so that the merge begins with the start disk's lock held,
    // and the checks below can see which lock is held at the end.
    ASSERT_TRUE(hold_current_disk());
    const auto from_before = d.from.all();
    s.keys({"other", Enter, Enter, " ", Enter, Enter, Enter, " ", Enter, Enter, "1"});
    ASSERT_EQ(s.run([] { merge_team(); }).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(d.start.file("PLAYERS").size(), 5u * 80) << "the team came onto the start disk";
    EXPECT_EQ(d.from.all(), from_before);
    EXPECT_EQ(fs::current_path(), fs::path(d.start.dir));
    // The merge ends on the start disk here although it completed, because the empty TO path made
    // that the target. The FROM disk's lock must have been let go.
    EXPECT_EQ(lock_from_another_process(d.start.dir), DiskLock::Outcome::in_use);
    EXPECT_EQ(lock_from_another_process(d.from.dir), DiskLock::Outcome::taken);
}

// The FROM disk is only read: a reader holding it (an export, a check) keeps no merge
// out, since the merge shares the lock with readers.
TEST(MergeDisks, AFromDiskAReaderHoldsIsMergedFrom) {
    Session s;
    ThreeDisks d(s);
    ASSERT_TRUE(hold_current_disk());
    // Lives to the end of the test, so the shared lock is held during the whole merge.
    DiskLock reader;
    ASSERT_EQ(reader.take_shared(d.from.dir), DiskLock::Outcome::taken);
    s.keys({"other", Enter, "target", Enter, " ", Enter, Enter, Enter, " ", Enter, Enter, "1"});
    ASSERT_EQ(s.run([] { merge_team(); }).outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(d.to.file("PLAYERS").size(), 5u * 80) << s.screen_dump();
    EXPECT_EQ(fs::current_path(), fs::path(d.to.dir));
}

// Where a merge leaves the program: on the TO disk, holding its lock, after a completed
// merge; back on the disk it started on, holding that one's lock, after every early end.
// The menu's bottom row names the disk.
TEST(MergeDisks, EveryEarlyEndGoesBackToTheStartDiskAndItsLock) {
    // The values from 0 up are the arguments of ThreeDisks::named; none is no disk and must not be
    // passed to it.
    enum { none = -1, start_disk, from_disk, to_disk };
    struct Case {
        const char* what;
        std::function<void(ThreeDisks&)> damage;
        std::vector<Keystroke> keys;  // a box's key last when there is a message
        int held_elsewhere;           // the disk another program holds, or none
        const char* message;          // "" for none
    };
    // The keys after the two paths: the FROM disk's prompt, its team, the TO disk's prompt,
    // then the target's league, conference and division.
    auto after_paths = [](std::initializer_list<KeyItem> rest) {
        std::vector<Keystroke> keys = key_script({"other", Enter, "target", Enter});
        const std::vector<Keystroke> more = key_script(rest);
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const std::vector<Keystroke> whole =
        after_paths({" ", Enter, Enter, Enter, " ", Enter, Enter, "1"});
    // Adds the key that closes the message box to the keys of a whole merge, for refusals that
    // come only after the division is chosen.
    auto then = [&](const char* key) {
        std::vector<Keystroke> keys = whole;
        keys.push_back(char_key(static_cast<uint8_t>(*key)));
        return keys;
    };
    const std::vector<Case> cases = {
        {"Esc at the FROM path", nullptr, key_script({Esc}), none, ""},
        {"Esc at the TO path", nullptr, key_script({"other", Enter, Esc}), none, ""},
        {"Esc at the FROM disk", nullptr, after_paths({Esc}), none, ""},
        {"Esc at the team on the FROM disk", nullptr, after_paths({" ", Esc}), none, ""},
        {"Esc at the TO disk", nullptr, after_paths({" ", Enter, Enter, Enter, Esc}), none, ""},
        {"Esc at the target league", nullptr, after_paths({" ", Enter, Enter, Enter, " ", Esc}),
         none, ""},
        {"Esc from the target division up to the merge's end", nullptr,
         after_paths({" ", Enter, Enter, Enter, " ", Enter, Enter, Esc, Esc, Esc}), none, ""},
        {"a TO directory that cannot be entered", nullptr,
         key_script({"other", Enter, "nowhere", Enter, " ", Enter, Enter, Enter, " ", "x"}), none,
         " ERROR - changing directory "},
        {"a refusal: the FROM roster has a gap",
         [](ThreeDisks& d) {
             std::vector<uint8_t> t = d.from.file("TEAMS");
             t.at(426 + 2) = 0;
             d.from.write("TEAMS", t);
         },
         after_paths({" ", Enter, Enter, Enter, "x"}), none, " The team's roster has gaps"},
        {"a full division",
         [](ThreeDisks& d) {
             // With the team that is already there, these seven make the eight a division can
             // hold.
             for (int i = 0; i < 7; ++i) d.to_builder.team(1, 1, 1, "More", std::to_string(i));
             d.to.write("LEAGUE", d.to_builder.league_bytes);
             d.to.write("TSLOTS", d.to_builder.tslot_bytes);
         },
         then("x"), none, "Target Division is Full!"},
        {"a damaged file: the TO disk's RPKCOL",
         [](ThreeDisks& d) {
             std::vector<uint8_t> r = d.to.file("RPKCOL");
             r.push_back(0);
             d.to.write("RPKCOL", r);
         },
         then("x"), none, " RPKCOL file was already corrupt! "},
        {"no free tslot on the TO disk",
         [](ThreeDisks& d) { d.to.write("TSLOTS", std::vector<uint8_t>(150, 1)); }, then("x"), none,
         " no more team slots available "},
        {"a TO disk in use", nullptr, after_paths({" ", Enter, Enter, Enter, " ", "x"}), to_disk,
         " The TO disk is in use by another program: not merged "},
        // A FROM disk that another program is writing is not read at all.
        {"a FROM disk in use", nullptr, after_paths({" ", "x"}), from_disk,
         " The FROM disk is in use by another program: not merged "},
    };
    // The same start for each run: the program holds the disk it started on.
    auto start = [](const Case& c, ThreeDisks& d, std::unique_ptr<OtherProgram>& other) {
        // Damage comes first, while no lock is held by either program. The other program is handed
        // back through the reference, so that it keeps its lock until the caller has finished
        // checking.
        if (c.damage) c.damage(d);
        if (c.held_elsewhere != none) {
            other = std::make_unique<OtherProgram>(d.named(c.held_elsewhere).dir);
            ASSERT_EQ(other->outcome(), DiskLock::Outcome::taken);
        }
        ASSERT_TRUE(hold_current_disk());
    };
    auto check = [&](const Case& c, bool completed) {
        SCOPED_TRACE(c.what);
        if (*c.message) {
            // Stopped at the message box, which waits for the last key.
            Session s;
            ThreeDisks d(s);
            std::unique_ptr<OtherProgram> other;
            start(c, d, other);
            // Leaves out the last key, the one for the box, so the message is still on the screen
            // when the script ends.
            for (size_t k = 0; k + 1 < c.keys.size(); ++k) s.keys({c.keys[k]});
            ASSERT_EQ(s.run([] { merge_team(); }).outcome, Outcome::script_ended);
            EXPECT_NE(s.find(c.message).first, 0) << s.screen_dump();
        }
        Session s;
        ThreeDisks d(s);
        std::unique_ptr<OtherProgram> other;
        start(c, d, other);
        // Taken after start has applied the damage, so that only changes made by the merge count.
        const auto start_before = d.start.all(), from_before = d.from.all(), to_before = d.to.all();
        for (const Keystroke& k : c.keys) s.keys({k});
        ASSERT_EQ(s.run([] { merge_team(); }).outcome, Outcome::returned) << s.screen_dump();
        // Every key must have been used. A merge that ended earlier than the case intends would
        // leave some over.
        EXPECT_EQ(s.keys_left(), 0u);
        // With no keys left the menu is drawn and then waits, which ends the script with the
        // bottom row on the screen.
        ASSERT_EQ(s.run([] { main_menu(); }).outcome, Outcome::script_ended);

        const int on = completed ? to_disk : start_disk;
        const DiskDir& here = d.named(on);
        EXPECT_EQ(fs::current_path(), fs::path(here.dir));
        EXPECT_EQ(s.text(25, 1, 80),
                  bottom_row(here) + std::string(80 - bottom_row(here).size(), ' '));
        EXPECT_EQ(lock_from_another_process(here.dir), DiskLock::Outcome::in_use);
        for (int other_disk : {start_disk, from_disk, to_disk}) {
            // Passes over the disk the program is on and the one the other program still holds,
            // both of which are rightly in use. The remaining disks must be free, so no early end
            // may keep the lock of a disk it visited.
            if (other_disk == on || other_disk == c.held_elsewhere) continue;
            EXPECT_EQ(lock_from_another_process(d.named(other_disk).dir), DiskLock::Outcome::taken)
                << "disk " << other_disk << " is free";
        }
        EXPECT_EQ(d.start.all(), start_before);
        EXPECT_EQ(d.from.all(), from_before);
        if (completed) {
            // The two players the TO disk had and the three of the merged team.
            EXPECT_EQ(d.to.file("PLAYERS").size(), 5u * 80);
        } else {
            EXPECT_EQ(d.to.all(), to_before);
        }
    };
    // The completed merge shares the checks with the early ends; only the disk the program should
    // be on and the state of the TO disk differ.
    check({"a completed merge", nullptr, whole, none, ""}, true);
    for (const Case& c : cases) check(c, false);
}

}  // namespace
}  // namespace td::test
