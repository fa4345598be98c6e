/*
 * Builds the LEAGUE, TEAMS and TSLOTS files of a test disk in memory. The offset functions turn
 * 1-based numbers into byte positions, each level adding to the one above, and the builder's
 * methods write through them while keeping the counts and slot flags in step. Nothing reaches the
 * Session until write is called.
 */
#include "support/disk_builder.h"

#include <gtest/gtest.h>

namespace td::test {

// The sizes nest: a division is 22 + 8 * 12 = 118 bytes, a conference 28 + 4 * 118 = 500, a league
// 28 + 2 * 500 = 1028.
size_t league_at(int l) {
    return static_cast<size_t>(1028 * (l - 1));
}
size_t conference_at(int l, int c) {
    return league_at(l) + 28 + static_cast<size_t>(500 * (c - 1));
}
size_t division_at(int l, int c, int d) {
    return conference_at(l, c) + 28 + static_cast<size_t>(118 * (d - 1));
}
size_t place_at(int l, int c, int d, int p) {
    return division_at(l, c, d) + 22 + static_cast<size_t>(12 * (p - 1));
}

size_t team_record_at(int tslot) {
    return static_cast<size_t>(514 * (tslot - 1));
}

// An entry starts with an in-use byte, a count byte and the name's length; the text follows from
// byte 3.
std::string name_at(const std::vector<uint8_t>& b, size_t entry_offset) {
    return std::string(reinterpret_cast<const char*>(&b.at(entry_offset + 3)),
                       b.at(entry_offset + 2));
}

// 6168 is six leagues of 1028 bytes. The team records start empty and grow as teams are added.
DiskBuilder::DiskBuilder() : league_bytes(6168, 0), tslot_bytes(150, 0) {}

// Low byte first: 1990 is stored as C6h, 07h.
void DiskBuilder::set16(std::vector<uint8_t>& b, size_t offset, int v) {
    b.at(offset) = static_cast<uint8_t>(v & 0xFF);
    b.at(offset + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

namespace {
// Leaves byte 1 alone, since it holds the count of children.
void set_name(std::vector<uint8_t>& b, size_t entry, const std::string& name) {
    b.at(entry) = 1;
    b.at(entry + 2) = static_cast<uint8_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i) b.at(entry + 3 + i) = static_cast<uint8_t>(name[i]);
    b.at(entry + 3 + name.size()) = 0;
}
}  // namespace

DiskBuilder& DiskBuilder::league(int l, const std::string& name) {
    set_name(league_bytes, league_at(l), name);
    return *this;
}

DiskBuilder& DiskBuilder::conference(int l, int c, const std::string& name) {
    // Must come before set_name, which sets the flag tested here. Renaming an existing conference
    // then does not count it twice.
    if (!league_bytes.at(conference_at(l, c))) ++league_bytes.at(league_at(l) + 1);
    set_name(league_bytes, conference_at(l, c), name);
    return *this;
}

DiskBuilder& DiskBuilder::division(int l, int c, int d, const std::string& name) {
    if (!league_bytes.at(division_at(l, c, d))) ++league_bytes.at(conference_at(l, c) + 1);
    set_name(league_bytes, division_at(l, c, d), name);
    return *this;
}

int DiskBuilder::team(int l, int c, int d, const std::string& city, const std::string& nickname,
                      int won, int lost, int tied, int year, int tslot) {
    // 0 asks for the first free slot. With slots 1 and 2 taken the loop stops at index 2, and the
    // increment makes it slot 3.
    if (tslot == 0) {
        while (tslot < 150 && tslot_bytes[static_cast<size_t>(tslot)]) ++tslot;
        ++tslot;
    }
    EXPECT_LE(tslot, 150) << "no free tslot in the test disk";
    tslot_bytes.at(static_cast<size_t>(tslot - 1)) = 1;
    const size_t div = division_at(l, c, d);
    const int place = league_bytes.at(div + 1) + 1;
    EXPECT_LE(place, 8) << "division full in the test disk";
    league_bytes.at(div + 1) = static_cast<uint8_t>(place);
    const size_t p = place_at(l, c, d, place);
    set16(league_bytes, p, tslot);
    set16(league_bytes, p + 2, won);
    set16(league_bytes, p + 4, lost);
    set16(league_bytes, p + 6, tied);

    const size_t record = team_record_at(tslot);
    // Grows only when the record lies past the end; records of skipped slots are filled with
    // zeros.
    if (teams_bytes.size() < record + 514) teams_bytes.resize(record + 514, 0);
    teams_bytes[record] = static_cast<uint8_t>(city.size());
    for (size_t i = 0; i < city.size() && i < 14; ++i)
        teams_bytes[record + 1 + i] = static_cast<uint8_t>(city[i]);
    teams_bytes[record + 15] = static_cast<uint8_t>(nickname.size());
    for (size_t i = 0; i < nickname.size() && i < 14; ++i)
        teams_bytes[record + 16 + i] = static_cast<uint8_t>(nickname[i]);
    set16(teams_bytes, record + 30, year);
    teams_bytes[record + 32] = static_cast<uint8_t>(tslot);
    set16(teams_bytes, record + 38, year);
    return tslot;
}

// Marks the first n slots as taken without adding teams, so on a fresh disk the next automatic
// slot is n + 1.
DiskBuilder& DiskBuilder::use_tslots(int n) {
    for (int i = 0; i < n && i < 150; ++i) tslot_bytes[static_cast<size_t>(i)] = 1;
    return *this;
}

void DiskBuilder::write(const Session& session) const {
    session.write_file("LEAGUE", league_bytes);
    session.write_file("TEAMS", teams_bytes);
    session.write_file("TSLOTS", tslot_bytes);
}

}  // namespace td::test
