// The league table: six leagues of two conferences of four divisions of eight team
// places, the LEAGUE file read and written whole, and the shared selection indexes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

namespace td {

constexpr int league_count = 6;
constexpr int conferences_per_league = 2;
constexpr int divisions_per_conference = 4;
constexpr int places_per_division = 8;

constexpr int team_place_size = 12;
constexpr int division_entry_size = 118;
constexpr int conference_entry_size = 500;
constexpr int league_entry_size = 1028;
constexpr int league_file_size = 6168;

constexpr int league_name_limit = 24;
constexpr int conference_name_limit = 24;
constexpr int division_name_limit = 18;

static_assert(22 + places_per_division * team_place_size == division_entry_size);
static_assert(28 + divisions_per_conference * division_entry_size == conference_entry_size);
static_assert(28 + conferences_per_league * conference_entry_size == league_entry_size);
static_assert(league_count * league_entry_size == league_file_size);

// Byte offset in LEAGUE of a team place (all indexes 0-based).
constexpr int team_place_offset(int l, int c, int d, int p) {
    return 1028 * l + 500 * c + 118 * d + 12 * p + 78;
}
constexpr int division_offset(int l, int c, int d) {
    return 1028 * l + 500 * c + 118 * d + 56;
}
constexpr int conference_offset(int l, int c) {
    return 1028 * l + 500 * c + 28;
}
static_assert(team_place_offset(5, 1, 3, 7) + team_place_size == league_file_size);

// Views over entries of a byte image (the league table or a copy of part of it).
class TeamPlace {
public:
    explicit TeamPlace(uint8_t* bytes) : b_(bytes) {}
    int tslot() const { return le16(b_); }
    int won() const { return le16(b_ + 2); }
    int lost() const { return le16(b_ + 4); }
    int tied() const { return le16(b_ + 6); }
    void set_tslot(int v) { set_le16(b_, v); }
    void set_won(int v) { set_le16(b_ + 2, v); }
    void set_lost(int v) { set_le16(b_ + 4, v); }
    void set_tied(int v) { set_le16(b_ + 6, v); }
    void clear();
    uint8_t* bytes() const { return b_; }

private:
    uint8_t* b_;
};

// The common head of league, conference and division entries: exists, count, name.
class NamedEntry {
public:
    NamedEntry(uint8_t* bytes, int size, int name_limit)
        : b_(bytes), size_(size), limit_(name_limit) {}
    bool exists() const { return b_[0] != 0; }
    void set_exists(bool v) { b_[0] = v ? 1 : 0; }
    // conference_count, division_count or team_count
    int count() const { return b_[1]; }
    void set_count(int v) { b_[1] = static_cast<uint8_t>(v); }
    int name_length() const { return b_[2]; }
    // The name by its length byte, never past the field.
    std::string_view name() const;
    // Stores the text with its terminator (cut to the limit) and sets the length.
    void set_name(std::string_view text);
    void clear();
    uint8_t* bytes() const { return b_; }
    int size() const { return size_; }

private:
    uint8_t* b_;
    int size_;
    int limit_;
};

class Division : public NamedEntry {
public:
    explicit Division(uint8_t* bytes)
        : NamedEntry(bytes, division_entry_size, division_name_limit) {}
    int team_count() const { return count(); }
    void set_team_count(int v) { set_count(v); }
    TeamPlace place(int p) const { return TeamPlace(bytes() + 22 + team_place_size * p); }
};

class Conference : public NamedEntry {
public:
    explicit Conference(uint8_t* bytes)
        : NamedEntry(bytes, conference_entry_size, conference_name_limit) {}
    int division_count() const { return count(); }
    void set_division_count(int v) { set_count(v); }
    Division division(int d) const { return Division(bytes() + 28 + division_entry_size * d); }
};

class League : public NamedEntry {
public:
    explicit League(uint8_t* bytes) : NamedEntry(bytes, league_entry_size, league_name_limit) {}
    int conference_count() const { return count(); }
    void set_conference_count(int v) { set_count(v); }
    Conference conference(int c) const {
        return Conference(bytes() + 28 + conference_entry_size * c);
    }
};

struct LeagueState {
    std::array<uint8_t, league_file_size> league_table{};
    int current_league = 0;      // 0..5
    int current_conference = 0;  // 0..1
    int current_division = 0;    // 0..3
    int current_place = 0;       // 0..7
};

extern LeagueState league_state;
void reset_league_state();

// Views into the in-memory league table.
League league_entry(int l);
Conference conference_entry(int l, int c);
Division division_entry(int l, int c, int d);
// The entries the selection indexes point at.
League current_league_entry();
Conference current_conference_entry();
Division current_division_entry();

void load_league_table();
void save_league_table();

// A team place of the in-memory league table with where it stands.
struct PlaceOfTeam {
    int league, conference, division, place;
    TeamPlace standing;
};
// The places of the leagues, conferences and divisions that exist, in the order the team
// picker shows them, each division's up to its team count (a damaged count is cut to the
// eight places there are).
std::vector<PlaceOfTeam> existing_places();
// The tslots those places name, each once, in the same order; tslots out of range left out.
std::vector<int> placed_tslots();

// 0 for an empty place or no games, else the winning percentage in thousandths (a tie
// half a win) plus the wins.
int32_t standing_key(int won, int lost, int tied);
// Orders the division's places by standing, highest first (equal keys keep their
// order), then saves the in-memory league table.
void sort_division(Division division);
// The same order, in memory only: for a change that writes LEAGUE once with its other
// files, or only shows what it would be.
void order_division(Division division);

}  // namespace td
