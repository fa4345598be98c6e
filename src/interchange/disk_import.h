// Bringing players in: rows of a CSV or JSON file in the columns of `export players` (plain
// or --full) added to the pool of the disk in the current directory or changing players in
// place, every row validated before anything is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interchange/player_columns.h"

namespace td {

// A row of the file: where it starts and its cells by column name; an empty cell is none.
struct InputRow {
    int line = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> cells;
};

// What is wrong with a row: reported as FILE:LINE: column NAME: message.
struct ImportProblem {
    int line = 0;
    std::string column;
    std::string message;
};
std::string problem_line(const std::string& file, const ImportProblem& problem);

// The rows of a CSV file (a header row, then one row a record; quoted fields may hold
// commas, quotes and line breaks) or of a JSON array of objects.
std::vector<InputRow> read_csv_rows(const std::string& text, std::vector<ImportProblem>& problems);
std::vector<InputRow> read_json_rows(const std::string& text, std::vector<ImportProblem>& problems);
// JSON when the file name ends in .json or the text starts with '['; CSV otherwise.
bool looks_like_json(const std::string& file, const std::string& text);

// What an import does: the pool files before and after, and who changes.
struct ImportPlan {
    PoolFiles before, after;
    std::vector<int64_t> added, changed;
    std::vector<int> teams;                  // tslots whose locator summaries are recomputed
    std::vector<std::string> disk_problems;  // files the import cannot write to as they are
    bool empty() const { return added.empty() && changed.empty(); }
};

// Validates the rows against the disk in the current directory and works out every write,
// writing nothing. Problems are added to `problems`, in the order of the rows.
ImportPlan plan_import(const std::vector<InputRow>& rows, std::vector<ImportProblem>& problems);

// Writes a validated plan: the records appended to each file first (RPKCOL, the ST_ files,
// PLAYERS, LOCATORS), then the records changed in place (PLAYERS last, so that no player
// points at a record not yet written), then the changed players' teams' locator summaries,
// then the twenty sort indexes; all of it under one journal, so that an import stopped at
// any point is undone whole.
void apply_import(const ImportPlan& plan);

// The lines that say what the plan does ("added 3 players: 1201-1203", ...).
std::vector<std::string> plan_summary(const ImportPlan& plan, bool done);

}  // namespace td
