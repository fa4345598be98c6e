#include "interchange/disk_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"

namespace td {

namespace {

using nlohmann::json;

std::string trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

int line_at(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// Where each element of the top-level array starts.
std::vector<size_t> element_starts(const std::string& text) {
    std::vector<size_t> starts;
    int depth = 0;
    bool in_string = false, escaped = false, expect = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (expect && depth == 1 && c != ']') starts.push_back(i);
        expect = false;
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth == 1 && c == '[') expect = true;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expect = true;
        }
    }
    return starts;
}

// The number of records of the size an image holds whole; -1 when it ends in a part.
int64_t whole_records(const std::vector<uint8_t>& image, size_t size) {
    return image.size() % size ? -1 : static_cast<int64_t>(image.size() / size);
}

uint8_t* record_at(std::vector<uint8_t>& image, int64_t n, size_t size) {
    return image.data() + static_cast<size_t>(n - 1) * size;
}

// Appends a record to an image; its number.
int append_record(std::vector<uint8_t>& image, const uint8_t* bytes, size_t size) {
    image.insert(image.end(), bytes, bytes + size);
    return static_cast<int>(image.size() / size);
}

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
    if (held) --uses[static_cast<size_t>(ref)];
    const int made = append_record(image, bytes, size);
    uses.push_back(1);
    return made;
}

void put_locator(std::vector<uint8_t>& image, int64_t n, const std::array<uint8_t, 4>& entry) {
    const size_t end = static_cast<size_t>(n) * locator_entry_size;
    if (image.size() < end) image.resize(end, 0);
    std::memcpy(&image[end - locator_entry_size], entry.data(), locator_entry_size);
}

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
        teams.resize(file.read_at(0, teams.data(), teams.size()));
    }
    std::vector<TeamRecord> out;
    for (const int t : placed_tslots()) {
        if (static_cast<size_t>(t) * team_record_size > teams.size()) continue;
        TeamRecord r;
        std::memcpy(r.bytes.data(), &teams[static_cast<size_t>(t - 1) * team_record_size],
                    team_record_size);
        if (r.tslot() == t) out.push_back(r);
    }
    return out;
}

// A team whose summaries redo_locators can recompute: places 1..roster_count hold players.
bool roster_whole(const TeamRecord& r) {
    if (r.roster_count() > roster_places) return false;
    for (int k = 1; k <= r.roster_count(); ++k)
        if (r.roster_player(k) < 1) return false;
    return true;
}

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

std::string problem_line(const std::string& file, const ImportProblem& p) {
    return file + ":" + std::to_string(p.line) + ": column " + p.column + ": " + p.message;
}

bool looks_like_json(const std::string& file, const std::string& text) {
    if (file.size() >= 5) {
        std::string ext = file.substr(file.size() - 5);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".json") return true;
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '[';
}

