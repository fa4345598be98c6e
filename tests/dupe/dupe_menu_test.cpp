/*
 * Runs the whole program from the title to its exit with one key script, then reads the disk files
 * back. Item 4 copies a league first, because item 5 then puts a team into the division that the
 * league copy made.
 */
#include <gtest/gtest.h>

#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

TEST(DupeMenu, ItemsFourAndFiveCopyALeagueAndATeam) {
    Session s;
    DiskBuilder b;
    b.league(1, "Home").conference(1, 1, "Conf").division(1, 1, 1, "Div");
    b.team(1, 1, 1, "Ames", "Arrows", 3, 2, 1);
    b.write(s);
    s.keys({" ",                              // title
            "4", Enter, Down, Enter,          // league 1 into league 2
            "5", Enter, Enter, Enter, Enter,  // the team of league 1
            "2", Enter, Enter, Enter,         // into the copied division
            "7"});
    const RunResult r = s.run_program();
    ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
    EXPECT_EQ(r.status, 0);
    const std::vector<uint8_t> league = s.file("LEAGUE");
    EXPECT_EQ(name_at(league, league_at(2)), "Home");
    EXPECT_EQ(le16_at(league, place_at(2, 1, 1, 1)), 2);
    EXPECT_EQ(le16_at(league, place_at(2, 1, 1, 2)), 3);
    EXPECT_EQ(le16_at(league, place_at(2, 1, 1, 2) + 2), 3);
    EXPECT_EQ(league.at(division_at(2, 1, 1) + 1), 2);
    // Tslot 1 is the source, 2 came with the league and 3 with the team, hence three records of
    // 514 bytes.
    EXPECT_EQ(s.file("TEAMS").size(), 3u * 514);
    EXPECT_EQ(s.file("TSLOTS")[2], 1);
}

}  // namespace
}  // namespace td::test
