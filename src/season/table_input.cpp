/*
 * Reads a table given as CSV or JSON into rows of text cells, and turns single cell texts into
 * numbers or teams. The first character that is not blank picks the format, and both paths produce
 * the same kind of row, so one check for empty cells serves both. Problems are gathered with their
 * lines, and the caller's rows are filled only when there are none. Team texts are matched against
 * the teams that hold places in the league table, by tslot or by name.
 */
#include "season/table_input.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace td {

namespace {

// Folds spellings of a column together: "Home Score", "home_score" and "HOME-SCORE" all become
// "homescore". Headers, JSON keys and required columns must all pass through here to meet.
std::string column_key(std::string_view name) {
    std::string key;
    for (const char c : name)
        if (c != ' ' && c != '_' && c != '-' && c != '\t')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The cast to unsigned char matters because tolower is undefined for negative values, which bytes
// above 127 can be.
std::string lower(std::string_view text) {
    std::string out;
    for (const char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// CSV records with the line each starts on; false at an unclosed quote.
bool csv_records(std::string_view text, std::vector<std::pair<int, std::vector<std::string>>>& out,
                 int& bad_line) {
    int line = 1;
    std::vector<std::string> record;
    std::string field;
    // A quote or a comma sets any, so a record holding just "" still counts although its field is
    // empty, while an empty line yields no record.
    bool quoted = false, any = false;
    int start = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the extra step skips its second
            // half; otherwise that half would close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A quoted field may span lines: the break stays in the text and is counted, while
                // start keeps the line where the record began.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            // A moved-from string has no promised content, so it is cleared before reuse.
            field.clear();
            any = true;
        } else if (c == '\n') {
            if (any || !field.empty()) {
                record.push_back(std::move(field));
                out.emplace_back(start, std::move(record));
            }
            record.clear();
            field.clear();
            any = false;
            start = ++line;
        } else if (c != '\r') {
            field += c;
            if (c != ' ' && c != '\t') any = true;
        }
    }
    if (quoted) {
        // An unclosed quote swallows the rest of the text, so the start of its record is a more
        // useful line than the end of the file.
        bad_line = start;
        return false;
    }
    // The last record may end without a newline.
    if (any || !field.empty()) {
        record.push_back(std::move(field));
        out.emplace_back(start, std::move(record));
    }
    return true;
}

// The line each object of the top-level array starts on.
std::vector<int> object_lines(std::string_view text) {
    // Expects text that has already parsed as JSON, so brackets are taken to balance.
    std::vector<int> lines;
    int line = 1, depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string; brackets within
            // strings are not counted either.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '{' || c == '[') {
            // Depth 1 is directly inside the outer array; anything nested deeper belongs to an
            // element already noted.
            if (depth == 1) lines.push_back(line);
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return lines;
}

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the table instead of all: "cat" to "cut" is 1.
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value one column to the left, which the loop has already
        // overwritten in row.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Nine digits at most always fit an int. The whole text must be digits, so "12a" and " 7" fail
// while "007" gives 7; out changes only on success.
bool whole_number(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a minus, so without the sign test "-0" would pass as 0.
    if (ec != std::errc() || end != text.data() + text.size() || text[0] == '-' || text[0] == '+')
        return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

std::vector<FileProblem> read_input_rows(std::string_view text,
                                         const std::vector<std::string>& columns,
                                         std::vector<TableRow>& rows) {
    rows.clear();
    std::vector<FileProblem> problems;
    std::vector<TableRow> read;
    // A spreadsheet's UTF-8 mark before the header is no part of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The blanks are skipped only to find the format; text keeps them, so line numbers still count
    // from the top.
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    // A lone object also goes to the JSON path, where it is told that an array is needed instead
    // of failing as a CSV header.
    if (first < text.size() && (text[first] == '[' || text[first] == '{')) {
        nlohmann::json document;
        try {
            document = nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            // The reported position can lie past the end when the text stops early, so it is
            // capped before newlines are counted up to it.
            const size_t at = std::min<size_t>(e.byte, text.size());
            const int line =
                1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
            return {{line, "", "not valid JSON"}};
        }
        if (!document.is_array()) return {{1, "", "JSON must be an array of objects, one a game"}};
        const std::vector<int> lines = object_lines(text);
        for (size_t i = 0; i < document.size(); ++i) {
            const int line = i < lines.size() ? lines[i] : 1;
            const nlohmann::json& item = document[i];
            if (!item.is_object()) {
                problems.push_back({line, "", "an object expected"});
                continue;
            }
            TableRow row{line, {}};
            for (const auto& [key, value] : item.items()) {
                std::string cell;
                if (value.is_string())
                    cell = value.get<std::string>();
                else if (value.is_number_integer() || value.is_number_unsigned())
                    cell = value.dump();
                else
                    cell = value.dump();  // judged as the text it is: no number, no team
                row.cells[column_key(key)] = trimmed(cell, " \t\r");
            }
            read.push_back(std::move(row));
        }
    } else {
        std::vector<std::pair<int, std::vector<std::string>>> records;
        int bad_line = 0;
        if (!csv_records(text, records, bad_line))
            return {{bad_line, "", "a quote that is never closed"}};
        if (records.empty()) return {{1, "", "the file is empty: a header row expected"}};
        std::vector<std::string> header;
        for (const std::string& name : records[0].second) header.push_back(column_key(name));
        for (const std::string& c : columns)
            if (std::find(header.begin(), header.end(), column_key(c)) == header.end())
                problems.push_back({records[0].first, "", "no column \"" + c + "\" in the header"});
        // Stops here because a missing column would otherwise be reported again as empty for every
        // row. Extra columns are accepted.
        if (!problems.empty()) return problems;
        for (size_t r = 1; r < records.size(); ++r) {
            TableRow row{records[r].first, {}};
            const auto& fields = records[r].second;
            // A surplus field has no header to be filed under. A shorter record passes, and the
            // check below catches any required cell it lacks.
            if (fields.size() > header.size()) {
                problems.push_back({row.line, "", "more fields than the header has columns"});
                continue;
            }
            for (size_t i = 0; i < fields.size(); ++i)
                row.cells[header[i]] = trimmed(fields[i], " \t\r");
            read.push_back(std::move(row));
        }
    }
    // A cell that is absent and one that is blank count alike. The find comes first so that the
    // lookup by key does not insert a missing cell.
    for (TableRow& row : read)
        for (const std::string& c : columns)
            if (row.cells.find(column_key(c)) == row.cells.end() ||
                row.cells[column_key(c)].empty())
                problems.push_back({row.line, c, "empty"});
    // Row problems were added before the empty cells, so sorting puts them in file order; being
    // stable, it keeps column order within a line.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const FileProblem& a, const FileProblem& b) { return a.line < b.line; });
    if (problems.empty()) rows = std::move(read);
    return problems;
}

// Converts the name to UTF-8 so that it can be compared with typed text and shown in messages.
std::string team_text(int tslot) {
    return cp437_text_to_utf8(team_name(tslot).display_name(29));
}

// Gives the tslot with problem empty, or 0 with problem filled. A negative league searches every
// league's places.
int team_named(const std::string& text, int league, std::string& problem) {
    problem.clear();
    const std::string where =
        league >= 0 ? "in league " + std::to_string(league + 1) : std::string("on this disk");
    std::vector<PlaceOfTeam> places;
    for (const PlaceOfTeam& p : existing_places())
        if ((league < 0 || p.league == league) && valid_tslot(p.standing.tslot()))
            places.push_back(p);
    int number = 0;
    // A leading digit settles that a tslot is meant; such text is never tried as a name.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        if (!whole_number(text, 1, max_tslots, number)) {
            problem = "no team with tslot " + text + " " + where;
            return 0;
        }
        // Being in range is not enough: the tslot must also hold a place in the leagues searched.
        for (const PlaceOfTeam& p : places)
            if (p.standing.tslot() == number) return number;
        problem = "no team with tslot " + text + " " + where;
        return 0;
    }
    const std::string wanted = lower(text);
    std::vector<int> found;
    // The same tslot met twice counts once, so only different teams sharing a name are ambiguous.
    for (const PlaceOfTeam& p : places) {
        const int t = p.standing.tslot();
        if (lower(team_text(t)) == wanted &&
            std::find(found.begin(), found.end(), t) == found.end())
            found.push_back(t);
    }
    if (found.size() == 1) return found[0];
    if (found.size() > 1) {
        problem = "more than one team is called '" + text + "' " + where + ": give its tslot";
        return 0;
    }
    problem = "no team '" + text + "' " + where;
    // On equal distances the first name met is kept. The limit grows with the name: 18 characters
    // allow 6 edits, 11 or fewer allow 3.
    size_t best = SIZE_MAX;
    std::string nearest;
    for (const PlaceOfTeam& p : places) {
        const std::string name = team_text(p.standing.tslot());
        const size_t d = edit_distance(wanted, lower(name));
        if (d < best) {
            best = d;
            nearest = name;
        }
    }
    // A name that shares little with the one typed is no help.
    if (!nearest.empty() && best <= std::max<size_t>(3, nearest.size() / 3))
        problem += "; did you mean " + nearest + "?";
    return 0;
}

}  // namespace td
