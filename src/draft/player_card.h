// The player card: a full-screen, two-page look at one player, his ratings with the RUN,
// PASS and KICK rows of RPKCOL, and his statistics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/player_record.h"
#include "platform/bytes.h"

namespace td {

// A 36-byte RPKCOL record: 36 signed one-byte values, shown as two lines of 18.
class RpkcolRecord {
public:
    static constexpr int size = rpkcol_record_size;
    static constexpr int values = 36;
    static constexpr int values_per_line = 18;
    static_assert(values == size);
    std::array<uint8_t, size> bytes{};
    // Value i is 1..36.
    int value(int i) const { return s8(&bytes[static_cast<size_t>(i - 1)]); }
};

struct PlayerCardState {
    PlayerRecord player{};  // the player on show, apart from the roster records
    std::array<RpkcolRecord, rpkcol_rows> rows{};  // RUN, PASS, KICK
    // False for a row whose reference names no record RPKCOL holds whole: the row then
    // shows its label and no values.
    std::array<bool, rpkcol_rows> row_held{};
};
extern PlayerCardState player_card_state;
void reset_player_card_state();

// Mode 1: the player under the pool cursor; mode 2: the player on a roster place asked
// for by number. Returns on Esc, or at once when no player was chosen.
void player_card(int mode);
// Reads the player and his three RPKCOL rows into the card.
void load_card(int pindex);
// The texts the ratings page prints after POSITIONS: ("WR5", " T3") and SPECIALTIES:
// ("KO", "TB-K"), each followed there by a blank.
std::vector<std::string> card_positions(const PlayerRecord& r);
std::vector<std::string> card_specialties(const PlayerRecord& r);
// Page 1 on the current screen.
void ratings_page();

}  // namespace td
