// A week's scores into a league's season: every row checked against the schedule and the
// league first, then, only when all are sound, the games recorded in the season file and
// each result added to the won, lost or tied totals of both teams' places, each changed
// division re-sorted by the standing key. Taking a week back out puts both back as they
// were before it.
//
//     std::vector<ResultRow> rows = ...;            // from a file or the season screen
//     std::vector<FileProblem> problems = check_results(season, rows, options);
//     if (problems.empty()) enter_results(season, rows);   // league table and season file
//     ... then save both under one journal ...
//
// All of it works on the in-memory league table and the SeasonFile given; nothing here
// reads or writes a file, so a caller that finds a problem simply writes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "season/schedule.h"
#include "season/season_file.h"

namespace td {

// One game's result, its teams by tslot; `line` is where it came from, for the problems.
struct ResultRow {
    int line = 0;
    int week = 0;
    int home = 0, away = 0;
    int home_score = 0, away_score = 0;
};

struct ResultOptions {
    bool unscheduled = false;  // a game not on the schedule is added rather than refused
};

// Reads a results file, CSV (a header row of week, home, away, home score, away score) or
// JSON (an array of objects with those keys, home_score and away_score): a team by its
// tslot or its "City Nickname", an unknown one named with the nearest ("no team 'Bostn
// Harpooners' in league 1; did you mean Boston Harpooners?"), a score a whole number
// 0-255. `rows` holds the rows that have no problem, so that they can be checked further
// and every problem of the file reported at once.
std::vector<FileProblem> read_results(std::string_view text, std::vector<ResultRow>& rows);

// Every problem of the rows against the league table and the season: teams of one league,
// no team twice in a week, a game on the schedule (unless unscheduled), a week not
// entered yet, no total past 99.
std::vector<FileProblem> check_results(const SeasonFile& season, const std::vector<ResultRow>& rows,
                                       const ResultOptions& options);

// Records checked rows: returns the leagues they changed (0-based).
std::vector<int> enter_results(SeasonFile& season, const std::vector<ResultRow>& rows);

// Takes week `week` of the league's current season back out of the season file and the
// league table; an empty text when done, else why it cannot be (the week was not entered,
// a total would go below 0).
std::string undo_week(SeasonFile& season, int league, int week);

// The league a tslot is placed in (0-based), -1 when none.
int league_of(int tslot);

}  // namespace td
