/*
 * Brings players from CSV or JSON rows into the pool files in three stages: reading, planning and
 * writing. The readers hand each row they accept to a sink as it ends; ImportPlanner::add checks
 * it and works it into plan.after, an in-memory copy of the files, while plan.before keeps them as
 * read. finish adds the teams whose summaries depend on changed players, and apply_import writes
 * the difference between the two copies under a journal. Problems are gathered and not thrown, and
 * apply_import does not look at them, so its caller must first see that there are none.
 */
#include "interchange/disk_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace td {

namespace {

using nlohmann::json;

// A cell of a typed file without the blanks, tabs and line ends around it.
std::string cell_trimmed(std::string_view text) {
    return trimmed(text, " \t\r\n");
}

// The number of records of the size an image holds whole; -1 when it ends in a part.
int64_t whole_records(const std::vector<uint8_t>& image, size_t size) {
    return image.size() % size ? -1 : static_cast<int64_t>(image.size() / size);
}

// Record numbers count from 1, so with records of 10 bytes record 3 starts at byte 20. The pointer
// holds only until the image grows, since an append may move the bytes.
uint8_t* record_at(std::vector<uint8_t>& image, int64_t n, size_t size) {
    return image.data() + static_cast<size_t>(n - 1) * size;
}

// Appends a record to an image; its number.
int append_record(std::vector<uint8_t>& image, const uint8_t* bytes, size_t size) {
    // The new number is the count of records after the insert, which is right only while the image
    // consists of whole records; the planner's constructor sees to that. `bytes` must not point
    // into `image` itself, because the insert may move what it is reading.
    image.insert(image.end(), bytes, bytes + size);
    return static_cast<int>(image.size() / size);
}

// Use counts indexed by record number. Numbers start at 1, so each vector has one element more
// than its file has records, and element 0 is not counted. Whoever appends a record to an image
// must push a count too, or later numbers would look up the wrong element.
struct Uses {
    std::vector<int> rpkcol;
    std::array<std::vector<int>, stat_kinds> stats;
};

// How many players point at each record: a record two players share is never changed in
// place for one of them.
Uses count_uses(const PoolFiles& f) {
    Uses u;
    u.rpkcol.assign(f.rpkcol.size() / rpkcol_record_size + 1, 0);
    for (int k = 0; k < stat_kinds; ++k)
        u.stats[static_cast<size_t>(k)].assign(
            f.stats[static_cast<size_t>(k)].size() /
                    static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size) +
                1,
            0);
    for (int64_t n = 1; n <= f.player_count(); ++n) {
        PlayerRecord r;
        std::memcpy(r.bytes.data(), &f.players[static_cast<size_t>(n - 1) * player_record_size],
                    player_record_size);
        for (int row = 0; row < rpkcol_rows; ++row) {
            const int ref = r.rpkcol_ref(row);
            // A reference of 0, or one past the end of its file, is not counted. place_record
            // applies the same test and gives such a player a new record instead.
            if (ref >= 1 && static_cast<size_t>(ref) < u.rpkcol.size())
                ++u.rpkcol[static_cast<size_t>(ref)];
        }
        for (int k = 0; k < stat_kinds; ++k) {
            auto& uses = u.stats[static_cast<size_t>(k)];
            const int ref = r.stat_ref(k);
            if (ref >= 1 && static_cast<size_t>(ref) < uses.size())
                ++uses[static_cast<size_t>(ref)];
        }
    }
    return u;
}

// Puts a record where the player's reference says when he alone uses it there, else at
// the end of the file; the reference afterwards.
int place_record(std::vector<uint8_t>& image, std::vector<int>& uses, int ref, const uint8_t* bytes,
                 size_t size) {
    const bool held = ref >= 1 && static_cast<size_t>(ref) < uses.size();
    if (held && uses[static_cast<size_t>(ref)] == 1) {
        std::memcpy(record_at(image, ref, size), bytes, size);
        return ref;
    }
    // The player leaves a shared record and takes a new one. With reference 7 used by two players
    // in a file of 40 records, uses[7] falls to 1, the bytes become record 41 and uses[41] is 1.
    // The other player is now alone on 7, so a later row may change that one in place.
    if (held) --uses[static_cast<size_t>(ref)];
    const int made = append_record(image, bytes, size);
    uses.push_back(1);
    return made;
}

// Entry n ends at n times the entry size. A file too short for it is first lengthened with zeros,
// so players between its old end and n get zero entries and the file stays whole entries.
void put_locator(std::vector<uint8_t>& image, int64_t n, const std::array<uint8_t, 4>& entry) {
    const size_t end = static_cast<size_t>(n) * locator_entry_size;
    if (image.size() < end) image.resize(end, 0);
    std::memcpy(&image[end - locator_entry_size], entry.data(), locator_entry_size);
}

// Entries lie two bytes apart, and one counts as used when its first byte is not 0. The result is
// the highest used place and not the number of used ones, so a gap stays inside the count: first
// bytes 5, 0, 2, 0 give 3.
int highest_used(const PlayerRecord& r, int first_offset) {
    int highest = 0;
    for (int i = 1; i <= 4; ++i)
        if (r.bytes[static_cast<size_t>(first_offset + 2 * (i - 1))] != 0) highest = i;
    return highest;
}