std::vector<InputRow> read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems) {
    struct Record {
        int line;
        std::vector<std::string> fields;
        std::vector<bool> quoted;
    };
    std::vector<Record> records;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 1;
    while (i < text.size()) {
        Record r{line, {}, {}};
        std::string field;
        bool quoted = false, ended = false;
        while (!ended) {
            if (i < text.size() && text[i] == '"' && field.empty() && !quoted) {
                quoted = true;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                if (!closed) {
                    problems.push_back({r.line, "(row)", "a quoted field is not closed"});
                    return {};
                }
                continue;
            }
            if (i >= text.size() || text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] == '\n'))) {
                r.fields.push_back(field);
                r.quoted.push_back(quoted);
                if (i < text.size() && text[i] == '\r') ++i;
                if (i < text.size()) ++i, ++line;
                ended = true;
            } else if (text[i] == ',') {
                r.fields.push_back(field);
                r.quoted.push_back(quoted);
                field.clear();
                quoted = false;
                ++i;
            } else {
                field += text[i++];
            }
        }
        const bool blank = r.fields.size() == 1 && !r.quoted[0] && trim(r.fields[0]).empty();
        if (!blank) records.push_back(std::move(r));
    }
    std::vector<InputRow> rows;
    if (records.empty()) {
        problems.push_back({1, "(row)", "no header row"});
        return rows;
    }
    const Record& header = records.front();
    std::vector<std::string> names;
    for (const std::string& f : header.fields) names.push_back(trim(f));
    for (size_t r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        InputRow row;
        row.line = rec.line;
        if (rec.fields.size() > names.size()) {
            problems.push_back({rec.line, std::to_string(names.size() + 1),
                                "the row has " + std::to_string(rec.fields.size()) +
                                    " fields, the header " + std::to_string(names.size())});
            continue;
        }
        for (size_t c = 0; c < rec.fields.size(); ++c) {
            const std::string value = rec.quoted[c] ? rec.fields[c] : trim(rec.fields[c]);
            if (value.empty())
                row.cells.emplace_back(names[c], std::nullopt);
            else
                row.cells.emplace_back(names[c], value);
        }
        rows.push_back(std::move(row));
    }
    // The header's names are checked once, on its own line.
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!find_player_column(name))
            problems.push_back({header.line, name.empty() ? "\"\"" : name, "not a player column"});
        else if (!seen.insert(name).second)
            problems.push_back({header.line, name, "given twice"});
    }
    return rows;
}

std::vector<InputRow> read_json_rows(const std::string& text,
                                     std::vector<ImportProblem>& problems) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        problems.push_back({line_at(text, e.byte > 0 ? e.byte - 1 : 0), "(row)",
                            std::string("not JSON: ") + e.what()});
        return {};
    }
    if (!doc.is_array()) {
        problems.push_back({1, "(row)", "not a JSON array of players"});
        return {};
    }
    // The line of each element, counted on from the one before.
    const std::vector<size_t> starts = element_starts(text);
    std::vector<int> lines;
    size_t counted = 0;
    int line = 1;
    for (const size_t start : starts) {
        line += static_cast<int>(std::count(text.begin() + static_cast<long>(counted),
                                            text.begin() + static_cast<long>(start), '\n'));
        counted = start;
        lines.push_back(line);
    }
    std::vector<InputRow> rows;
    for (size_t i = 0; i < doc.size(); ++i) {
        InputRow row;
        row.line = i < lines.size() ? lines[i] : 1;
        const json& object = doc[i];
        if (!object.is_object()) {
            problems.push_back({row.line, "(row)", "not an object"});
            continue;
        }
        bool bad = false;
        for (const auto& [key, value] : object.items()) {
            if (!find_player_column(key)) {
                problems.push_back({row.line, key, "not a player column"});
                bad = true;
            } else if (value.is_null()) {
                row.cells.emplace_back(key, std::nullopt);
            } else if (value.is_string()) {
                const std::string s = value.get<std::string>();
                if (s.empty())
                    row.cells.emplace_back(key, std::nullopt);
                else
                    row.cells.emplace_back(key, s);
            } else if (value.is_number()) {
                row.cells.emplace_back(key, value.dump());
            } else {
                problems.push_back({row.line, key, "neither a number nor a text"});
                bad = true;
            }
        }
        if (!bad) rows.push_back(std::move(row));
    }
    return rows;
}

