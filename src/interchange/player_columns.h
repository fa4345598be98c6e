// Every field of a player as a named column: his PLAYERS record field by field, his RUN,
// PASS and KICK rating columns, each statistics record he has and his LOCATORS entry. The
// one table that `export players --full` writes, the import reads and the dump carries.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/player_record.h"
#include "disk/stat_records.h"

namespace td {

constexpr int pool_cap = 1449;  // the players the draft's pool table holds

// The files of the player pool read whole: PLAYERS and what its records point at.
struct PoolFiles {
    std::vector<uint8_t> players, locators, rpkcol;
    std::array<std::vector<uint8_t>, stat_kinds> stats;
    int64_t player_count() const {
        return static_cast<int64_t>(players.size()) / player_record_size;
    }
};
// The pool files of the disk in the current directory; a file that cannot be opened ends
// the program as reading it would.
PoolFiles read_pool_files();

// A player with everything that belongs to him; what a file does not hold is empty.
struct FullPlayer {
    PlayerRecord record;
    std::array<std::optional<std::array<uint8_t, rpkcol_record_size>>, rpkcol_rows> rows;
    std::array<std::optional<StatRecord>, stat_kinds> stats;
    std::optional<std::array<uint8_t, 4>> locator;
};
// Player n (from 1) of the pool files.
FullPlayer full_player(const PoolFiles& files, int64_t n);

// How a column's text is read and what it may hold.
enum class ColumnKind {
    number,       // pindex
    last_name,    // text of at most 14 code page 437 characters
    first_name,   // at most 10
    signed_byte,  // -128..127
    byte,         // 0..255
    count,        // 0..4
    word,         // -32768..32767
    position,     // a position label or code 0..15
    specialty,    // a specialty label or code 0..11
    grade,        // a receiving grade label or index 0..11
    hex4,         // eight hex digits: the record's unused bytes 40, 53, 54 and 55
    reference,    // where a record lies; written by export, placed by the import itself
    team          // the plain export's team names; read over
};

enum class ColumnPart { pindex, record, name, rpkcol, stat, locator, unused, team };

struct PlayerColumn {
    std::string name;
    ColumnKind kind;
    ColumnPart part;
    int a = 0;  // record: offset; rpkcol: row; stat: kind; locator: byte
    int b = 0;  // rpkcol: value index 0..35; stat: word offset
};

// The columns of `export players` and of `export players --full`, in their order: the
// full ones are the plain ones but the team, then the rest of the player's fields.
const std::vector<PlayerColumn>& plain_player_columns();
const std::vector<PlayerColumn>& full_player_columns();
// The column of the name among the full and the plain ones, or null.
const PlayerColumn* find_player_column(std::string_view name);

// A column's cell for the player: a number, a text, or null for what he has not.
nlohmann::json column_value(const PlayerColumn& column, const FullPlayer& player, int64_t pindex);

// Reads a cell's text (already trimmed, not empty) for the column: the value to store,
// or an error message saying what is wrong.
struct CellValue {
    int number = 0;
    std::string bytes;  // a name in code page 437, or the four unused bytes
    std::string error;
};
CellValue parse_cell(const PlayerColumn& column, std::string_view text);
// The numbers a column of plain numbers takes; false for one of texts or codes.
bool column_range(ColumnKind kind, long long& low, long long& high);
// Stores a parsed value into the player. True when it changed something.
bool store_cell(const PlayerColumn& column, const CellValue& value, FullPlayer& player);

// Names are code page 437 on the disk and UTF-8 in text (cp437_text_to_utf8 the other way):
// the bytes of a UTF-8 text in code page 437; false with what is wrong in `bad` when the
// text is not well-formed UTF-8 ("not UTF-8 (\xE0\x81\x81)"), holds a control character,
// or holds a character that code page 437 has no byte for.
bool cp437_bytes(std::string_view text, std::string& bytes, std::string& bad);
// The text as a message may show it: well-formed printable UTF-8 as it is, every other byte
// (control bytes, bytes that are not UTF-8) as \xNN.
std::string shown_bytes(std::string_view text);

// Field names of the statistics words by kind, as the columns name them after the kind's
// prefix (rush_, rec_, ...).
struct StatField {
    const char* name;
    int offset;
};
const std::vector<StatField>& stat_fields(int kind);
extern const std::array<const char*, stat_kinds> stat_prefixes;

}  // namespace td
