// The player record of PLAYERS, the code tables that give its bytes their meaning, and
// the name order that rosters and sort indexes share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"

namespace td {

constexpr int player_record_size = 80;
constexpr int roster_places = 44;
constexpr int last_name_limit = 14;
constexpr int first_name_limit = 10;
constexpr int position_entries = 4;
constexpr int specialty_entries = 4;
constexpr int rpkcol_rows = 3;  // RUN, PASS, KICK
constexpr int stat_kinds = 8;   // the ST_ files; kind 8 is the sacks value in the record

// An 80-byte player record with named fields. Multi-byte fields are little-endian;
// "signed" fields are read as signed bytes or words.
class PlayerRecord {
public:
    static constexpr int last_name_offset = 0;    // length byte, then 14 characters
    static constexpr int first_name_offset = 15;  // length byte, then 10 characters
    static constexpr int position_count_offset = 26;
    static constexpr int injury_offset = 27;
    static constexpr int display_number_offset = 28;
    static constexpr int player_disk_offset = 30;
    static constexpr int position_entries_offset = 32;
    static constexpr int specialty_count_offset = 41;
    static constexpr int specialty_entries_offset = 42;
    static constexpr int v_rating_p_offset = 50;
    static constexpr int v_rating_r_offset = 51;
    static constexpr int receiving_grade_offset = 52;
    static constexpr int rpkcol_refs_offset = 56;
    static constexpr int stat_refs_offset = 62;
    static constexpr int sacks_value_offset = 78;
    static_assert(first_name_offset == 1 + last_name_limit);
    static_assert(position_count_offset == first_name_offset + 1 + first_name_limit);
    static_assert(position_entries_offset + 2 * position_entries + 1 == specialty_count_offset);
    static_assert(specialty_entries_offset + 2 * specialty_entries == v_rating_p_offset);
    static_assert(rpkcol_refs_offset + 2 * rpkcol_rows == stat_refs_offset);
    static_assert(stat_refs_offset + 2 * stat_kinds == sacks_value_offset);
    static_assert(sacks_value_offset + 2 == player_record_size);

    std::array<uint8_t, player_record_size> bytes{};

    // Names by their length bytes, never past their fields.
    std::string_view last_name() const;
    std::string_view first_name() const;
    // Stores the name NUL-padded in its field (cut to the field) with its length.
    void set_last_name(std::string_view text);
    void set_first_name(std::string_view text);
    uint8_t initial() const { return bytes[first_name_offset + 1]; }

    int position_count() const { return bytes[position_count_offset]; }
    void set_position_count(int v) { bytes[position_count_offset] = static_cast<uint8_t>(v); }
    int injury() const { return s8(&bytes[injury_offset]); }
    void set_injury(int v) { bytes[injury_offset] = static_cast<uint8_t>(v); }
    int display_number() const { return le16(&bytes[display_number_offset]); }
    void set_display_number(int v) { set_le16(&bytes[display_number_offset], v); }
    int player_disk() const { return le16(&bytes[player_disk_offset]); }
    void set_player_disk(int v) { set_le16(&bytes[player_disk_offset], v); }

    // Position entry i and specialty entry i are 1..4.
    int position_code(int i) const { return bytes[position_entries_offset + 2 * (i - 1)]; }
    int position_rating(int i) const { return s8(&bytes[position_entries_offset + 2 * i - 1]); }
    void set_position(int i, int code, int rating) {
        bytes[position_entries_offset + 2 * (i - 1)] = static_cast<uint8_t>(code);
        bytes[position_entries_offset + 2 * i - 1] = static_cast<uint8_t>(rating);
    }
    int specialty_count() const { return bytes[specialty_count_offset]; }
    void set_specialty_count(int v) { bytes[specialty_count_offset] = static_cast<uint8_t>(v); }
    int specialty_code(int i) const { return bytes[specialty_entries_offset + 2 * (i - 1)]; }
    int specialty_value(int i) const { return bytes[specialty_entries_offset + 2 * i - 1]; }
    void set_specialty(int i, int code, int value) {
        bytes[specialty_entries_offset + 2 * (i - 1)] = static_cast<uint8_t>(code);
        bytes[specialty_entries_offset + 2 * i - 1] = static_cast<uint8_t>(value);
    }

    int v_rating_p() const { return bytes[v_rating_p_offset]; }
    int v_rating_r() const { return bytes[v_rating_r_offset]; }
    void set_v_ratings(int p, int r) {
        bytes[v_rating_p_offset] = static_cast<uint8_t>(p);
        bytes[v_rating_r_offset] = static_cast<uint8_t>(r);
    }
    int receiving_grade() const { return bytes[receiving_grade_offset]; }
    void set_receiving_grade(int v) { bytes[receiving_grade_offset] = static_cast<uint8_t>(v); }

    // Row 0 RUN, 1 PASS, 2 KICK: 1-based record numbers in RPKCOL.
    int rpkcol_ref(int row) const { return le16(&bytes[rpkcol_refs_offset + 2 * row]); }
    void set_rpkcol_ref(int row, int n) { set_le16(&bytes[rpkcol_refs_offset + 2 * row], n); }
    // Kind 0..7 in the order of stat_file_bases; 0 = no record.
    int stat_ref(int kind) const { return le16(&bytes[stat_refs_offset + 2 * kind]); }
    void set_stat_ref(int kind, int n) { set_le16(&bytes[stat_refs_offset + 2 * kind], n); }
    // 1 + the number of half sacks; 0 = no sacks line.
    int sacks_value() const { return le16(&bytes[sacks_value_offset]); }
    void set_sacks_value(int v) { set_le16(&bytes[sacks_value_offset], v); }
};

// Code tables; index 0 is the empty entry. A code outside a table gives the empty text.
constexpr int position_code_count = 15;
constexpr int specialty_code_count = 11;
constexpr int grade_code_count = 12;
extern const std::array<const char*, position_code_count + 1> position_labels;
extern const std::array<const char*, specialty_code_count + 1> specialty_labels;
extern const std::array<const char*, grade_code_count> grade_labels;
const char* position_label(int code);
const char* specialty_label(int code);
const char* grade_label(int grade);  // three blanks for a grade outside the table

// Compares two name fields of at most n bytes as strings: unsigned bytes, the first
// difference decides, a NUL ends both, a prefix is the smaller. <0, 0 or >0.
int compare_name_field(const uint8_t* a, const uint8_t* b, int n);

// Player order by name: last-name fields, then the 14 bytes from the first name (which
// run on into the record when both first names fill their field). True when a comes
// strictly after b.
bool name_order_after(const PlayerRecord& a, const PlayerRecord& b);

// Rating files and statistics files of the player card.
constexpr int rpkcol_record_size = 36;
struct StatFileSpec {
    const char* base;
    int record_size;
};
extern const std::array<StatFileSpec, stat_kinds> stat_files;

}  // namespace td
