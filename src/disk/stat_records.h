// Records of the eight ST_ files: signed 16-bit little-endian words at fixed offsets, one
// record per player and kind, which a player record points at by its stat_ref.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "disk/player_record.h"
#include "platform/bytes.h"

namespace td {

// Kinds in the order of stat_files and of the player record's stat_refs.
enum StatKind {
    stat_rush,
    stat_rec,
    stat_pass,
    stat_pret,
    stat_kret,
    stat_int,
    stat_punt,
    stat_pk
};

// Word offsets of each kind's fields; the words not named here are not shown and stay 0.
namespace rush_fields {  // ST_RUSH, also ST_REC (receptions for attempts)
constexpr int attempts = 0, yards = 2, touchdowns = 4, longest = 6;
}
namespace pass_fields {
constexpr int attempts = 0, completions = 2, interceptions = 4, yards = 6, touchdowns = 8,
              longest = 10, sacked = 12, sack_yards = 14;
}
namespace punt_return_fields {
constexpr int returns = 0, fair_catches = 2, yards = 4, touchdowns = 6, longest = 8;
}
namespace return_fields {  // ST_KRET and ST_INT
constexpr int count = 0, yards = 2, touchdowns = 4, longest = 6;
}
namespace punt_fields {
constexpr int punts = 0, yards = 2, inside_20 = 4, touchbacks = 6, blocked = 8, longest = 10;
}
namespace kick_fields {
constexpr int extra_attempted = 0, extra_made = 2, longest = 4;
// Range r (0 for 1-19 yards .. 4 for 50 and more): attempted, then made.
constexpr int range_attempted(int r) {
    return 6 + 4 * r;
}
constexpr int range_made(int r) {
    return 8 + 4 * r;
}
constexpr int field_goals_attempted = 28, field_goals_made = 30;
constexpr int ranges = 5;
}  // namespace kick_fields

// One ST_ record: signed 16-bit words by byte offset, room for the longest kind (ST_PK).
class StatRecord {
public:
    static constexpr int largest_size = 32;

    StatRecord() = default;
    explicit StatRecord(int kind) : kind_(kind) {}

    std::array<uint8_t, largest_size> bytes{};

    int kind() const { return kind_; }
    // The record's length in its file.
    size_t size() const {
        return static_cast<size_t>(stat_files[static_cast<size_t>(kind_)].record_size);
    }
    int word(int offset) const { return le16(&bytes[static_cast<size_t>(offset)]); }
    void set_word(int offset, int value) { set_le16(&bytes[static_cast<size_t>(offset)], value); }

private:
    int kind_ = 0;
};
static_assert(kick_fields::field_goals_made + 2 == StatRecord::largest_size);

}  // namespace td
