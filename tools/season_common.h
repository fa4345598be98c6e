// What the season subcommands (schedule, results, new-season, and export's schedule and
// standings) share: the season file loaded or refused, a league chosen, a file read, the
// standings as text and as export tables.
#pragma once

#include <string>

#include "interchange/disk_export.h"
#include "season/season_file.h"

namespace td::util {

// Loads the season file of the disk in the current directory; a bad one is refused with
// its line on standard error ("teamdisk-util: SEASON.NNN:LINE: ...; nothing was changed")
// and ends the command with status 1.
void load_season_or_refuse(SeasonFile& season);

// The league of a --league option (1..6) after the league table is loaded: ends the
// command with status 1 and a message when it does not exist. Returns it 0-based.
int existing_league_or_refuse(int league_number);

// The whole file; false with a message on standard error when it cannot be read.
bool read_text_file(const std::string& path, std::string& text);

// The league's standings, a division a block, as results --dry-run and new-season show them.
std::string standings_text(int league, const SeasonFile& season);

// Every game of every season of every league: league, season, week, home, away (by
// "City Nickname"), the two scores (empty until played), added, and the tslots.
ExportTable schedule_table(const SeasonFile& season);
// The standings export with the columns the season adds: points for and against,
// difference, streak, last five, division, conference, home and away records.
ExportTable season_standings_table(const SeasonFile& season);

}  // namespace td::util
