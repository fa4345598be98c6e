/*
 * Runs duplicate_team() against small disks built in a Session and checks the screen, the files
 * and the state left behind. A test writes the disk, reads the three files it compares, queues
 * keystrokes and then starts the function. A run ends as returned, or as script_ended when the
 * keys ran out while the function still wanted one, which lets a test stop on a message or list
 * and look at it. Comparing the files before and after shows that a refusal or an Esc changes none
 * of them.
 */
#include "dupe/duplicate_team.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "support/disk_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// League 1: three teams in division 1 of conference 1, the second 7-3-1 with a roster.
// League 2: two teams in division 2 of conference 1, and a full division 3.
DiskBuilder two_leagues() {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    b.team(1, 1, 1, "Akron", "Ants", 2, 9, 0);
    const int source = b.team(1, 1, 1, "Boise", "Bats", 7, 3, 1);
    b.team(1, 1, 1, "Camden", "Cats", 1, 1, 1);
    // Records are 514 bytes long and tslots count from 1, so the source, tslot 2, starts at byte
    // 514. Byte 33 counts two players and the words at 426 and 428 name them, 17 and 18, which
    // gives the copy a roster to carry over.
    const size_t record = static_cast<size_t>(514 * (source - 1));
    b.teams_bytes[record + 33] = 2;
    b.teams_bytes[record + 426] = 17;
    b.teams_bytes[record + 428] = 18;
    b.teams_bytes[record + 60] = 2;
    b.league(2, "Beta")
        .conference(2, 1, "West")
        .division(2, 1, 1, "Lakes")
        .division(2, 1, 2, "Hills");
    b.division(2, 1, 3, "Crowded");
    b.team(2, 1, 2, "Dover", "Dogs");
    b.team(2, 1, 2, "Erie", "Eels");
    // Eight teams fill a division. They also bring the tslots in use to 13: three in league 1, two
    // in division 2 and these eight.
    for (int i = 0; i < 8; ++i) b.team(2, 1, 3, "Full", std::to_string(i));
    b.league_bytes[place_at(2, 1, 2, 3) + 8] = 0x5A;  // the reserved bytes of the target place
    return b;
}

// The source: the second team of league 1; then league 2, its conference 1, and a division.
std::vector<Keystroke> to_division(int division) {
    // The first three Enters take the highlighted league, conference and division, and Down moves
    // to the second team. The target league and division are then picked by their digits.
    std::vector<Keystroke> keys = {Enter, Enter, Enter, Down, Enter, char_key('2'), Enter, Enter};
    keys.push_back(char_key(static_cast<uint8_t>('0' + division)));
    keys.push_back(Enter);
    return keys;
}

struct Files {
    std::vector<uint8_t> league, teams, tslots;
    bool operator==(const Files&) const = default;
};
Files files(const Session& s) {
    return {s.file("LEAGUE"), s.file("TEAMS"), s.file("TSLOTS")};
}

void push(Session& s, const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) s.keys({k});
}

TEST(DuplicateTeam, TheCopyTakesTheFirstEmptyPlaceWithItsGames) {
    Session s;
    two_leagues().write(s);
    const Files before = files(s);
    push(s, to_division(2));
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::returned) << s.screen_dump();
    const Files after = files(s);

    const int copy = 14;  // 13 tslots were in use
    // Division 2 already holds two teams, so its first empty place is the third.
    const size_t place = place_at(2, 1, 2, 3);
    EXPECT_EQ(le16_at(after.league, place), copy);
    EXPECT_EQ(le16_at(after.league, place + 2), 7);
    EXPECT_EQ(le16_at(after.league, place + 4), 3);
    EXPECT_EQ(le16_at(after.league, place + 6), 1);
    EXPECT_EQ(after.league.at(place + 8), 0x5A);
    EXPECT_EQ(after.league.at(division_at(2, 1, 2) + 1), 3);
    // The expected league file is the old one with the eight bytes checked above and the
    // division's team count patched in, so a stray write anywhere else fails the comparison.
    std::vector<uint8_t> league = before.league;
    for (size_t i = 0; i < 8; ++i) league[place + i] = after.league[place + i];
    league[division_at(2, 1, 2) + 1] = 3;
    EXPECT_EQ(after.league, league) << "nothing else changes";

    std::vector<uint8_t> tslots = before.tslots;
    tslots[copy - 1] = 1;
    EXPECT_EQ(after.tslots, tslots);
    ASSERT_EQ(after.teams.size(), static_cast<size_t>(514 * copy));
    std::vector<uint8_t> record(before.teams.begin() + 514, before.teams.begin() + 2 * 514);
    // The copy's record differs from the source's in this one byte, which holds the record's own
    // tslot: 14 instead of 2.
    record[32] = copy;
    EXPECT_EQ(std::vector<uint8_t>(after.teams.begin() + 514 * (copy - 1), after.teams.end()),
              record);

    // The current place is the source's, 2, not the copy's, 3.
    EXPECT_EQ(league_state.current_place, 2);
    EXPECT_FALSE(team_slot_state.cache_loaded);
}

