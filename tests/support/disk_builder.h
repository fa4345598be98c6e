// Builds the league, team and team-slot files of a test disk from raw offsets, so that
// tests never depend on the code they check to lay the bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/session.h"

namespace td::test {

class DiskBuilder {
public:
    DiskBuilder();
    // Creates league l (1..6), conference c (1..2) and division d (1..4), counting
    // conferences and divisions as the editor does.
    DiskBuilder& league(int l, const std::string& name);
    DiskBuilder& conference(int l, int c, const std::string& name);
    DiskBuilder& division(int l, int c, int d, const std::string& name);
    // Adds a team at the next place of the division, in the lowest free tslot (or the
    // given one); returns the tslot.
    int team(int l, int c, int d, const std::string& city, const std::string& nickname, int won = 0,
             int lost = 0, int tied = 0, int year = 1990, int tslot = 0);
    // Marks tslots 1..n in use without any team, to fill the disk.
    DiskBuilder& use_tslots(int n);
    // Writes LEAGUE, TEAMS and TSLOTS of the session's disk.
    void write(const Session& session) const;

    std::vector<uint8_t> league_bytes;  // 6,168 bytes
    std::vector<uint8_t> teams_bytes;   // 514 per record
    std::vector<uint8_t> tslot_bytes;   // 150

private:
    void set16(std::vector<uint8_t>& b, size_t offset, int v);
};

// Byte offsets for checking LEAGUE (all indexes 1-based as the user counts).
size_t league_at(int l);
size_t conference_at(int l, int c);
size_t division_at(int l, int c, int d);
size_t place_at(int l, int c, int d, int p);
// Byte offset in TEAMS of a tslot's record.
size_t team_record_at(int tslot);
// A name field as text by its length byte.
std::string name_at(const std::vector<uint8_t>& b, size_t entry_offset);

}  // namespace td::test