ImportPlan plan_import(const std::vector<InputRow>& rows, std::vector<ImportProblem>& problems) {
    ImportPlan plan;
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
    if (!plan.disk_problems.empty()) return plan;

    const int disk = read_disk_number();
    const int64_t pool = f.player_count();
    int64_t next = pool + 1;
    Uses uses = count_uses(f);
    std::map<int64_t, int> changed_by;  // player number -> the line that changes him

    for (const InputRow& row : rows) {
        const size_t before = problems.size();
        std::vector<std::pair<const PlayerColumn*, CellValue>> given;
        std::optional<int64_t> number;
        for (const auto& [name, text] : row.cells) {
            const PlayerColumn* column = find_player_column(name);
            if (!column || !text) continue;
            const std::string cell = trim(*text);
            if (cell.empty()) continue;
            CellValue v = parse_cell(*column, column->kind == ColumnKind::last_name ||
                                                      column->kind == ColumnKind::first_name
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
        if (!number || *number == next) {
            n = next++;
            adding = true;
            if (n > pool_cap)
                problems.push_back(
                    {row.line, "pindex", "the pool is full: it holds at most 1,449 players"});
        } else if (*number <= pool) {
            n = *number;
            const auto [at, fresh] = changed_by.emplace(n, row.line);
            if (!fresh)
                problems.push_back({row.line, "pindex",
                                    "player " + std::to_string(n) + " is changed by line " +
                                        std::to_string(at->second) + " already"});
        } else {
            problems.push_back({row.line, "pindex",
                                "player " + std::to_string(*number) +
                                    " is past the pool: it holds " + std::to_string(next - 1) +
                                    " players, and a new one is " + std::to_string(next) +
                                    " (or left empty)"});
        }
        if (problems.size() != before) continue;

        FullPlayer p = adding ? FullPlayer{} : full_player(f, n);
        const FullPlayer old = p;
        bool positions = false, specialties = false, count_given[2] = {false, false};
        std::array<bool, rpkcol_rows> row_changed{};
        std::array<bool, stat_kinds> stat_changed{};
        bool locator_changed = false;
        for (const auto& [column, value] : given) {
            if (!store_cell(*column, value, p)) {
                if (column->name == "position_count") count_given[0] = true;
                if (column->name == "specialty_count") count_given[1] = true;
                continue;
            }
            if (column->part == ColumnPart::rpkcol)
                row_changed[static_cast<size_t>(column->a)] = true;
            if (column->part == ColumnPart::stat)
                stat_changed[static_cast<size_t>(column->a)] = true;
            if (column->part == ColumnPart::locator) locator_changed = true;
            if (column->kind == ColumnKind::position) positions = true;
            if (column->kind == ColumnKind::specialty) specialties = true;
            if (column->name == "position_count") count_given[0] = true;
            if (column->name == "specialty_count") count_given[1] = true;
        }
        // The counts follow the entries when the row does not give them.
        if (positions && !count_given[0])
            p.record.set_position_count(
                highest_used(p.record, PlayerRecord::position_entries_offset));
        if (specialties && !count_given[1])
            p.record.set_specialty_count(
                highest_used(p.record, PlayerRecord::specialty_entries_offset));

        if (adding) {
            bool disk_given = false;
            for (const auto& g : given) disk_given = disk_given || g.first->name == "player_disk";
            if (!disk_given) p.record.set_player_disk(disk);
            for (int row_n = 0; row_n < rpkcol_rows; ++row_n) {
                auto& r = p.rows[static_cast<size_t>(row_n)];
                if (!r) r.emplace();
                p.record.set_rpkcol_ref(row_n,
                                        append_record(f.rpkcol, r->data(), rpkcol_record_size));
                uses.rpkcol.push_back(1);
            }
            for (int k = 0; k < stat_kinds; ++k) {
                const auto& s = p.stats[static_cast<size_t>(k)];
                if (!s) {
                    p.record.set_stat_ref(k, 0);
                    continue;
                }
                p.record.set_stat_ref(
                    k, append_record(f.stats[static_cast<size_t>(k)], s->bytes.data(), s->size()));
                uses.stats[static_cast<size_t>(k)].push_back(1);
            }
            append_record(f.players, p.record.bytes.data(), player_record_size);
            put_locator(f.locators, n, p.locator.value_or(std::array<uint8_t, 4>{}));
            plan.added.push_back(n);
            continue;
        }

        for (int row_n = 0; row_n < rpkcol_rows; ++row_n)
            if (row_changed[static_cast<size_t>(row_n)])
                p.record.set_rpkcol_ref(
                    row_n,
                    place_record(f.rpkcol, uses.rpkcol, p.record.rpkcol_ref(row_n),
                                 p.rows[static_cast<size_t>(row_n)]->data(), rpkcol_record_size));
        for (int k = 0; k < stat_kinds; ++k)
            if (stat_changed[static_cast<size_t>(k)]) {
                const StatRecord& s = *p.stats[static_cast<size_t>(k)];
                p.record.set_stat_ref(
                    k, place_record(f.stats[static_cast<size_t>(k)],
                                    uses.stats[static_cast<size_t>(k)], p.record.stat_ref(k),
                                    s.bytes.data(), s.size()));
            }
        if (locator_changed) put_locator(f.locators, n, *p.locator);
        const bool record_changed = p.record.bytes != old.record.bytes;
        if (record_changed)
            std::memcpy(record_at(f.players, n, player_record_size), p.record.bytes.data(),
                        player_record_size);
        if (record_changed || locator_changed ||
            std::any_of(row_changed.begin(), row_changed.end(), [](bool b) { return b; }) ||
            std::any_of(stat_changed.begin(), stat_changed.end(), [](bool b) { return b; }))
            plan.changed.push_back(n);
    }
    std::sort(plan.changed.begin(), plan.changed.end());

    if (!plan.changed.empty()) {
        const std::set<int64_t> changed(plan.changed.begin(), plan.changed.end());
        for (const TeamRecord& team : placed_team_records()) {
            if (!roster_whole(team)) continue;
            bool holds = false;
            for (int k = 1; k <= team.roster_count(); ++k)
                holds = holds || changed.count(team.roster_player(k));
            if (holds) plan.teams.push_back(team.tslot());
        }
        std::sort(plan.teams.begin(), plan.teams.end());
    }
    return plan;
}

namespace {

struct FileStep {
    const char* base;
    std::vector<uint8_t> PoolFiles::*image;
    size_t size;
    int stat = -1;
};

const std::vector<uint8_t>& image_of(const PoolFiles& f, const FileStep& s) {
    return s.stat >= 0 ? f.stats[static_cast<size_t>(s.stat)] : f.*(s.image);
}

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
        if (std::equal(old.begin(), old.end(), now.begin(),
                       now.begin() + static_cast<long>(std::min(old.size(), now.size()))) &&
            now.size() >= old.size()) {
            if (now.size() > old.size()) journal.appends(s.base);
        } else {
            journal.keeps(s.base);
        }
    }
    if (!plan.teams.empty()) journal.keeps("TEAMS");
    journal.derives_indexes().says(import_words(plan));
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
        for (size_t at = 0; at + s.size <= old.size(); at += s.size) {
            if (std::memcmp(&old[at], &now[at], s.size) == 0) continue;
            if (!file) file.emplace(open_disk_file(s.base));
            file->write_at(static_cast<int64_t>(at), &now[at], s.size);
        }
    }
    for (const int tslot : plan.teams) {
        load_team(tslot);
        const TeamRecord before = current_team();
        redo_locators();
        if (current_team().bytes != before.bytes) save_team();
    }
    rebuild_sort_indexes();
    journal.commit();
}

std::vector<std::string> plan_summary(const ImportPlan& plan, bool done) {
    std::vector<std::string> lines;
    if (plan.empty()) {
        lines.push_back("nothing to change: every row matches the disk");
        return lines;
    }
    if (!plan.added.empty())
        lines.push_back(std::string(done ? "added " : "would add ") +
                        players_text(plan.added.size()) + ": " + number_list(plan.added));
    if (!plan.changed.empty())
        lines.push_back(std::string(done ? "changed " : "would change ") +
                        players_text(plan.changed.size()) + ": " + number_list(plan.changed));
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