// A division of seven takes the copy on its eighth place, its last.
TEST(DuplicateTeam, TheCopyTakesTheEighthPlace) {
    Session s;
    DiskBuilder b = two_leagues();
    for (int i = 0; i < 5; ++i) b.team(2, 1, 2, "More", std::to_string(i));
    b.write(s);
    push(s, to_division(2));
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::returned) << s.screen_dump();
    const Files after = files(s);
    EXPECT_EQ(le16_at(after.league, place_at(2, 1, 2, 8)), 19);  // 18 tslots were in use
    EXPECT_EQ(after.league.at(division_at(2, 1, 2) + 1), 8);
    EXPECT_EQ(after.tslots.at(18), 1);
}

TEST(DuplicateTeam, AFullTargetDivisionIsRefused) {
    Session s;
    two_leagues().write(s);
    const Files before = files(s);
    push(s, to_division(3));
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::script_ended);
    EXPECT_NE(s.find("Target Division is Full!  Delete a Team First").first, 0) << s.screen_dump();
    // The first run stopped on the message, so the script is queued again with an Esc to dismiss
    // it. That one key is enough for the function to return.
    push(s, to_division(3));
    s.keys({Esc});
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::returned);
    EXPECT_EQ(files(s), before);
    EXPECT_FALSE(team_slot_state.cache_loaded);
}

TEST(DuplicateTeam, NoFreeTslotIsToldBeforeAnyList) {
    Session s;
    DiskBuilder b = two_leagues();
    b.use_tslots(150);
    b.write(s);
    const Files before = files(s);
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::script_ended);
    EXPECT_NE(s.find("No more tslots available. Delete a team first").first, 0) << s.screen_dump();
    // find() gives row 0 for text that is not on the screen, so this proves that no selection list
    // was drawn.
    EXPECT_EQ(s.find("Select").first, 0);
    s.keys({" "});
    ASSERT_EQ(s.run([] { duplicate_team(); }).outcome, Outcome::returned);
    EXPECT_EQ(files(s), before);
}

TEST(DuplicateTeam, EscGoesBackAListAndLeavingTakesNoTslot) {
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        const char* title;  // the list shown when the script ends; none when the function returned
    };
    // Esc in a later list returns to the one before it, while Esc in the first source list or the
    // first target list leaves the function. The last case has no Esc: it shows that nothing is
    // written even when just the target division is still to be chosen.
    const Case cases[] = {
        {"Esc in the first list", {Esc}, nullptr},
        {"Esc in the team list", {Enter, Enter, Enter, Esc}, "Select Division To Take Team From"},
        {"Esc in the conference list", {Enter, Esc}, "Select League To Take Team From"},
        {"Esc in the first target list", {Enter, Enter, Enter, Down, Enter, Esc}, nullptr},
        {"Esc in the target conference list",
         {Enter, Enter, Enter, Down, Enter, char_key('2'), Enter, Esc},
         "Select An Existing League"},
        {"stopped in the target division list",
         {Enter, Enter, Enter, Down, Enter, char_key('2'), Enter, Enter},
         "Select An Existing Division"},
    };
    for (const Case& c : cases) {
        Session s;
        two_leagues().write(s);
        const Files before = files(s);
        push(s, c.keys);
        const RunResult r = s.run([] { duplicate_team(); });
        if (c.title) {
            ASSERT_EQ(r.outcome, Outcome::script_ended) << c.what;
            const int length = static_cast<int>(std::string(c.title).size());
            // The title is centred on column 40 of row 8: the 25 characters of "Select An Existing
            // League" start at column 40 - 12 = 28.
            EXPECT_EQ(s.text(8, 40 - length / 2, length), c.title) << c.what;
        } else {
            ASSERT_EQ(r.outcome, Outcome::returned) << c.what;
            EXPECT_FALSE(team_slot_state.cache_loaded) << c.what;
        }
        EXPECT_EQ(files(s), before) << c.what;
    }
}

}  // namespace
}  // namespace td::test
