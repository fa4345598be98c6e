// Bringing players in: rows of a CSV or JSON file in the columns of `export players` (plain
// or --full) added to the pool of the disk in the current directory or changing players in
// place, every row validated before anything is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interchange/player_columns.h"
#include "interchange/text_source.h"

namespace td {

// A row of the file: where it starts and its cells by column name; an empty cell is none.
struct InputRow {
    int line = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> cells;
};

// What is wrong with a row: reported as FILE:LINE: column NAME: message, or FILE:LINE:
// message for what is wrong with the file itself (no column).
struct ImportProblem {
    int line = 0;
    std::string column;
    std::string message;
};
// Bytes of the file that are not printable text are shown as \xNN.
std::string problem_line(const std::string& file, const ImportProblem& problem);

// Each row as it is read, so that a file is never held as rows whole.
using RowSink = std::function<void(InputRow&&)>;

// The rows of a CSV file (a header row, then one row a record; quoted fields may hold
// commas, quotes and line breaks; a row of empty cells, as spreadsheets write for a
// formatted empty line, is no row) or of a JSON array of objects (a key given twice in one
// object, a number for a text field and anything after the array are problems). Neither
// throws: a file that is not text (UTF-16, a NUL byte, lines ending in CR only) or not
// JSON is one problem at its line.
void read_csv_rows(TextSource& text, std::vector<ImportProblem>& problems, const RowSink& sink);
void read_json_rows(TextSource& text, std::vector<ImportProblem>& problems, const RowSink& sink);
void read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems,
                   const RowSink& sink);
void read_json_rows(const std::string& text, std::vector<ImportProblem>& problems,
                    const RowSink& sink);
std::vector<InputRow> read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems);
std::vector<InputRow> read_json_rows(const std::string& text, std::vector<ImportProblem>& problems);
// What the JSON parser's error says, for a message of ours: "not JSON: ..." without the
// library's markers or the raw bytes it read last.
std::string json_error_text(const nlohmann::detail::exception& e, const std::string& token);
// JSON when the file name ends in .json or the text starts with '['; CSV otherwise.
bool looks_like_json(const std::string& file, TextSource& text);
bool looks_like_json(const std::string& file, const std::string& text);

// What the user allows an import beyond the checks.
struct ImportRules {
    // A new row whose last and first name, first position and jersey match a player of the
    // disk adds him all the same (else the row is refused with the player's number).
    bool allow_duplicates = false;
};

// What an import does: the pool files before and after, and who changes.
struct ImportPlan {
    PoolFiles before, after;
    std::vector<int64_t> added, changed;
    std::vector<int> teams;                  // tslots whose locator summaries are recomputed
    std::vector<std::string> disk_problems;  // files the import cannot write to as they are
    bool empty() const { return added.empty() && changed.empty(); }
};

// Validates rows against the disk in the current directory and works out every write,
// writing nothing: each row as it comes (add), the plan at the end (finish). Problems are
// added to `problems`, in the order of the rows.
class ImportPlanner {
public:
    explicit ImportPlanner(std::vector<ImportProblem>& problems, ImportRules rules = {});
    ~ImportPlanner();
    void add(const InputRow& row);
    ImportPlan finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
ImportPlan plan_import(const std::vector<InputRow>& rows, std::vector<ImportProblem>& problems,
                       ImportRules rules = {});

// Writes a validated plan: the records appended to each file first (RPKCOL, the ST_ files,
// PLAYERS, LOCATORS), then the records changed in place (PLAYERS last, so that no player
// points at a record not yet written), then the changed players' teams' locator summaries,
// then the twenty sort indexes; all of it under one journal, so that an import stopped at
// any point is undone whole.
void apply_import(const ImportPlan& plan);

// The lines that say what the plan does ("added 3 players: 1201-1203", ...); before it is
// done, also each player by name, with each changed field as old -> new.
std::vector<std::string> plan_summary(const ImportPlan& plan, bool done);

}  // namespace td
