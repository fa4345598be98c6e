// The statistics page of the player card: up to six blocks of two lines from the eight
// ST_ files and the sacks value of the player record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "draft/player_record.h"
#include "platform/bytes.h"

namespace td {

constexpr int stat_block_kinds = stat_kinds + 1;  // kind 8: sacks, from the record
constexpr int stat_record_limit = 32;             // the longest ST_ record (ST_PK)

// One ST_ record: signed 16-bit little-endian words by byte offset.
class StatRecord {
public:
    std::array<uint8_t, stat_record_limit> bytes{};
    int word(int offset) const { return le16(&bytes[static_cast<size_t>(offset)]); }
};

// Field offsets of the records by kind.
namespace rush_field {  // ST_RUSH; ST_REC, ST_KRET and ST_INT share the layout
constexpr int count = 0, yards = 2, touchdowns = 4, longest = 6;
}
namespace pass_field {  // ST_PASS
constexpr int attempts = 0, completions = 2, interceptions = 4, yards = 6, touchdowns = 8,
              longest = 10, sacked = 12, sack_yards = 14;
}
namespace punt_return_field {  // ST_PRET
constexpr int returns = 0, fair_catches = 2, yards = 4, touchdowns = 6, longest = 8;
}
namespace punt_field {  // ST_PUNT
constexpr int punts = 0, yards = 2, inside_20 = 4, touchbacks = 6, blocked = 8, longest = 10;
}
namespace kick_field {  // ST_PK
constexpr int xp_attempted = 0, xp_made = 2, longest = 4;
constexpr int range_attempted(int range) {  // range 0..4: 1-19 .. 50+
    return 6 + 4 * range;
}
constexpr int range_made(int range) {
    return 8 + 4 * range;
}
constexpr int fg_attempted = 28, fg_made = 30;
}  // namespace kick_field
static_assert(kick_field::fg_made + 2 == stat_record_limit);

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
// Draws block k (0..8) of the card's player on rows 3 x line and 3 x line + 1; false,
// with nothing drawn, when the record is not held.
bool stat_block(int kind, int line);
// Page 2 on the current screen.
void stats_page();

}  // namespace td
