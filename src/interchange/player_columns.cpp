/*
 * Describes the fields of a player as named columns and converts them between the game's files,
 * JSON values and text cells. A column carries a kind, which decides how its value is read and
 * checked, and a part with offsets, which decide where it lives. Going out, the pool files are
 * loaded as images, one player is gathered from them by record number, and each column is read
 * from that copy. Coming in, a cell is first parsed and checked, then stored into the copy. The
 * conversions change only memory, and the column tables are built once on first use and shared
 * after that.
 */
#include "interchange/player_columns.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "disk/disk_files.h"
#include "disk/locators.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace td {

namespace {

using nlohmann::json;

// The buffer is sized from the file, then cut to the count actually read, so a short read leaves
// no zero bytes at the end that could pass for records.
std::vector<uint8_t> whole_file(const char* base) {
    DiskFile file = open_disk_file(base, Access::read);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
    bytes.resize(file.read_at(0, bytes.data(), bytes.size()));
    return bytes;
}

// Record n (from 1) of a file image, when the image holds it whole.
const uint8_t* record_in(const std::vector<uint8_t>& image, int64_t n, size_t size) {
    // Records count from 1, so a reference of 0 or below finds no record, which callers take as
    // "the player has none".
    if (n < 1) return nullptr;
    // The end of the record is tested, not its start, so a partial record at the tail is refused.
    // With size 10, record 3 ends at 30 and starts at offset 20; an image of 29 bytes does not
    // hold it. The pointer returned lasts only as long as the image is left unchanged.
    const auto end = static_cast<uint64_t>(n) * size;
    if (end > image.size()) return nullptr;
    return image.data() + (end - size);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// from_chars takes no leading plus, so one is dropped first. The whole text must be used up: "12a"
// and "3.5" fail at the first character left over, and a number too big for long long fails
// through ec.
bool whole_number(std::string_view text, long long& value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Both bounds are allowed values. The number is set only when the text passes, otherwise the error
// is: "200" against -128..127 gives "200 is outside -128..127".
CellValue ranged(std::string_view text, long long low, long long high) {
    CellValue v;
    long long n = 0;
    if (!whole_number(text, n))
        v.error = "\"" + std::string(text) + "\" is not a whole number";
    else if (n < low || n > high)
        v.error =
            std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high);
    else
        v.number = static_cast<int>(n);
    return v;
}

// A label of the table (blanks around it do not count, case neither) or its code.
template <size_t N>
CellValue code_of(std::string_view text, const std::array<const char*, N>& labels, int first,
                  const char* what) {
    // Only the labels are trimmed below; the text is compared as it comes, apart from its case.
    const std::string wanted = upper(text);
    // Labels are tried before codes, so text that is both counts as the label. Blank labels are
    // passed over, which keeps an empty text from matching one of them.
    for (size_t i = static_cast<size_t>(first); i < N; ++i)
        if (!trimmed(labels[i]).empty() && upper(trimmed(labels[i])) == wanted) {
            CellValue v;
            v.number = static_cast<int>(i);
            return v;
        }
    // Codes are accepted from 0 whatever `first` is, and also where the label is blank, since
    // label_or_code writes such an entry as its bare number and that number must be readable
    // again.
    long long n = 0;
    if (whole_number(text, n) && n >= 0 && n < static_cast<long long>(N)) {
        CellValue v;
        v.number = static_cast<int>(n);
        return v;
    }
    // Nothing matched, so the message lists the labels that would have, skipping the same entries
    // as the search above.
    std::string list;
    for (size_t i = static_cast<size_t>(first); i < N; ++i) {
        if (trimmed(labels[i]).empty()) continue;
        if (!list.empty()) list += ", ";
        list += trimmed(labels[i]);
    }
    CellValue v;
    v.error = "\"" + std::string(text) + "\" is not " + what + " (" + list + ", or 0-" +
              std::to_string(N - 1) + ")";
    return v;
}

// Code 0 becomes null, meaning nothing is set. A code with a blank label or beyond the table stays
// a number, so an odd value on the disk is still shown instead of being lost.
template <size_t N>
json label_or_code(int code, const std::array<const char*, N>& labels) {
    if (code == 0) return nullptr;
    if (code > 0 && code < static_cast<int>(N)) {
        const std::string label = trimmed(labels[static_cast<size_t>(code)]);
        if (!label.empty()) return label;
    }
    return code;
}

// Both cases are taken; -1 marks a character that is no hex digit, and parse_cell relies on that
// to refuse the cell.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Byte offsets within the player record, in the order their hex digits appear in the cell. Reading
// and storing both walk this list, and parse_cell asks for eight digits because there are four
// entries, so a change in length must be made there too.
constexpr std::array<int, 4> unused_offsets = {40, 53, 54, 55};

// The order of the calls is the order of the columns. For the two names the offset also tells them
// apart: 0 is the last name, anything else the first name.
std::vector<PlayerColumn> make_plain() {
    std::vector<PlayerColumn> c;
    c.push_back({"pindex", ColumnKind::number, ColumnPart::pindex});
    c.push_back({"last_name", ColumnKind::last_name, ColumnPart::name, 0});
    c.push_back({"first_name", ColumnKind::first_name, ColumnPart::name, 15});
    for (int i = 1; i <= position_entries; ++i) {
        // Each entry is a pair of bytes, the code and then its rating, so position_2 is at the
        // base plus 2 and rating_2 at the base plus 3.
        const int at = PlayerRecord::position_entries_offset + 2 * (i - 1);
        c.push_back(
            {"position_" + std::to_string(i), ColumnKind::position, ColumnPart::record, at});
        c.push_back(
            {"rating_" + std::to_string(i), ColumnKind::signed_byte, ColumnPart::record, at + 1});
    }
    for (int i = 1; i <= specialty_entries; ++i) {
        // Pairs again, code then value, but the value is an unsigned byte here while a rating is
        // signed.
        const int at = PlayerRecord::specialty_entries_offset + 2 * (i - 1);
        c.push_back(
            {"specialty_" + std::to_string(i), ColumnKind::specialty, ColumnPart::record, at});
        c.push_back(
            {"specialty_value_" + std::to_string(i), ColumnKind::byte, ColumnPart::record, at + 1});
    }
    c.push_back({"receiving_grade", ColumnKind::grade, ColumnPart::record,
                 PlayerRecord::receiving_grade_offset});
    c.push_back(
        {"v_rating_p", ColumnKind::byte, ColumnPart::record, PlayerRecord::v_rating_p_offset});
    c.push_back(
        {"v_rating_r", ColumnKind::byte, ColumnPart::record, PlayerRecord::v_rating_r_offset});
    c.push_back(
        {"injury", ColumnKind::signed_byte, ColumnPart::record, PlayerRecord::injury_offset});
    c.push_back(
        {"jersey", ColumnKind::word, ColumnPart::record, PlayerRecord::display_number_offset});
    c.push_back({"team", ColumnKind::team, ColumnPart::team});
    return c;
}

const char* const row_names[rpkcol_rows] = {"run", "pass", "kick"};

std::vector<PlayerColumn> make_full() {
    // The team is the league's, not the player's: a player keeps his fields on any disk.
    std::vector<PlayerColumn> c = make_plain();
    // The remaining plain columns stay in front in their old order, and the full-only columns
    // follow them.
    c.erase(std::remove_if(c.begin(), c.end(),
                           [](const PlayerColumn& p) { return p.part == ColumnPart::team; }),
            c.end());
    c.push_back({"position_count", ColumnKind::count, ColumnPart::record,
                 PlayerRecord::position_count_offset});
    c.push_back({"specialty_count", ColumnKind::count, ColumnPart::record,
                 PlayerRecord::specialty_count_offset});
    c.push_back(
        {"player_disk", ColumnKind::word, ColumnPart::record, PlayerRecord::player_disk_offset});
    c.push_back(
        {"sacks_value", ColumnKind::word, ColumnPart::record, PlayerRecord::sacks_value_offset});
    c.push_back({"unused_bytes", ColumnKind::hex4, ColumnPart::unused});
    // These columns hold the numbers of records in another file, two bytes each. Their kind is
    // `reference` and not `word` so that store_cell can leave them alone.
    for (int row = 0; row < rpkcol_rows; ++row)
        c.push_back({std::string("rpkcol_") + row_names[row], ColumnKind::reference,
                     ColumnPart::record, PlayerRecord::rpkcol_refs_offset + 2 * row});
    // The first offset is the row and the second the byte within it. Names count from 1 and bytes
    // from 0, so run_1 is byte 0 of row 0.
    for (int row = 0; row < rpkcol_rows; ++row)
        for (int i = 0; i < rpkcol_record_size; ++i)
            c.push_back({std::string(row_names[row]) + "_" + std::to_string(i + 1),
                         ColumnKind::signed_byte, ColumnPart::rpkcol, row, i});
    // For a statistic the first offset is the kind and the second the field's place in that kind's
    // record: rush_yards is kind 0, offset 2. The record number, such as rush_record, sits in the
    // player record itself.
    for (int k = 0; k < stat_kinds; ++k) {
        const std::string prefix = stat_prefixes[static_cast<size_t>(k)];
        c.push_back({prefix + "_record", ColumnKind::reference, ColumnPart::record,
                     PlayerRecord::stat_refs_offset + 2 * k});
        for (const StatField& f : stat_fields(k))
            c.push_back({prefix + "_" + f.name, ColumnKind::word, ColumnPart::stat, k, f.offset});
    }
    for (int i = 0; i < locator_categories; ++i)
        c.push_back(
            {"locator_" + std::to_string(i), ColumnKind::signed_byte, ColumnPart::locator, i});
    c.push_back({"locator_unused", ColumnKind::byte, ColumnPart::locator, 3});
    return c;
}

bool signed_kind(ColumnKind kind) {
    return kind == ColumnKind::signed_byte;
}

// The same byte reads differently by kind: 0xFF is -1 as a signed byte and 255 otherwise.
int byte_value(uint8_t b, ColumnKind kind) {
    return signed_kind(kind) ? static_cast<int8_t>(b) : b;
}

}  // namespace

// Indexed by statistic kind, in step with the lists in stat_fields and with stat_files. Reordering
// one alone would put names on the wrong records.
const std::array<const char*, stat_kinds> stat_prefixes = {"rush", "rec", "pass", "pret",
                                                           "kret", "int", "punt", "pk"};

// Offsets are in bytes and each field is a two-byte word, so they go up by two. The names get the
// kind's prefix in make_full and thereby become column names. The kind is used as an index without
// a check and must be from 0 to stat_kinds - 1.
const std::vector<StatField>& stat_fields(int kind) {
    static const std::array<std::vector<StatField>, stat_kinds> fields = {{
        {{"attempts", 0}, {"yards", 2}, {"touchdowns", 4}, {"longest", 6}, {"unused", 8}},
        {{"receptions", 0}, {"yards", 2}, {"touchdowns", 4}, {"longest", 6}, {"unused", 8}},
        {{"attempts", 0},
         {"completions", 2},
         {"interceptions", 4},
         {"yards", 6},
         {"touchdowns", 8},
         {"longest", 10},
         {"sacked", 12},
         {"sack_yards", 14},
         {"unused", 16}},
        {{"returns", 0},
         {"fair_catches", 2},
         {"yards", 4},
         {"touchdowns", 6},
         {"longest", 8},
         {"unused", 10}},
        {{"returns", 0}, {"yards", 2}, {"touchdowns", 4}, {"longest", 6}, {"unused", 8}},
        {{"interceptions", 0}, {"yards", 2}, {"touchdowns", 4}, {"longest", 6}, {"unused", 8}},
        {{"punts", 0},
         {"yards", 2},
         {"inside_20", 4},
         {"touchbacks", 6},
         {"blocked", 8},
         {"longest", 10},
         {"unused", 12}},
        {{"extra_attempted", 0},
         {"extra_made", 2},
         {"longest", 4},
         {"fg_1_19_attempted", 6},
         {"fg_1_19_made", 8},
         {"fg_20_29_attempted", 10},
         {"fg_20_29_made", 12},
         {"fg_30_39_attempted", 14},
         {"fg_30_39_made", 16},
         {"fg_40_49_attempted", 18},
         {"fg_40_49_made", 20},
         {"fg_50_attempted", 22},
         {"fg_50_made", 24},
         {"unused", 26},
         {"fg_attempted", 28},
         {"fg_made", 30}},
    }};
    return fields[static_cast<size_t>(kind)];
}

// The images are taken whole, so any number of players can then be gathered by full_player without
// opening a file again.
PoolFiles read_pool_files() {
    PoolFiles f;
    f.players = whole_file("PLAYERS");
    f.locators = whole_file("LOCATORS");
    f.rpkcol = whole_file("RPKCOL");
    for (int k = 0; k < stat_kinds; ++k)
        f.stats[static_cast<size_t>(k)] = whole_file(stat_files[static_cast<size_t>(k)].base);
    return f;
}

FullPlayer full_player(const PoolFiles& files, int64_t n) {
    FullPlayer p;
    // The player record has to be copied first, because the references used below are read from
    // it.
    if (const uint8_t* r = record_in(files.players, n, player_record_size))
        std::copy(r, r + player_record_size, p.record.bytes.begin());
    for (int row = 0; row < rpkcol_rows; ++row)
        if (const uint8_t* r =
                record_in(files.rpkcol, p.record.rpkcol_ref(row), rpkcol_record_size)) {
            auto& out = p.rows[static_cast<size_t>(row)].emplace();
            std::copy(r, r + rpkcol_record_size, out.begin());
        }
    // The size of a record differs by kind, so it is looked up before the reference is turned into
    // a place in the image. A kind whose reference finds no record stays empty, and column_value
    // reports its fields as null.
    for (int k = 0; k < stat_kinds; ++k) {
        const size_t size = static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size);
        if (const uint8_t* r =
                record_in(files.stats[static_cast<size_t>(k)], p.record.stat_ref(k), size)) {
            StatRecord& out = p.stats[static_cast<size_t>(k)].emplace(k);
            std::copy(r, r + size, out.bytes.begin());
        }
    }
    // Locator entries are found by the player's own number, not through a reference in his record.
    if (const uint8_t* r = record_in(files.locators, n, locator_entry_size)) {
        auto& out = p.locator.emplace();
        std::copy(r, r + locator_entry_size, out.begin());
    }
    return p;
}

