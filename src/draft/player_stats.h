// The statistics page of the player card: up to six blocks of two lines from the eight
// ST_ files and the sacks value of the player record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/player_record.h"
#include "disk/stat_records.h"

namespace td {

constexpr int stat_block_kinds = stat_kinds + 1;  // kind 8: sacks, from the record
// Tenths as text: "0.0" for 0, otherwise "%c%2d.%d" of the sign ('-' or a blank) and the
// whole and tenth parts of the magnitude.
std::string format_tenths(int32_t tenths);
// count x 10 / divisor truncated, 0 when the divisor is 0: the averages of the blocks.
int32_t tenths_average(int32_t amount, int32_t divisor);
// completions x 1000 / (attempts + interceptions), 0 when that sum is 0.
int32_t passing_percentage(const StatRecord& pass);
// yards x 10 / (attempts + interceptions), 0 when that sum is 0.
int32_t passing_average(const StatRecord& pass);
// made x 1000 / attempted, 0 when attempted is not above 0.
int32_t field_goal_percentage(const StatRecord& kick);
int32_t total_points(const StatRecord& kick);
// The passing rate in single precision throughout; 0 for no attempts.
float passer_rating(const StatRecord& pass);

// Reads record stat_ref of the kind's file (k 0..7) into the record; false when the
// file does not hold that record whole. Kind 8 reads nothing and is always held.
bool read_stat_record(int kind, int stat_ref, StatRecord& record);
// The header and label texts of block k (0..8) as the page prints them.
const char* stat_block_header(int kind);
const char* stat_block_label(int kind);
// The values of block k exactly as the page prints them after the label; kind 8 takes
// the sacks value of the player record (its one-half sign is the PC character 171).
std::string stat_block_values(int kind, const StatRecord& record, int sacks_value);
// The column names of block k's header and its figures, one for each column, as the
// page prints them without the blanks that line them up ("3/12", "- 0.7").
std::vector<std::string> stat_block_columns(int kind);
std::vector<std::string> stat_block_figures(int kind, const StatRecord& record, int sacks_value);

// A block the page shows: its kind and the record read for it (empty for sacks).
struct StatBlock {
    int kind;
    StatRecord record;
};
// The blocks the statistics page shows for the player, in their order: the first six
// kinds that are present and whose record the file holds.
std::vector<StatBlock> card_stat_blocks(const PlayerRecord& player);

// Draws block k (0..8) of the card's player on rows 3 x line and 3 x line + 1; false,
// with nothing drawn, when the record is not held.
bool stat_block(int kind, int line);
// Page 2 on the current screen.
void stats_page();

}  // namespace td
