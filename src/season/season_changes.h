// The season's changes to the team disk in the current directory, each whole: what it
// needs read and checked first (a bad season file refused with its line, the league, the
// file given), then every file it changes written under one journal, so that the disk is
// as it was before or as it is after, whatever ends the program on the way.
//
//     const SeasonOutcome out = enter_results_file({.file_name = "week3.csv", .text = text});
//     for (const std::string& line : out.problems) ... standard error ...
//     if (!out.error.empty()) ... standard error ...
//     if (out.done) ... print out.report ...
//
// A refusal writes nothing. A failed write ends the program as every write does, the
// journal undoing the change on the way out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "season/schedule.h"
#include "season/season_file.h"
#include "season/season_results.h"

namespace td {

struct SeasonOutcome {
    bool done = false;                  // written, or with a dry run what would be
    std::vector<std::string> problems;  // a file's problems, "FILE:LINE: column: ..." each
    std::string error;                  // why not, when it was refused
    std::string report;                 // what was done, for standard output
};

struct ScheduleRequest {
    int league = 0;  // 0-based
    ScheduleRules rules{};
    bool replace = false;  // a schedule without scores may be replaced
    // A schedule made elsewhere instead of by the rules: its name for the problems, its text.
    std::optional<std::string> from_name{}, from_text{};
};
// The league's current season gets the schedule (SEASON.NNN).
SeasonOutcome schedule_league(const ScheduleRequest& request);

struct ResultsRequest {
    std::string file_name{}, text{};
    bool dry_run = false;
    bool unscheduled = false;
};
// A week's scores (see season_results.h) into the season file and LEAGUE; the report is
// the changed leagues' standings.
SeasonOutcome enter_results_file(const ResultsRequest& request);
// The same for rows already read (the season screen's typed scores): checked, then
// entered and written, or refused with the problems by `file_name` and line.
SeasonOutcome enter_result_rows(const std::vector<ResultRow>& rows, const ResultsRequest& request);
// Week `week` of the league (0-based) taken back out of both files.
SeasonOutcome undo_results_week(int league, int week);

struct NewSeasonRequest {
    int league = 0;             // 0-based
    std::optional<int> year{};  // every team's year; else each one on
    bool dry_run = false;
};
// The league's places back to 0-0-0, its teams' years on (TEAMS), its season kept as
// history and a new one begun, in one change of LEAGUE, TEAMS and SEASON.NNN.
SeasonOutcome start_new_season(const NewSeasonRequest& request);

// The in-memory league table and the season file written in one journalled change, as
// results and the season screen save a week.
void write_league_and_season(const char* operation, const SeasonFile& season,
                             const std::string& words);
// What entering the rows did, in the log's words: "entered 16 games of week 3".
std::string results_words(const std::vector<ResultRow>& rows);

// The league's standings as text, a division a block, as the commands print them.
std::string standings_text(int league, const SeasonFile& season);

}  // namespace td
