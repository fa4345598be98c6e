// The season file SEASON.NNN: for each league, its seasons (the current one last, the
// ones before kept as history), each a schedule of weeks of games by tslot and the scores
// of the games played.
//
// How an operation uses it:
//
//     SeasonFile season;
//     if (SeasonError e = load_season_file(season); !e.message.empty()) refuse(e);
//     LeagueSeason& league = season.league(l);       // made when the league has none yet
//     ... change the current season ...
//     Journal journal("results");
//     journal.keeps("LEAGUE").keeps(season_file_base);
//     journal.begin();
//     save_league_table(); save_season_file(season);
//     journal.commit();
//
// The file is text, one fact a line, so that two of them can be compared line by line:
//
//     teamdisk season 1
//     league 1
//     season 1
//     week 1
//     game 3 7 21 14          home tslot, away tslot, home score, away score
//     game 5 9                on the schedule, not played yet
//     game 4 6 10 3 added     played, but was not on the schedule
//     entered 1 2 3/2/1/0 7/1/2/0 ...   the division's places before the week went in
//     week 2
//     ...
//     season 2                a later season: the ones above it are history
//
// A disk without the file has no season yet. load_season_file reads the whole file and
// checks all of it before anything uses it: a file that is not one this program wrote
// (an unknown line, a number out of range, a league or week out of order, a team twice
// in a week, a team against itself) is refused whole, with the first bad line's number,
// and nothing on the disk is changed by that. Writing is whole-file, through the disk's
// rewrite helper, so under a journal it is part of the journalled change. format_season
// and parse_season are the pure halves of the two; format_season(parse_season(t)) is t for
// every file format_season writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

// The version this program writes and reads; the first line says it.
constexpr int season_file_version = 1;
// A week's number and a season's number lie in 1..this.
constexpr int season_week_limit = 99;
constexpr int season_number_limit = 9999;

// A game of a week: home and away team by tslot; its scores once played.
struct Game {
    int home = 0;
    int away = 0;
    std::optional<int> home_score;  // 0..255, both or neither
    std::optional<int> away_score;
    bool added = false;  // played with --unscheduled: not on the schedule made beforehand
    bool played() const { return home_score.has_value(); }
};

// A team place of a division as it was before a week went in.
struct PlaceBefore {
    int tslot = 0;
    int won = 0, lost = 0, tied = 0;
};
// A division's places (all eight, empty ones as tslot 0) before a week went in, so that
// taking the week back out puts the division back as it was.
struct DivisionBefore {
    int conference = 0;  // 0-based, as in the league table
    int division = 0;
    std::vector<PlaceBefore> places;
};

struct Week {
    int number = 0;  // 1..season_week_limit
    std::vector<Game> games;
    // Set once the week's results went in (results, or the season screen): the divisions
    // they changed, as they were before. Empty while the week is still to play.
    bool entered = false;
    std::vector<DivisionBefore> before;
    bool has_team(int tslot) const;
};

struct Season {
    int number = 1;           // 1 for the league's first season, one on for each new season
    std::vector<Week> weeks;  // in number order, each number once
    Week* week(int number);
    const Week* week(int number) const;
    bool any_score() const;
};

struct LeagueSeason {
    int league = 0;               // 0-based, 0..5
    std::vector<Season> seasons;  // oldest first; the last is the current one
    Season& current();            // made (season 1) when there is none
    const Season* current() const;
};

struct SeasonFile {
    std::vector<LeagueSeason> leagues;  // in league order, each league once
    // The league's seasons, made empty when the file has none for it.
    LeagueSeason& league(int league);
    const LeagueSeason* find(int league) const;
};

// Why a season file was refused: its line (from 1; 0 when the file could not be read at
// all) and what is wrong there.
struct SeasonError {
    int line = 0;
    std::string message;
    bool ok() const { return message.empty(); }
};

// The season file's name on the disk in the current directory: SEASON.NNN.
std::string season_file_name();

// The file's text as a season file, checked whole; on an error `season` is left empty.
SeasonError parse_season(std::string_view text, SeasonFile& season);
// The text of the season file, the form parse_season reads.
std::string format_season(const SeasonFile& season);

// Reads and checks SEASON.NNN of the disk in the current directory; a missing file is an
// empty season file. Never ends the program.
SeasonError load_season_file(SeasonFile& season);
// "SEASON.NNN:LINE: message", the form every season command refuses a bad file with.
std::string season_error_line(const SeasonError& error);
// Writes the whole file (a file with no league removes nothing: it writes the header
// alone). A failed write ends the program as every data file's does.
void save_season_file(const SeasonFile& season);

}  // namespace td
