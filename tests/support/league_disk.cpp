/*
 * Lays out a test disk with two teams in one division, and reads back or damages what TEAMS then
 * holds. The constructor patches rosters and unit slots into the builder's team bytes before
 * writing them, then writes the players and index files. The functions after it use the same
 * record offsets on the saved file, so both sides must change together.
 */
#include "support/league_disk.h"

#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/player_builder.h"

namespace td::test {

LeagueDisk::LeagueDisk(const Session& s, const std::vector<int>& boise_roster,
                       const std::vector<int>& houston_roster) {
    DiskBuilder b;
    b.league(1, "Alpha").conference(1, 1, "East").division(1, 1, 1, "North");
    boise = b.team(1, 1, 1, "Boise", "Bats", 7, 3, 1, 1991);
    houston = b.team(1, 1, 1, "Houston", "Rockets", 5, 5, 0, 1991);
    // The count goes into byte 33 and the pindexes, low byte first, from byte 426: pindex 300
    // becomes 0x2C, 0x01.
    const auto roster = [&](int tslot, const std::vector<int>& players) {
        const size_t record = team_record_at(tslot);
        b.teams_bytes[record + 33] = static_cast<uint8_t>(players.size());
        for (size_t k = 0; k < players.size(); ++k) {
            b.teams_bytes[record + 426 + 2 * k] = static_cast<uint8_t>(players[k] & 0xFF);
            b.teams_bytes[record + 427 + 2 * k] = static_cast<uint8_t>(players[k] >> 8);
        }
    };
    roster(boise, boise_roster);
    roster(houston, houston_roster);
    // The last argument is a roster place, not a pindex: place 3 of {2, 4, 5} is pindex 5.
    unit_place(b, boise, 1, 3);
    unit_place(b, boise, 2, 2);
    unit_place(b, houston, 1, 2);
    unit_place(b, houston, 2, 1);
    b.write(s);
    std::vector<TestPlayer> players = draft_pool();
    players[4].specialties = {{1, 0}};  // CLARK: KO
    players[3].specialties = {{4, 0}};  // BAKER: PA
    write_players(s, players);
    s.write_file("SRT_ALP", index_bytes(alphabetical_pindexes()));
    s.write_file("SRT_EB", index_bytes({1, 16, 13}));  // MILLER, QUINN, NELSON
    s.write_file("RPKCOL", {});
}

void LeagueDisk::unit_place(DiskBuilder& b, int tslot, int slot, int place) {
    b.teams_bytes[team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1)] =
        static_cast<uint8_t>(place);
}

// Reads all 44 places whatever the count byte says, so a gap hides nobody after it.
std::vector<int> saved_roster(const Session& s, int tslot) {
    const std::vector<uint8_t> teams = s.file("TEAMS");
    std::vector<int> players;
    for (size_t k = 1; k <= 44; ++k) {
        const int pindex = le16_at(teams, team_record_at(tslot) + 424 + 2 * k);
        if (pindex != 0) players.push_back(pindex);
    }
    return players;
}
int saved_unit_place(const Session& s, int tslot, int slot) {
    return s.file("TEAMS").at(team_record_at(tslot) + 44 + 26 * static_cast<size_t>(slot - 1));
}

// The cut leaves 100 bytes of the record, so its roster at 426 is gone and saved_roster throws for
// Houston.
std::vector<uint8_t> damage_houston_record(const Session& s, const LeagueDisk& disk, bool cut) {
    std::vector<uint8_t> teams = s.file("TEAMS");
    if (cut)
        teams.resize(team_record_at(disk.houston) + 100);
    else
        teams[team_record_at(disk.houston) + 32] = static_cast<uint8_t>(disk.boise);
    s.write_file("TEAMS", teams);
    return teams;
}

}  // namespace td::test
