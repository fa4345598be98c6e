// A small CSV reader for the tests: quoted fields with doubled quotes, commas and line
// breaks inside them; a row per line otherwise.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace td::test {

using CsvRows = std::vector<std::vector<std::string>>;

inline CsvRows read_csv(const std::string& text) {
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The rows after the header, each by column name.
using CsvRecord = std::map<std::string, std::string>;
inline std::vector<CsvRecord> csv_records(const CsvRows& rows) {
    std::vector<CsvRecord> records;
    for (size_t r = 1; r < rows.size(); ++r) {
        CsvRecord record;
        for (size_t i = 0; i < rows[r].size() && i < rows[0].size(); ++i)
            record[rows[0][i]] = rows[r][i];
        records.push_back(record);
    }
    return records;
}

}  // namespace td::test