// The teams in the league's places, with their records.
std::vector<TeamRecord> placed_team_records() {
    load_league_table();
    std::vector<uint8_t> teams;
    {
        DiskFile file = open_disk_file("TEAMS", Access::read);
        teams.resize(static_cast<size_t>(file.size()));
        // The second resize cuts the buffer to what was really read, so the bounds test below
        // works on bytes that came from the file.
        teams.resize(file.read_at(0, teams.data(), teams.size()));
    }
    std::vector<TeamRecord> out;
    for (const int t : placed_tslots()) {
        // A team whose record does not lie wholly inside the file is passed over: tslot t needs t
        // whole records.
        if (static_cast<size_t>(t) * team_record_size > teams.size()) continue;
        TeamRecord r;
        std::memcpy(r.bytes.data(), &teams[static_cast<size_t>(t - 1) * team_record_size],
                    team_record_size);
        // A record that names a tslot other than its own place is not taken for the team, so
        // finish does not list it for recomputing.
        if (r.tslot() == t) out.push_back(r);
    }
    return out;
}

// A team whose summaries redo_locators can recompute: places 1..roster_count hold players.
bool roster_whole(const TeamRecord& r) {
    // The count is tested before the loop, which would otherwise ask for places past the end of
    // the roster.
    if (r.roster_count() > roster_places) return false;
    for (int k = 1; k <= r.roster_count(); ++k)
        if (r.roster_player(k) < 1) return false;
    return true;
}

// Folds runs of consecutive numbers: 3, 4, 5, 9 gives "3-5, 9". The numbers must ascend for the
// runs to be found; finish sorts the changed players and the teams, and added players are numbered
// upwards as they come.
std::string number_list(const std::vector<int64_t>& numbers) {
    std::string out;
    size_t i = 0;
    while (i < numbers.size()) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(numbers[i]);
        if (j > i) out += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return out;
}

std::string players_text(size_t n) {
    return std::to_string(n) + (n == 1 ? " player" : " players");
}

}  // namespace

// Gives, for example, "players.csv:12: column jersey: " and the message. A problem with an empty
// column concerns the text as a whole and leaves that part out. Column and message may carry bytes
// of the user's file, so both go through shown_bytes.
std::string problem_line(const std::string& file, const ImportProblem& p) {
    std::string line = file + ":" + std::to_string(p.line) + ": ";
    if (!p.column.empty()) line += "column " + shown_bytes(p.column) + ": ";
    return line + shown_bytes(p.message);
}

// The extension settles it first, in any letter case; otherwise the first character that is no
// blank or line end does. Peeking takes nothing from the source, so the reader called next still
// starts at the first byte.
bool looks_like_json(const std::string& file, TextSource& text) {
    if (file.size() >= 5) {
        std::string ext = file.substr(file.size() - 5);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".json") return true;
    }
    size_t k = 0;
    int c = text.peek(0);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = text.peek(++k);
    return c == '[';
}

bool looks_like_json(const std::string& file, const std::string& text) {
    TextSource source(text);
    return looks_like_json(file, source);
}

