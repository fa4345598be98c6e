// The rows of a file a season command reads (a schedule, a week's results): CSV with a
// header row, or a JSON array of objects, each row's cells by column name with the line it
// came from; and a team named in such a file, by tslot or "City Nickname".
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "season/schedule.h"

namespace td {

struct InputRow {
    int line = 0;
    std::map<std::string, std::string> cells;  // by column name as the header gives it
};

// Column names are compared without case, blanks, '_' or '-': "Home Score" is
// "home_score". A missing column, a bad CSV quote or JSON that is not an array of objects
// is a problem; the rows are only filled when there is none.
std::vector<FileProblem> read_input_rows(std::string_view text,
                                         const std::vector<std::string>& columns,
                                         std::vector<InputRow>& rows);

// A whole number within the range, as a file gives it (no sign, no blanks around).
bool whole_number(const std::string& text, int low, int high, int& out);

// The placed team a cell names, among the teams of one league (league >= 0) or of every
// league (-1); 0 with `problem` set when there is none or the name is not one team's.
int team_named(const std::string& text, int league, std::string& problem);

}  // namespace td
