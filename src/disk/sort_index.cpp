/*
 * Turns a sort code into the name of its index file and loads that file into one shared buffer of
 * pindex values. Callers load an index first and then read it by position from 1 on; a new load
 * replaces the old one.
 */
#include "disk/sort_index.h"

#include "disk/disk_files.h"
#include "platform/bytes.h"

namespace td {

SortIndexState sort_index_state;
void reset_sort_index_state() {
    sort_index_state = SortIndexState{};
}

// Both tables are indexed by position code, so their rows must stay in the same order.
const std::array<const char*, 16> position_file_codes = {
    "", "EB", "TE", "HB", "FB", "QB", "OT", "OG", "CN", "DE", "DT", "LB", "ML", "CB", "FS", "SS",
};
const std::array<const char*, 16> position_group_names = {
    "",
    "Wide Receivers",
    "Tight Ends",
    "Halfbacks",
    "Fullbacks",
    "Quarterbacks",
    "Offensive Tackles",
    "Guards",
    "Centers",
    "Defensive Ends",
    "Defensive Tackles",
    "Outside Linebackers",
    "Middle Linebackers",
    "Cornerbacks",
    "Free Safeties",
    "Strong Safeties",
};

// The code in a row counts, not its row number: the sixteenth row carries 21.
const std::array<SortMenuEntry, 20> sort_menu = {{
    {1, "Wide Receivers"},
    {2, "Tight Ends"},
    {3, "Halfbacks"},
    {4, "Fullbacks"},
    {5, "Quarterbacks"},
    {6, "Offensive Tackles"},
    {7, "Guards"},
    {8, "Centers"},
    {9, "Defensive Ends"},
    {10, "Defensive Tackles"},
    {11, "Outside Linebackers"},
    {12, "Middle Linebackers"},
    {13, "Cornerbacks"},
    {14, "Free Safeties"},
    {15, "Strong Safeties"},
    {sort_kickers, "Place Kickers"},
    {sort_punters, "Punters"},
    {sort_punt_returners, "Punt Returners"},
    {sort_kickoff_returners, "Kickoff Returners"},
    {sort_alphabetical, "Alphabetical Order"},
}};

// Of the specialty codes 21 to 31, just the four listed here have a file name.
std::string sort_index_base(int sort_type) {
    if (is_position_sort(sort_type))
        return std::string("SRT_") + position_file_codes[static_cast<size_t>(sort_type)];
    switch (sort_type) {
        case sort_kickers:
            return "SRT_KO";
        case sort_punters:
            return "SRT_PA";
        case sort_punt_returners:
            return "SRT_TA";
        case sort_kickoff_returners:
            return "SRT_OA";
        case sort_alphabetical:
            return "SRT_ALP";
        default:
            return "";
    }
}

int index_entry(int position) {
    const SortIndexState& s = sort_index_state;
    // The lower bound also turns away negative positions before the cast to an unsigned index.
    // With index_last 0 no position passes.
    if (position < s.index_first || position > s.index_last) return 0;
    return s.entries[static_cast<size_t>(position)];
}

// The state's sort_type is not changed here.
void load_sort_index(int sort_type) {
    SortIndexState& s = sort_index_state;
    s.index_first = 1;
    DiskFile file = open_disk_file(sort_index_base(sort_type).c_str(), Access::read);
    const int64_t count = file.record_count(2);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
    const size_t got = file.read_at(0, bytes.data(), bytes.size());
    s.entries.assign(1 + got / 2, 0);
    // File word i goes to entry i + 1, low byte first: the bytes 2C 01 at the start of the file
    // make entry 1 equal 300. An odd byte at the end is dropped.
    for (size_t i = 0; i < got / 2; ++i) s.entries[i + 1] = le16u(&bytes[2 * i]);
    // Taken from the bytes read, not from the record count, so that index_entry stays inside the
    // vector after a short read.
    s.index_last = static_cast<int>(got / 2);
}

}  // namespace td
