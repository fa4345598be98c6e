// The program's tables of codes and names against tables of their own: a slip of one
// entry, or two neighbours swapped, shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/player_record.h"
#include "disk/sort_index.h"

namespace td {
namespace {

// Fixed-width fields of a reference text, the first for code 1.
std::vector<std::string> fields(const std::string& text, size_t width) {
    // Blanks are kept, since they are part of the labels compared. The text's length should be a
    // multiple of the width, or the last field comes out short; the callers assert the number of
    // fields, not their widths.
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size(); at += width) out.push_back(text.substr(at, width));
    return out;
}

TEST(CodeTables, LabelsOfPositionsSpecialtiesAndGrades) {
    // Code 5 is the fifth pair, QB. The one-letter labels T, G and C have a blank in front to fill
    // their two places.
    const std::vector<std::string> positions = fields("WRTEHBFBQB T G CDEDTLBMLCBFSSS", 2);
    // Asserted before the loop, which would otherwise index past the end of the reference fields.
    ASSERT_EQ(positions.size(), static_cast<size_t>(position_code_count));
    EXPECT_EQ(std::string(position_label(0)), "");
    for (int c = 1; c <= position_code_count; ++c)
        EXPECT_EQ(position_label(c), positions[static_cast<size_t>(c - 1)]) << c;

    const std::vector<std::string> specialties = fields("KOKAKBPAPBTATBTCOAOBOC", 2);
    ASSERT_EQ(specialties.size(), static_cast<size_t>(specialty_code_count));
    EXPECT_EQ(std::string(specialty_label(0)), "");
    for (int c = 1; c <= specialty_code_count; ++c)
        EXPECT_EQ(specialty_label(c), specialties[static_cast<size_t>(c - 1)]) << c;

    // Grades count from 0, unlike the two tables above, so there is no shift by one; grade 0 is
    // three blanks.
    const std::vector<std::string> grades = fields("   A  B  C  D  AB BC BA CB A* A*AAA*", 3);
    ASSERT_EQ(grades.size(), static_cast<size_t>(grade_code_count));
    for (int g = 0; g < grade_code_count; ++g)
        EXPECT_EQ(grade_label(g), grades[static_cast<size_t>(g)]) << g;
}

TEST(CodeTables, SortIndexFilesAndTheirNames) {
    // The file endings are not the position labels throughout: codes 1, 6, 7 and 8 have EB, OT, OG
    // and CN where the labels are WR, T, G and C.
    const std::vector<std::string> files = fields("EBTEHBFBQBOTOGCNDEDTLBMLCBFSSS", 2);
    const char* names[] = {"Wide Receivers",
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
                           "Strong Safeties"};
    for (int c = 1; c <= position_code_count; ++c) {
        // position_group_names is indexed by the code itself, while the menu and the tables here
        // start at 0: code 5 is names[4] and sort_menu[4].
        const size_t i = static_cast<size_t>(c - 1);
        EXPECT_EQ(sort_index_base(c), "SRT_" + files[i]) << c;
        EXPECT_EQ(std::string(position_group_names[static_cast<size_t>(c)]), names[i]) << c;
        EXPECT_EQ(sort_menu[i].sort_type, c);
        EXPECT_EQ(std::string(sort_menu[i].text), names[i]);
    }
    // These follow the fifteen positions in menu order, at entries 15 to 19. The first four files
    // end in the label of the first specialty code of their group, such as PA for the punters.
    const struct {
        int sort_type;
        const char* base;
        const char* name;
    } others[] = {
        {sort_kickers, "SRT_KO", "Place Kickers"},
        {sort_punters, "SRT_PA", "Punters"},
        {sort_punt_returners, "SRT_TA", "Punt Returners"},
        {sort_kickoff_returners, "SRT_OA", "Kickoff Returners"},
        {sort_alphabetical, "SRT_ALP", "Alphabetical Order"},
    };
    for (size_t k = 0; k < std::size(others); ++k) {
        EXPECT_EQ(sort_index_base(others[k].sort_type), others[k].base);
        EXPECT_EQ(sort_menu[15 + k].sort_type, others[k].sort_type);
        EXPECT_EQ(std::string(sort_menu[15 + k].text), others[k].name);
    }
}

TEST(CodeTables, StatisticsFilesAndTheirRecordSizes) {
    // The order matters as much as the sizes, because a player's statistics references are matched
    // to these files by index: 2 is passing and 7 is place kicking.
    const struct {
        const char* base;
        int size;
    } files[] = {{"ST_RUSH", 10}, {"ST_REC", 10}, {"ST_PASS", 18}, {"ST_PRET", 12},
                 {"ST_KRET", 10}, {"ST_INT", 10}, {"ST_PUNT", 14}, {"ST_PK", 32}};
    // A kind added to or dropped from either table stops the test here, before the loop reads past
    // the shorter one.
    ASSERT_EQ(std::size(files), stat_files.size());
    for (size_t k = 0; k < stat_files.size(); ++k) {
        EXPECT_EQ(std::string(stat_files[k].base), files[k].base);
        EXPECT_EQ(stat_files[k].record_size, files[k].size) << files[k].base;
    }
}

}  // namespace
}  // namespace td
