/*
 * Turns the codes of a player record into label text, and reads, writes and orders its names. A
 * name field is a length byte followed by its text: reading goes by the length byte, while
 * comparing ignores it and stops at a zero byte, so the writer has to keep both in step.
 */
#include "disk/player_record.h"

#include <algorithm>
#include <cstring>

namespace td {

// The index is the code, so 6 gives " T"; inserting a label shifts the meaning of the codes after
// it.
const std::array<const char*, position_code_count + 1> position_labels = {
    "", "WR", "TE", "HB", "FB", "QB", " T", " G", " C", "DE", "DT", "LB", "ML", "CB", "FS", "SS",
};
const std::array<const char*, specialty_code_count + 1> specialty_labels = {
    "", "KO", "KA", "KB", "PA", "PB", "TA", "TB", "TC", "OA", "OB", "OC",
};
const std::array<const char*, grade_code_count> grade_labels = {
    "   ", "A  ", "B  ", "C  ", "D  ", "AB ", "BC ", "BA ", "CB ", "A* ", "A*A", "AA*",
};

const std::array<StatFileSpec, stat_kinds> stat_files = {{
    {"ST_RUSH", 10},
    {"ST_REC", 10},
    {"ST_PASS", 18},
    {"ST_PRET", 12},
    {"ST_KRET", 10},
    {"ST_INT", 10},
    {"ST_PUNT", 14},
    {"ST_PK", 32},
}};

const char* position_label(int code) {
    return code >= 0 && code <= position_code_count ? position_labels[static_cast<size_t>(code)]
                                                    : "";
}
const char* specialty_label(int code) {
    return code >= 0 && code <= specialty_code_count ? specialty_labels[static_cast<size_t>(code)]
                                                     : "";
}
// An unknown grade gives the three blanks of grade 0, so the text keeps its width.
const char* grade_label(int grade) {
    return grade >= 0 && grade < grade_code_count ? grade_labels[static_cast<size_t>(grade)]
                                                  : grade_labels[0];
}

namespace {
// The result points into the record, so it must not outlive it.
std::string_view field(const uint8_t* length_byte, int limit) {
    const size_t n = std::min<size_t>(length_byte[0], static_cast<size_t>(limit));
    return {reinterpret_cast<const char*>(length_byte + 1), n};
}
void set_field(uint8_t* length_byte, int limit, std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(limit));
    // Clearing first matters to the comparison: "LEE" written over "LEWIS" would otherwise compare
    // as "LEEIS". The text must not be a view of this same field, which is wiped before the copy.
    std::memset(length_byte + 1, 0, static_cast<size_t>(limit));
    std::memcpy(length_byte + 1, text.data(), n);
    length_byte[0] = static_cast<uint8_t>(n);
}
}  // namespace

std::string_view PlayerRecord::last_name() const {
    return field(&bytes[last_name_offset], last_name_limit);
}
std::string_view PlayerRecord::first_name() const {
    return field(&bytes[first_name_offset], first_name_limit);
}
void PlayerRecord::set_last_name(std::string_view text) {
    set_field(&bytes[last_name_offset], last_name_limit, text);
}
void PlayerRecord::set_first_name(std::string_view text) {
    set_field(&bytes[first_name_offset], first_name_limit, text);
}

int compare_name_field(const uint8_t* a, const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i) {
        // The zero that ends a shorter name is the smaller byte, so "LEE" comes before "LEES".
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

bool name_order_after(const PlayerRecord& a, const PlayerRecord& b) {
    constexpr int last = PlayerRecord::last_name_offset + 1;
    constexpr int first = PlayerRecord::first_name_offset + 1;
    const int c = compare_name_field(&a.bytes[last], &b.bytes[last], last_name_limit);
    // First names count only when the last names are equal; two equal names give false either way
    // round.
    if (c != 0) return c > 0;
    return compare_name_field(&a.bytes[first], &b.bytes[first], 14) > 0;
}

}  // namespace td