// Built on the first call and never changed after it; find_player_column keeps pointers into this
// list, so it must not grow or be rebuilt.
const std::vector<PlayerColumn>& plain_player_columns() {
    static const std::vector<PlayerColumn> columns = make_plain();
    return columns;
}

const std::vector<PlayerColumn>& full_player_columns() {
    static const std::vector<PlayerColumn> columns = make_full();
    return columns;
}

const PlayerColumn* find_player_column(std::string_view name) {
    // The keys are views of the names in the two static lists, which outlive the map. A name in
    // both lists ends up pointing at the full list's column, while `team`, which the full list
    // lacks, keeps the plain one.
    static const std::unordered_map<std::string_view, const PlayerColumn*> by_name = [] {
        std::unordered_map<std::string_view, const PlayerColumn*> m;
        for (const PlayerColumn& c : plain_player_columns()) m.emplace(c.name, &c);
        for (const PlayerColumn& c : full_player_columns()) m[c.name] = &c;
        return m;
    }();
    const auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
}

namespace {

// The length of the well-formed UTF-8 character at the start of the text (1 to 4), or 0:
// no overlong form, no surrogate, nothing past U+10FFFF.
size_t utf8_length(std::string_view text, char32_t& c) {
    // The text must not be empty, as the first byte is read unasked. When 0 is returned, c may be
    // untouched or half built, so callers have to test the length before they look at it.
    const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = at(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t n = 0;
    // Four lead bytes narrow this range: after E0 and F0 a low second byte would be an overlong
    // form, after ED a high one a surrogate, and after F4 a high one would pass U+10FFFF. Leads C0
    // and C1 could only begin overlong forms and are refused outright.
    uint8_t low = 0x80, high = 0xBF;  // what the second byte may be
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    // Each further byte adds six bits. For C3 A9 the lead leaves 3, and 3 shifted by six with 0x29
    // added gives 0xE9, the letter é.
    for (size_t k = 1; k < n; ++k) {
        const uint8_t b = at(k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    return n;
}

std::string hex_escape(uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[b >> 4] + digits[b & 15];
}

}  // namespace

// On success `bytes` holds one byte for each character, so its size is the length in characters.
// On failure it holds only what came before the bad place, and `bad` says what was wrong; `bad` is
// not touched otherwise.
bool cp437_bytes(std::string_view text, std::string& bytes, std::string& bad) {
    bytes.clear();
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const size_t n = utf8_length(text.substr(i), c);
        if (n == 0) {
            // The bytes from here to the next character that starts well, at most four.
            size_t end = i + 1;
            while (end < text.size() && end < i + 4 &&
                   (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
                ++end;
            bad = "not UTF-8 (" + shown_bytes(text.substr(i, end - i)) + ")";
            return false;
        }
        // The cast in the message loses nothing, as c is at most 0x7F here.
        if (c < 0x20 || c == 0x7F) {
            bad = "a control character (" + hex_escape(static_cast<uint8_t>(c)) +
                  ") where text is expected";
            return false;
        }
        const int b = unicode_to_cp437(c);
        if (b < 0) {
            bad = "\"" + shown_bytes(text.substr(i, n)) + "\" cannot be written in code page 437";
            return false;
        }
        bytes += static_cast<char>(b);
        i += n;
    }
    return true;
}

std::string shown_bytes(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const size_t n = utf8_length(text.substr(i), c);
        // Only one byte is escaped at a time, so reading picks up again at the next good
        // character. A control from U+0080 to U+009F takes two bytes: for C2 85 the first is
        // escaped here, then 85 alone is malformed and escaped on the next turn, giving \xC2\x85.
        if (n == 0 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out += hex_escape(static_cast<uint8_t>(text[i]));
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Gives the value for an export. Null stands for a part the player has no record of, which keeps
// that apart from a record full of zeros.
json column_value(const PlayerColumn& column, const FullPlayer& player, int64_t pindex) {
    const PlayerRecord& r = player.record;
    switch (column.part) {
        case ColumnPart::pindex:
            return pindex;
        // FullPlayer carries no team, so the value is empty text here.
        case ColumnPart::team:
            return "";
        case ColumnPart::name:
            return cp437_text_to_utf8(column.a == 0 ? r.last_name() : r.first_name());
        case ColumnPart::unused: {
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            // Two lower-case digits a byte, high half first, which is the form parse_cell reads
            // back for the hex4 kind.
            for (const int at : unused_offsets) {
                hex += digits[r.bytes[static_cast<size_t>(at)] >> 4];
                hex += digits[r.bytes[static_cast<size_t>(at)] & 15];
            }
            return hex;
        }
        case ColumnPart::record: {
            const uint8_t* at = &r.bytes[static_cast<size_t>(column.a)];
            switch (column.kind) {
                case ColumnKind::word:
                case ColumnKind::reference:
                    return le16(at);
                case ColumnKind::position:
                    return label_or_code(*at, position_labels);
                case ColumnKind::specialty:
                    return label_or_code(*at, specialty_labels);
                case ColumnKind::grade:
                    return label_or_code(*at, grade_labels);
                // The kinds left are single bytes, and the kind alone decides whether the sign
                // counts.
                default:
                    return byte_value(*at, column.kind);
            }
        }
        case ColumnPart::rpkcol: {
            const auto& row = player.rows[static_cast<size_t>(column.a)];
            if (!row) return nullptr;
            return static_cast<int8_t>((*row)[static_cast<size_t>(column.b)]);
        }
        case ColumnPart::stat: {
            const auto& stat = player.stats[static_cast<size_t>(column.a)];
            if (!stat) return nullptr;
            return stat->word(column.b);
        }
        case ColumnPart::locator:
            if (!player.locator) return nullptr;
            return byte_value((*player.locator)[static_cast<size_t>(column.a)], column.kind);
    }
    return nullptr;
}

// Both ends belong to the range. The limits are written out again in parse_cell, so the two must
// be changed together. For a kind without a numeric range the result is false and low and high are
// left as they were.
bool column_range(ColumnKind kind, long long& low, long long& high) {
    switch (kind) {
        case ColumnKind::number:
            low = 1, high = 65535;
            return true;
        case ColumnKind::signed_byte:
            low = -128, high = 127;
            return true;
        case ColumnKind::byte:
            low = 0, high = 255;
            return true;
        case ColumnKind::count:
            low = 0, high = 4;
            return true;
        case ColumnKind::word:
        case ColumnKind::reference:
            low = -32768, high = 32767;
            return true;
        default:
            return false;
    }
}

// Checks the text of one cell by the column's kind alone, without looking at any player. The
// result has either an error or a value, in `number` for numbers and codes and in `bytes` for
// names and hex digits. store_cell does not check again, so a value with an error must not reach
// it.
CellValue parse_cell(const PlayerColumn& column, std::string_view text) {
    switch (column.kind) {
        case ColumnKind::number:
            return ranged(text, 1, 65535);
        case ColumnKind::last_name:
        case ColumnKind::first_name: {
            CellValue v;
            std::string bad;
            if (!cp437_bytes(text, v.bytes, bad)) {
                v.error = bad;
                return v;
            }
            // The limit is compared with the converted bytes, not the UTF-8 text: é is two bytes
            // in the file but counts as one here.
            const size_t limit =
                column.kind == ColumnKind::last_name ? last_name_limit : first_name_limit;
            if (v.bytes.size() > limit)
                v.error = std::to_string(v.bytes.size()) + " characters, more than the " +
                          std::to_string(limit) + " the field holds";
            return v;
        }
        case ColumnKind::signed_byte:
            return ranged(text, -128, 127);
        case ColumnKind::byte:
            return ranged(text, 0, 255);
        case ColumnKind::count:
            return ranged(text, 0, 4);
        case ColumnKind::word:
        case ColumnKind::reference:
            return ranged(text, -32768, 32767);
        case ColumnKind::position:
            return code_of(text, position_labels, 1, "a position");
        case ColumnKind::specialty:
            return code_of(text, specialty_labels, 1, "a specialty");
        case ColumnKind::grade:
            return code_of(text, grade_labels, 1, "a receiving grade");
        case ColumnKind::hex4: {
            CellValue v;
            // The length is tested first so that text[i + 1] cannot run past the end. "0A00ff10"
            // gives the bytes 0A, 00, FF and 10, which store_cell puts at offsets 40, 53, 54 and
            // 55.
            bool ok = text.size() == 8;
            for (size_t i = 0; ok && i < 8; i += 2) {
                const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
                ok = hi >= 0 && lo >= 0;
                v.bytes += static_cast<char>(hi * 16 + lo);
            }
            if (!ok) v.error = "\"" + std::string(text) + "\" is not eight hex digits";
            return v;
        }
        // The text is not looked at, and store_cell ignores the column as well.
        case ColumnKind::team:
            return {};
    }
    return {};
}

// Changes only the player in memory and returns whether anything became different, so a cell that
// repeats the present value counts as no change.
bool store_cell(const PlayerColumn& column, const CellValue& value, FullPlayer& player) {
    PlayerRecord& r = player.record;
    switch (column.part) {
        case ColumnPart::pindex:
        case ColumnPart::team:
            return false;
        case ColumnPart::name: {
            const bool last = column.a == 0;
            if ((last ? r.last_name() : r.first_name()) == value.bytes) return false;
            if (last)
                r.set_last_name(value.bytes);
            else
                r.set_first_name(value.bytes);
            return true;
        }
        case ColumnPart::unused: {
            bool changed = false;
            // Every byte is written even after a difference is found; `changed` only remembers it.
            // The value must hold four bytes, which parse_cell ensures when it reports no error.
            for (size_t i = 0; i < unused_offsets.size(); ++i) {
                uint8_t& b = r.bytes[static_cast<size_t>(unused_offsets[i])];
                const auto v = static_cast<uint8_t>(value.bytes[i]);
                changed = changed || b != v;
                b = v;
            }
            return changed;
        }
        case ColumnPart::record: {
            // Record numbers are never taken from a cell, since one from another disk would point
            // at some other player's record.
            if (column.kind == ColumnKind::reference) return false;
            uint8_t* at = &r.bytes[static_cast<size_t>(column.a)];
            if (column.kind == ColumnKind::word) {
                if (le16(at) == value.number) return false;
                set_le16(at, value.number);
                return true;
            }
            // The cast keeps the bit pattern, so -1 is stored as 0xFF and byte_value turns it back
            // into -1. The ranges in parse_cell make sure the number fits in a byte.
            const auto b = static_cast<uint8_t>(value.number);
            if (*at == b) return false;
            *at = b;
            return true;
        }
        case ColumnPart::rpkcol: {
            auto& row = player.rows[static_cast<size_t>(column.a)];
            // The first cell of a row the player lacks creates it. That counts as a change even
            // when the value is 0, because the player now has a row he did not have before.
            const bool made = !row;
            if (made) row.emplace();
            uint8_t& b = (*row)[static_cast<size_t>(column.b)];
            const auto v = static_cast<uint8_t>(value.number);
            const bool changed = made || b != v;
            b = v;
            return changed;
        }
        case ColumnPart::stat: {
            auto& stat = player.stats[static_cast<size_t>(column.a)];
            // The same rule as for the rows above; the kind is handed to the new record. Once it
            // exists, the further fields of that kind are compared with what it holds.
            const bool made = !stat;
            if (made) stat.emplace(column.a);
            const bool changed = made || stat->word(column.b) != value.number;
            stat->set_word(column.b, value.number);
            return changed;
        }
        case ColumnPart::locator: {
            // A missing locator entry is likewise created by the first cell stored in it, and its
            // creation is reported as a change.
            const bool made = !player.locator;
            if (made) player.locator.emplace();
            uint8_t& b = (*player.locator)[static_cast<size_t>(column.a)];
            const auto v = static_cast<uint8_t>(value.number);
            const bool changed = made || b != v;
            b = v;
            return changed;
        }
    }
    return false;
}

}  // namespace td
