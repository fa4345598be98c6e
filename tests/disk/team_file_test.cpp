/*
 * Checks that load_team and save_team move whole 514-byte records between TEAMS and the one
 * current team record. The record of tslot n starts at (n - 1) * 514. Loading takes the tslot as
 * an argument, while saving uses the one stored in the record, so that byte decides where the data
 * lands.
 */
#include "disk/team_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/session.h"

namespace td::test {
namespace {

std::vector<uint8_t> record_bytes(uint8_t fill, int tslot) {
    std::vector<uint8_t> r(514, fill);
    r[32] = static_cast<uint8_t>(tslot);
    return r;
}

TEST(TeamFile, Tslot150IsAtItsOffsetAndReadsBackUnsigned) {
    Session s;
    std::vector<uint8_t> teams(150 * 514, 0);
    const std::vector<uint8_t> last = record_bytes(0x3C, 150);
    // 149 * 514 = 76586. Tslot 150 does not fit a signed byte and would come back negative if read
    // as one.
    std::copy(last.begin(), last.end(), teams.begin() + 76586);
    s.write_file("TEAMS", teams);

    load_team(150);
    EXPECT_EQ(current_team().tslot(), 150);
    EXPECT_EQ(std::vector<uint8_t>(current_team().bytes.begin(), current_team().bytes.end()), last);

    current_team().set_roster_player(44, 1449);
    save_team();
    const std::vector<uint8_t> after = s.file("TEAMS");
    ASSERT_EQ(after.size(), 150u * 514);
    // Place 44 is the last word of the record: 426 + 2 * 43 = 512.
    EXPECT_EQ(le16_at(after, 76586 + 512), 1449);
    EXPECT_EQ(after[76585], 0);  // the record before is untouched
}

// The file holds one record and tslot 3 is saved, so it must grow to three records while the first
// stays as it was.
TEST(TeamFile, SaveWritesAtTheRecordsOwnTslotAndExtendsTheFile) {
    Session s;
    s.write_file("TEAMS", record_bytes(1, 1));
    current_team().bytes.fill(9);
    current_team().set_tslot(3);
    save_team();
    const std::vector<uint8_t> teams = s.file("TEAMS");
    ASSERT_EQ(teams.size(), 3u * 514);
    EXPECT_EQ(teams[0], 1);
    EXPECT_EQ(teams[2 * 514], 9);
    EXPECT_EQ(teams[2 * 514 + 32], 3);
}

TEST(TeamFile, RecordsTheFileDoesNotHoldLeaveTheCurrentTeam) {
    Session s;
    std::vector<uint8_t> teams = record_bytes(5, 1);
    teams.resize(514 + 300, 6);  // record 2 only in part
    s.write_file("TEAMS", teams);
    load_team(1);
    ASSERT_EQ(current_team().bytes[0], 5);
    // Record 2 has only 300 of its 514 bytes, 3 and 150 lie past the end, and the rest are no
    // tslots.
    for (int tslot : {2, 3, 150, 0, -4, 151}) {
        load_team(tslot);
        EXPECT_EQ(current_team().bytes[0], 5) << tslot;
        EXPECT_EQ(current_team().tslot(), 1) << tslot;
    }
}

TEST(TeamFile, SavingARecordWithoutTslotIsRefused) {
    Session s;
    s.write_file("TEAMS", record_bytes(1, 1));
    current_team().bytes.fill(0);
    const RunResult r = s.run([] { save_team(); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_NE(s.find("save_team: team record has no tslot (0)").first, 0) << s.screen_dump();
    EXPECT_EQ(s.file("TEAMS"), record_bytes(1, 1));
}

}  // namespace
}  // namespace td::test