namespace {

// What makes a file no text to read rows from, said as the user can mend it, as far as
// its start shows; false when it may be text. A NUL byte and lines that end in CR only are
// told by the source as it is read (ended_badly).
bool not_text(TextSource& text, std::vector<ImportProblem>& problems) {
    // UTF-16 without a byte order mark shows by exactly one zero among the first two bytes: a "p"
    // in little-endian order is 0x70 0x00. The tests for a and b being at least 0 keep a text of
    // fewer than two bytes out of this, and two zero bytes are left for ended_badly to report.
    const int a = text.byte_at(0), b = text.byte_at(1);
    const bool bom16 = (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
    const bool wide = a >= 0 && b >= 0 && ((a == 0) != (b == 0));
    if (bom16 || wide) {
        problems.push_back({1, "", "UTF-16 text: save it as CSV UTF-8"});
        return true;
    }
    return false;
}

// What the source met that makes the file no text; false when it met nothing of the kind.
bool ended_badly(const TextSource& text, std::vector<ImportProblem>& problems) {
    // Pushes one problem at most, the NUL byte before the line ends. The readers ask this before
    // complaining about how the text ended, because such a complaint would only be a consequence
    // of the byte or the line ends.
    if (text.nul_line()) {
        problems.push_back({text.nul_line(), "", "a NUL byte: the file is not text"});
        return true;
    }
    if (text.cr_only()) {
        problems.push_back({1, "", "lines end in CR only: save it with line ends of LF or CR LF"});
        return true;
    }
    return false;
}

// A column whose cells are text, where a JSON number is a mistake rather than a value.
bool text_column(const PlayerColumn& c) {
    return c.kind == ColumnKind::last_name || c.kind == ColumnKind::first_name ||
           c.kind == ColumnKind::hex4;
}

// The rows of a JSON array of objects, each handed on as its object ends.
struct JsonRows : nlohmann::json_sax<json> {
    std::vector<ImportProblem>& problems;
    const RowSink& sink;
    TextSource& text;  // where the parser is: the line of what it has just read
    // 0 is outside everything, 1 inside the array of rows, 2 inside a row's object, and more
    // inside a value nested in a row. Nearly every callback decides by this number.
    int depth = 0;
    // in_row tells a row's object from an array standing where a row should be, as both end at
    // depth 1. row_bad keeps a row with a reported problem from the sink. key_ok says that the
    // current key is a known column given for the first time, so its value is worth looking at.
    bool in_row = false, row_bad = false, key_ok = false;
    InputRow row;
    std::string key_text;
    std::set<std::string> keys;

    JsonRows(std::vector<ImportProblem>& p, const RowSink& s, TextSource& t)
        : problems(p), sink(s), text(t) {}

    int line() const { return text.mark_line(); }
    // Returning false stops the parser without a call of parse_error, so error_at stays empty and
    // no second message about the syntax follows.
    bool refuse_top() {
        problems.push_back({1, "", "not a JSON array of players"});
        return false;
    }
    void wrong_value() {
        // A key that is not good was reported when it was read, so its value gets no message of
        // its own; the row is spoilt either way.
        if (key_ok) problems.push_back({row.line, key_text, "neither a number nor a text"});
        row_bad = true;
    }
    // A scalar where it stands.
    bool scalar(std::optional<std::string> value, bool number, bool usable = true) {
        // All the scalar callbacks end here. Apart from a scalar in place of the whole array, the
        // answer is true even after a problem, so the parser goes on and one run reports the
        // mistakes of many rows.
        if (depth == 0) return refuse_top();
        if (depth == 1) {
            problems.push_back({line(), "(row)", "not an object"});
            return true;
        }
        // Scalars deeper than a row's own cells belong to a nested value that open has already
        // reported, and the value of a bad key is dropped.
        if (depth > 2 || !key_ok) return true;
        if (!usable) {
            wrong_value();
            return true;
        }
        // The dereference is sound because key_ok is set only for names that find_player_column
        // knows.
        if (number && text_column(*find_player_column(key_text))) {
            problems.push_back({row.line, key_text, "a number where text is expected"});
            row_bad = true;
            return true;
        }
        // An empty text becomes the same as null, a cell that is not given, just as an empty CSV
        // field does.
        if (value && value->empty()) value.reset();
        row.cells.emplace_back(key_text, std::move(value));
        return true;
    }
    bool null() override { return scalar(std::nullopt, false); }
    bool boolean(bool) override { return scalar(std::nullopt, false, false); }
    bool number_integer(number_integer_t v) override { return scalar(std::to_string(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(std::to_string(v), true); }
    // The number's own spelling is kept rather than the double, so parse_cell sees 1.50 as the
    // user wrote it.
    bool number_float(number_float_t, const string_t& s) override { return scalar(s, true); }
    bool string(string_t& v) override { return scalar(std::move(v), false); }
    bool binary(binary_t&) override { return scalar(std::nullopt, false, false); }
    bool key(string_t& v) override {
        // Keys of an object nested in a row are not column names and must not disturb the key the
        // nested value belongs to.
        if (depth != 2) return true;
        key_text = std::move(v);
        key_ok = false;
        if (!find_player_column(key_text)) {
            problems.push_back({row.line, key_text, "not a player column"});
            row_bad = true;
        } else if (!keys.insert(key_text).second) {
            problems.push_back({row.line, key_text, "given twice"});
            row_bad = true;
        } else {
            key_ok = true;
        }
        return true;
    }
    // Called while depth is still that of the surrounding container: at 0 only an array is
    // accepted, at 1 an object starts a row, and at 2 the new container stands where a cell's
    // value should. Depth is raised in the refused cases from 1 on too, so that close stays
    // balanced.
    bool open(bool object) {
        if (depth == 0 && object) return refuse_top();
        if (depth == 1) {
            if (object) {
                in_row = true;
                row_bad = false;
                row = InputRow{line(), {}};
                keys.clear();
            } else {
                problems.push_back({line(), "(row)", "not an object"});
            }
        } else if (depth == 2) {
            wrong_value();
        }
        ++depth;
        return true;
    }
    bool close() {
        --depth;
        if (depth == 1) {
            // The row is handed on here, with its cells complete. It is moved, so `row` must be
            // set afresh before it is used again, which open does.
            if (in_row && !row_bad) sink(std::move(row));
            in_row = false;
        }
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    // Where the parser stopped, and why.
    std::optional<size_t> error_at;
    std::string error;
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        // Only kept, not reported: read_json_rows first asks ended_badly whether something in the
        // text itself explains the error.
        error_at = position;
        error = json_error_text(e, token);
        return false;
    }
};

}  // namespace

std::string json_error_text(const nlohmann::detail::exception& e, const std::string& token) {
    // The library's message less its own markers: what it says after "column N: ", without
    // the bytes it read last (they may be anything).
    if (e.id == 406) return "a number too large to read (" + shown_bytes(token) + ")";
    std::string what = e.what();
    const size_t column = what.find("column ");
    if (column != std::string::npos) {
        const size_t colon = what.find(": ", column);
        if (colon != std::string::npos) what = what.substr(colon + 2);
    } else if (what.size() && what[0] == '[') {
        const size_t close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
    }
    const size_t last = what.find("; last read: '");
    if (last != std::string::npos) {
        // 14 is the length of the marker searched for, its opening quote included, so this search
        // starts behind that quote and finds the closing one. What the library says after it, such
        // as what it expected, is kept.
        const size_t end = what.find("'", last + 14);
        what.erase(last, end == std::string::npos ? std::string::npos : end + 1 - last);
    }
    return "not JSON: " + what;
}

void read_csv_rows(TextSource& text, std::vector<ImportProblem>& problems, const RowSink& sink) {
    if (not_text(text, problems)) return;
    // A UTF-8 byte order mark is taken off first; left in place it would become part of the first
    // column's name, which would then not be found.
    if (text.peek(0) == 0xEF && text.peek(1) == 0xBB && text.peek(2) == 0xBF)
        for (int k = 0; k < 3; ++k) text.next();
    bool have_header = false;
    std::vector<std::string> names;
    std::vector<std::string> fields;
    std::vector<bool> quoted_fields;
    while (text.peek() >= 0) {
        // A row is numbered by the line it starts on. A quoted field may run over several lines,
        // so by the end of the row the source is possibly further down.
        const int line = text.line();
        fields.clear();
        quoted_fields.clear();
        std::string field;
        bool quoted = false, ended = false;
        while (!ended) {
            int c = text.peek();
            // A quote opens a quoted field only as its first character; further in it is an
            // ordinary one, so 6"2 stays as it is. Inside, a doubled quote stands for one: "a
            // ""b""" gives a "b". Characters between the closing quote and the next comma are
            // added to the field.
            if (c == '"' && field.empty() && !quoted) {
                quoted = true;
                text.next();
                bool closed = false;
                while ((c = text.peek()) >= 0) {
                    if (c == '"') {
                        text.next();
                        if (text.peek() == '"') {
                            field += '"';
                            text.next();
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    field += static_cast<char>(c);
                    text.next();
                }
                // The open field has swallowed the rest of the text, so there are no rows left to
                // go on with. The line given is where the row began.
                if (!closed) {
                    if (!ended_badly(text, problems))
                        problems.push_back({line, "(row)", "a quoted field is not closed"});
                    return;
                }
                continue;
            }
            // A CR ends the row only before an LF or at the end of the text; any other CR is kept
            // in the field. The end of the text closes the last row as well, so the last line
            // needs no line end.
            if (c < 0 || c == '\n' || (c == '\r' && (text.peek(1) < 0 || text.peek(1) == '\n'))) {
                fields.push_back(std::move(field));
                quoted_fields.push_back(quoted);
                if (c == '\r') text.next();
                text.next();
                ended = true;
            } else if (c == ',') {
                fields.push_back(std::move(field));
                quoted_fields.push_back(quoted);
                field.clear();
                quoted = false;
                text.next();
            } else {
                field += static_cast<char>(c);
                text.next();
            }
        }
        if (ended_badly(text, problems)) return;
        // A line of empty cells: a blank line, or ",,," as spreadsheets write it.
        const bool blank = std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
            return cell_trimmed(f).empty();
        });
        if (blank) continue;
        if (!have_header) {
            // The header's names are checked once, on its own line.
            have_header = true;
            // A bad header name does not stop the reading: the rows still reach the sink, so their
            // own problems show in the same run. add passes over cells whose column is unknown, so
            // the name is not reported again for each row.
            std::set<std::string> seen;
            for (const std::string& f : fields) {
                names.push_back(cell_trimmed(f));
                const std::string& name = names.back();
                if (!find_player_column(name))
                    problems.push_back({line, name.empty() ? "\"\"" : name, "not a player column"});
                else if (!seen.insert(name).second)
                    problems.push_back({line, name, "given twice"});
            }
            continue;
        }
        // Too many fields is a problem, named after the first column past the header: 5 fields
        // under 3 names are reported at column 4. A row may be shorter than the header; its
        // missing cells are simply not given.
        if (fields.size() > names.size()) {
            problems.push_back({line, std::to_string(names.size() + 1),
                                "the row has " + std::to_string(fields.size()) +
                                    " fields, the header " + std::to_string(names.size())});
            continue;
        }
        InputRow row;
        row.line = line;
        row.cells.reserve(fields.size());
        for (size_t c = 0; c < fields.size(); ++c) {
            // Blanks inside quotes are part of the value, which is why the CSV export quotes a
            // text that starts or ends in one. An empty value, quoted or not, becomes nullopt,
            // meaning not given.
            std::string value = quoted_fields[c] ? std::move(fields[c]) : cell_trimmed(fields[c]);
            if (value.empty())
                row.cells.emplace_back(names[c], std::nullopt);
            else
                row.cells.emplace_back(names[c], std::move(value));
        }
        sink(std::move(row));
    }
    if (ended_badly(text, problems)) return;
    if (!have_header) problems.push_back({1, "(row)", "no header row"});
}

void read_json_rows(TextSource& text, std::vector<ImportProblem>& problems, const RowSink& sink) {
    if (not_text(text, problems)) return;
    JsonRows reader(problems, sink, text);
    try {
        json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const json::exception& e) {
        // Any value would do: error_at only marks that there was an error, and the line reported
        // below comes from the source's mark.
        reader.error_at = 0;
        reader.error = json_error_text(e, "");
    }
    // A NUL byte ends the parser's text: what it found then is not the problem.
    if (ended_badly(text, problems)) return;
    if (reader.error_at) problems.push_back({text.mark_line(), "", reader.error});
}

void read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems,
                   const RowSink& sink) {
    TextSource source(text);
    read_csv_rows(source, problems, sink);
}

void read_json_rows(const std::string& text, std::vector<ImportProblem>& problems,
                    const RowSink& sink) {
    TextSource source(text);
    read_json_rows(source, problems, sink);
}

// Holds all rows at once, unlike the sink form. The rows that were accepted are returned even when
// problems were added, so an outcome is judged by `problems` and not by the rows.
std::vector<InputRow> read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems) {
    std::vector<InputRow> rows;
    read_csv_rows(text, problems, [&](InputRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}

std::vector<InputRow> read_json_rows(const std::string& text,
                                     std::vector<ImportProblem>& problems) {
    std::vector<InputRow> rows;
    read_json_rows(text, problems, [&](InputRow&& row) { rows.push_back(std::move(row)); });
    return rows;
}

namespace {

// A player as the duplicate check knows him: his names, first position and jersey.
std::string likeness(const PlayerRecord& r) {
    // The zero bytes keep the names apart: without them "AB" with "C" and "A" with "BC" would give
    // the same key.
    std::string key(r.last_name());
    key += '\0';
    key += r.first_name();
    key += '\0';
    key += static_cast<char>(r.position_code(1));
    key += std::to_string(r.display_number());
    return key;
}

// "1237 SMITH John"
std::string numbered_name(const PlayerRecord& r, int64_t n) {
    std::string text = std::to_string(n) + " " + cp437_text_to_utf8(r.last_name());
    if (!r.first_name().empty()) text += " " + cp437_text_to_utf8(r.first_name());
    return text;
}

}  // namespace

struct ImportPlanner::State {
    std::vector<ImportProblem>& problems;
    ImportRules rules;
    ImportPlan plan;
    int disk = 0;
    // pool is the number of players on the disk and stays as it is; next is the number a new
    // player would get and moves on as rows add them. With 100 players on the disk, next starts at
    // 101.
    int64_t pool = 0, next = 0;
    Uses uses;
    std::map<int64_t, int> changed_by;                 // player number -> the line that changes him
    std::unordered_map<std::string, int64_t> players;  // likeness -> the first such player
    std::optional<size_t> full_problem;                // the one line that says the pool is full
    int64_t past_full = 0;                             // rows that would add past it
};

// The values in the braces follow the order of State's fields and must change with them. The pool
// files are read once into plan.before and copied to plan.after, the copy that rows are worked
// into. If one ends in a partial record the set-up stops, and add then ignores its rows.
ImportPlanner::ImportPlanner(std::vector<ImportProblem>& problems, ImportRules rules)
    : state_(new State{problems, rules, {}, 0, 0, 0, {}, {}, {}, {}, 0}) {
    ImportPlan& plan = state_->plan;
    plan.before = read_pool_files();
    plan.after = plan.before;
    PoolFiles& f = plan.after;

    // Each file the import may write must be whole records, so that appended records land
    // on the numbers they are given.
    const auto whole = [&](const std::vector<uint8_t>& image, const char* base, size_t size) {
        if (whole_records(image, size) < 0)
            plan.disk_problems.push_back(disk_file_name(base) + " ends in a partial record (" +
                                         std::to_string(image.size() % size) +
                                         " bytes); teamdisk-util repair cuts it off");
    };
    whole(f.players, "PLAYERS", player_record_size);
    whole(f.rpkcol, "RPKCOL", rpkcol_record_size);
    whole(f.locators, "LOCATORS", locator_entry_size);
    for (int k = 0; k < stat_kinds; ++k)
        whole(f.stats[static_cast<size_t>(k)], stat_files[static_cast<size_t>(k)].base,
              static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size));
    if (!plan.disk_problems.empty()) return;

    state_->disk = read_disk_number();
    state_->pool = f.player_count();
    state_->next = state_->pool + 1;
    state_->uses = count_uses(f);
    // The map is filled only when it will be asked. emplace keeps the first of several players
    // alike, so the message names the one with the lowest number.
    if (!rules.allow_duplicates)
        for (int64_t n = 1; n <= state_->pool; ++n) {
            PlayerRecord r;
            std::memcpy(r.bytes.data(), &f.players[static_cast<size_t>(n - 1) * player_record_size],
                        player_record_size);
            state_->players.emplace(likeness(r), n);
        }
}

ImportPlanner::~ImportPlanner() = default;

// Works one row into plan.after: parse the cells, settle which player is meant, store the cells in
// a copy of him, then place the records. His other records go into their images before his own
// record does, because it holds their numbers. Once a row has been placed nothing takes it back,
// so the checks come first.
void ImportPlanner::add(const InputRow& row) {
    State& st = *state_;
    ImportPlan& plan = st.plan;
    if (!plan.disk_problems.empty()) return;
    std::vector<ImportProblem>& problems = st.problems;
    PoolFiles& f = plan.after;
    // Comparing with this size later tells whether this very row had a problem, so all of its bad
    // cells are reported before it is dropped.
    const size_t before = problems.size();
    std::vector<std::pair<const PlayerColumn*, CellValue>> given;
    std::optional<int64_t> number;
    for (const auto& [name, text] : row.cells) {
        const PlayerColumn* column = find_player_column(name);
        // An unknown name was reported by the reader already, and a cell without text leaves the
        // player's field as it is. An import can therefore not clear a field by leaving its cell
        // empty.
        if (!column || !text) continue;
        const std::string cell = cell_trimmed(*text);
        if (cell.empty()) continue;
        // Names are handed over with their outer blanks, which belong to them, while other cells
        // go in trimmed. A name cell of blanks alone has been skipped just above.
        CellValue v = parse_cell(
            *column, column->kind == ColumnKind::last_name || column->kind == ColumnKind::first_name
                         ? std::string_view(*text)
                         : std::string_view(cell));
        if (!v.error.empty()) {
            problems.push_back({row.line, name, v.error});
            continue;
        }
        if (column->part == ColumnPart::pindex)
            number = v.number;
        else
            given.emplace_back(column, std::move(v));
    }

    // Which player the row is: one of the pool, or the next new one.
    int64_t n = 0;
    bool adding = false;
    // New numbers leave no gap. With 100 players on the disk, an empty pindex or 101 makes the
    // first new player and then an empty one or 102 the second; 102 on the first new row is
    // refused below.
    if (!number || *number == st.next) {
        n = st.next++;
        adding = true;
        if (n > pool_cap) {
            // Said once, on the first such row, with how many there are.
            if (!st.full_problem) {
                // An index and not a pointer, because the vector may move as it grows. The message
                // stays empty until finish knows how many rows came too late.
                st.full_problem = problems.size();
                problems.push_back({row.line, "pindex", ""});
            }
            ++st.past_full;
            return;
        }
    } else if (*number <= st.pool) {
        n = *number;
        // emplace leaves an existing entry alone, so for a second row on the same player `at`
        // still gives the line of the first.
        const auto [at, fresh] = st.changed_by.emplace(n, row.line);
        if (!fresh)
            problems.push_back({row.line, "pindex",
                                "player " + std::to_string(n) + " is changed by line " +
                                    std::to_string(at->second) + " already"});
    } else {
        problems.push_back({row.line, "pindex",
                            "player " + std::to_string(*number) + " is past the pool: it holds " +
                                std::to_string(st.next - 1) + " players, and a new one is " +
                                std::to_string(st.next) + " (or left empty)"});
    }
    // Up to here no image has been touched, so a row dropped at this point leaves plan.after as it
    // was.
    if (problems.size() != before) return;

    FullPlayer p = adding ? FullPlayer{} : full_player(f, n);
    // The player before the cells are stored; his record is compared with this one at the end to
    // see whether his own bytes changed.
    const FullPlayer old = p;
    bool positions = false, specialties = false, count_given[2] = {false, false};
    std::array<bool, rpkcol_rows> row_changed{};
    std::array<bool, stat_kinds> stat_changed{};
    bool locator_changed = false;
    for (const auto& [column, value] : given) {
        // A cell for which store_cell answers false marks nothing as changed, but a count still
        // has to be noted as given. Otherwise a row with a new position and position_count at its
        // present value would have that count replaced by highest_used.
        if (!store_cell(*column, value, p)) {
            if (column->name == "position_count") count_given[0] = true;
            if (column->name == "specialty_count") count_given[1] = true;
            continue;
        }
        if (column->part == ColumnPart::rpkcol) row_changed[static_cast<size_t>(column->a)] = true;
        if (column->part == ColumnPart::stat) stat_changed[static_cast<size_t>(column->a)] = true;
        if (column->part == ColumnPart::locator) locator_changed = true;
        if (column->kind == ColumnKind::position) positions = true;
        if (column->kind == ColumnKind::specialty) specialties = true;
        if (column->name == "position_count") count_given[0] = true;
        if (column->name == "specialty_count") count_given[1] = true;
    }
    // The counts follow the entries when the row does not give them.
    if (positions && !count_given[0])
        p.record.set_position_count(highest_used(p.record, PlayerRecord::position_entries_offset));
    if (specialties && !count_given[1])
        p.record.set_specialty_count(
            highest_used(p.record, PlayerRecord::specialty_entries_offset));

    if (adding) {
        // A player is found by his name: a new one without a last name is a mistake, as is
        // the same spreadsheet row brought in twice.
        if (p.record.last_name().empty()) {
            problems.push_back({row.line, "last_name", "a new player needs a last name"});
            // The number taken above is given back, so the next new player gets it and the
            // numbering keeps no hole.
            --st.next;
            return;
        }
        if (!st.rules.allow_duplicates) {
            // The test runs on the finished record, after the cells are stored, so it compares
            // names, position and jersey in the form the disk keeps them.
            const auto like = st.players.find(likeness(p.record));
            if (like != st.players.end()) {
                const FullPlayer twin = full_player(f, like->second);
                problems.push_back({row.line, "(row)",
                                    "player " + numbered_name(twin.record, like->second) +
                                        " has this name, first position and jersey already "
                                        "(--allow-duplicates adds him all the same)"});
                --st.next;
                return;
            }
        }
        bool disk_given = false;
        for (const auto& g : given) disk_given = disk_given || g.first->name == "player_disk";
        // A row that names no disk for its new player gets the number of the disk he is being
        // added to.
        if (!disk_given) p.record.set_player_disk(st.disk);
        for (int row_n = 0; row_n < rpkcol_rows; ++row_n) {
            auto& r = p.rows[static_cast<size_t>(row_n)];
            // A new player gets a record of his own for each rpkcol row, even where the import
            // gave no cell for it. A stat kind without cells is treated differently: its reference
            // becomes 0 and no record is made.
            if (!r) r.emplace();
            p.record.set_rpkcol_ref(row_n, append_record(f.rpkcol, r->data(), rpkcol_record_size));
            st.uses.rpkcol.push_back(1);
        }
        for (int k = 0; k < stat_kinds; ++k) {
            const auto& s = p.stats[static_cast<size_t>(k)];
            if (!s) {
                p.record.set_stat_ref(k, 0);
                continue;
            }
            p.record.set_stat_ref(
                k, append_record(f.stats[static_cast<size_t>(k)], s->bytes.data(), s->size()));
            st.uses.stats[static_cast<size_t>(k)].push_back(1);
        }
        // Appended last, when the record holds the numbers of all the records made above. The
        // locator is written even if none was given, as zeros, so that LOCATORS reaches player n.
        append_record(f.players, p.record.bytes.data(), player_record_size);
        put_locator(f.locators, n, p.locator.value_or(std::array<uint8_t, 4>{}));
        plan.added.push_back(n);
        return;
    }

    // Only records with a changed cell are placed, so one that is shared and untouched stays
    // shared. The reference is stored again each time, because place_record may have moved the
    // player to a new record at the end.
    for (int row_n = 0; row_n < rpkcol_rows; ++row_n)
        if (row_changed[static_cast<size_t>(row_n)])
            p.record.set_rpkcol_ref(
                row_n,
                place_record(f.rpkcol, st.uses.rpkcol, p.record.rpkcol_ref(row_n),
                             p.rows[static_cast<size_t>(row_n)]->data(), rpkcol_record_size));
    for (int k = 0; k < stat_kinds; ++k)
        if (stat_changed[static_cast<size_t>(k)]) {
            const StatRecord& s = *p.stats[static_cast<size_t>(k)];
            p.record.set_stat_ref(k, place_record(f.stats[static_cast<size_t>(k)],
                                                  st.uses.stats[static_cast<size_t>(k)],
                                                  p.record.stat_ref(k), s.bytes.data(), s.size()));
        }
    if (locator_changed) put_locator(f.locators, n, *p.locator);
    const bool record_changed = p.record.bytes != old.record.bytes;
    if (record_changed)
        std::memcpy(record_at(f.players, n, player_record_size), p.record.bytes.data(),
                    player_record_size);
    // A record changed in place leaves the player's own bytes as they were, so comparing those is
    // not enough. Without the flags such a player would be missing from plan.changed, and his team
    // would not be recomputed.
    if (record_changed || locator_changed ||
        std::any_of(row_changed.begin(), row_changed.end(), [](bool b) { return b; }) ||
        std::any_of(stat_changed.begin(), stat_changed.end(), [](bool b) { return b; }))
        plan.changed.push_back(n);
}

// To be called once, after the last row: the plan is moved out of the state, and the planner has
// nothing useful left afterwards. It also writes the message that add left empty for a full pool.
ImportPlan ImportPlanner::finish() {
    State& st = *state_;
    ImportPlan& plan = st.plan;
    if (st.full_problem)
        st.problems[*st.full_problem].message =
            "the pool is full: it holds at most 1,449 players, and " +
            std::to_string(st.past_full) +
            (st.past_full == 1 ? " row from here on would add one more"
                               : " rows from here on would add more");
    // The changed players come in the order of the rows; sorted, they fold into runs in the
    // summary.
    std::sort(plan.changed.begin(), plan.changed.end());
    if (!plan.changed.empty()) {
        const std::set<int64_t> changed(plan.changed.begin(), plan.changed.end());
        for (const TeamRecord& team : placed_team_records()) {
            // A team with an empty place inside its count, or a count too large, cannot be
            // recomputed, so it is left out here rather than in apply_import.
            if (!roster_whole(team)) continue;
            bool holds = false;
            for (int k = 1; k <= team.roster_count(); ++k)
                holds = holds || changed.count(team.roster_player(k));
            if (holds) plan.teams.push_back(team.tslot());
        }
        std::sort(plan.teams.begin(), plan.teams.end());
    }
    return std::move(plan);
}

ImportPlan plan_import(const std::vector<InputRow>& rows, std::vector<ImportProblem>& problems,
                       ImportRules rules) {
    ImportPlanner planner(problems, rules);
    for (const InputRow& row : rows) planner.add(row);
    return planner.finish();
}

namespace {

// One file of the pool: its base name, where its image lies in PoolFiles, and its record size. For
// a stat file `image` is null and `stat` is the index into the stats array, so the bytes must be
// fetched through image_of, which picks the right one.
struct FileStep {
    const char* base;
    std::vector<uint8_t> PoolFiles::*image;
    size_t size;
    int stat = -1;
};

const std::vector<uint8_t>& image_of(const PoolFiles& f, const FileStep& s) {
    return s.stat >= 0 ? f.stats[static_cast<size_t>(s.stat)] : f.*(s.image);
}

// In both orders RPKCOL and the stat files precede PLAYERS, whose records hold references into
// them. players_last also moves LOCATORS ahead, so that the players are the last of the pool files
// to change.
std::vector<FileStep> write_order(bool players_last) {
    std::vector<FileStep> steps;
    steps.push_back({"RPKCOL", &PoolFiles::rpkcol, rpkcol_record_size});
    for (int k = 0; k < stat_kinds; ++k)
        steps.push_back({stat_files[static_cast<size_t>(k)].base, nullptr,
                         static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size), k});
    if (players_last) {
        steps.push_back({"LOCATORS", &PoolFiles::locators, locator_entry_size});
        steps.push_back({"PLAYERS", &PoolFiles::players, player_record_size});
    } else {
        steps.push_back({"PLAYERS", &PoolFiles::players, player_record_size});
        steps.push_back({"LOCATORS", &PoolFiles::locators, locator_entry_size});
    }
    return steps;
}

}  // namespace

// The import in the log's words: what plan_summary says it did, on one line.
std::string import_words(const ImportPlan& plan) {
    std::string words;
    for (const std::string& line : plan_summary(plan, true))
        words += (words.empty() ? "" : "; ") + line;
    return words;
}

void apply_import(const ImportPlan& plan) {
    if (plan.empty()) return;
    // The journal keeps what the change alters, so that a kill at any point leaves the disk
    // as it was (recovery at the next start undoes a part-made change): the lengths of the
    // files only appended to, the bytes of those written in place.
    Journal journal("import");
    for (const FileStep& s : write_order(false)) {
        const std::vector<uint8_t>& old = image_of(plan.before, s);
        const std::vector<uint8_t>& now = image_of(plan.after, s);
        // If the old image is the beginning of the new one, the file has only grown, and its
        // length is enough to undo that: 40 records that became 42 with the first 40 alike are
        // noted as appends. A file that differs within its old length has its bytes kept, and an
        // unchanged one is not named at all.
        if (std::equal(old.begin(), old.end(), now.begin(),
                       now.begin() + static_cast<long>(std::min(old.size(), now.size()))) &&
            now.size() >= old.size()) {
            if (now.size() > old.size()) journal.appends(s.base);
        } else {
            journal.keeps(s.base);
        }
    }
    // The loop over plan.teams may save team records, so TEAMS has to be in the journal before
    // that as well.
    if (!plan.teams.empty()) journal.keeps("TEAMS");
    journal.derives_indexes().says(import_words(plan));
    // Must come after all the files are named and before the first write below, since the undoing
    // depends on what the journal holds by then.
    journal.begin();
    // New records at the ends of the files: nothing points at them until the players do.
    for (const FileStep& s : write_order(false)) {
        const std::vector<uint8_t>& old = image_of(plan.before, s);
        const std::vector<uint8_t>& now = image_of(plan.after, s);
        if (now.size() > old.size())
            open_disk_file(s.base).write_at(static_cast<int64_t>(old.size()),
                                            now.data() + old.size(), now.size() - old.size());
    }
    // Records changed in place, each whole; the players last.
    for (const FileStep& s : write_order(true)) {
        const std::vector<uint8_t>& old = image_of(plan.before, s);
        const std::vector<uint8_t>& now = image_of(plan.after, s);
        std::optional<DiskFile> file;
        // Goes only as far as the old length, as the bytes beyond it were written by the loop
        // above. Records that are equal are skipped, and a file without a changed record is not
        // even opened.
        for (size_t at = 0; at + s.size <= old.size(); at += s.size) {
            if (std::memcmp(&old[at], &now[at], s.size) == 0) continue;
            if (!file) file.emplace(open_disk_file(s.base));
            file->write_at(static_cast<int64_t>(at), &now[at], s.size);
        }
    }
    for (const int tslot : plan.teams) {
        // load_team makes the team the current one, which redo_locators then works on. It is saved
        // only if its bytes really differ, so a change that does not touch the summaries writes
        // nothing to the team.
        load_team(tslot);
        const TeamRecord before = current_team();
        redo_locators();
        if (current_team().bytes != before.bytes) save_team();
    }
    // Done once, after all the players are in place, and before the commit, so that a stop during
    // the rebuild is still covered by the journal.
    rebuild_sort_indexes();
    journal.commit();
}

namespace {

// A cell as the dry run shows it: a text as it is, "none" for what is not there.
std::string shown_value(const json& v) {
    if (v.is_null()) return "none";
    if (v.is_string()) return shown_bytes(v.get<std::string>());
    return v.dump();
}

// Each field of the player that the plan changes, as "rating_1 3 -> 9".
std::string changed_fields(const ImportPlan& plan, int64_t n) {
    // Each state is read through its own images, so what is compared is the content the references
    // lead to. A player whose shared record was copied to the end therefore shows just the fields
    // that differ, not the move.
    const FullPlayer old = full_player(plan.before, n), now = full_player(plan.after, n);
    std::string out;
    for (const PlayerColumn& c : full_player_columns()) {
        // Where his records lie follows from the rest.
        if (c.part == ColumnPart::pindex || c.part == ColumnPart::team ||
            c.kind == ColumnKind::reference)
            continue;
        const json a = column_value(c, old, n), b = column_value(c, now, n);
        if (a == b) continue;
        if (!out.empty()) out += ", ";
        out += c.name + " " + shown_value(a) + " -> " + shown_value(b);
    }
    return out;
}

}  // namespace

// Serves both the dry run and the log. With `done` it speaks of what was done and gives the
// numbers only; without it each player gets a line of his own, and a last line says that nothing
// was written.
std::vector<std::string> plan_summary(const ImportPlan& plan, bool done) {
    std::vector<std::string> lines;
    if (plan.empty()) {
        lines.push_back("nothing to change: every row matches the disk");
        return lines;
    }
    if (!plan.added.empty()) {
        lines.push_back(std::string(done ? "added " : "would add ") +
                        players_text(plan.added.size()) + ": " + number_list(plan.added));
        if (!done)
            for (const int64_t n : plan.added)
                lines.push_back("  " + numbered_name(full_player(plan.after, n).record, n));
    }
    if (!plan.changed.empty()) {
        lines.push_back(std::string(done ? "changed " : "would change ") +
                        players_text(plan.changed.size()) + ": " + number_list(plan.changed));
        // The name comes from plan.before, so a player being renamed is listed under the name he
        // still has on the disk, with the new one among his changed fields.
        if (!done)
            for (const int64_t n : plan.changed)
                lines.push_back("  " + numbered_name(full_player(plan.before, n).record, n) + ": " +
                                changed_fields(plan, n));
    }
    if (!plan.teams.empty()) {
        std::vector<int64_t> teams(plan.teams.begin(), plan.teams.end());
        lines.push_back(std::string(done ? "recomputed" : "would recompute") +
                        " the locator summaries of tslots " + number_list(teams));
    }
    lines.push_back(done ? "rebuilt the twenty sort indexes"
                         : "would rebuild the twenty sort indexes");
    if (!done) lines.push_back("nothing was written (--dry-run)");
    return lines;
}

}  // namespace td
