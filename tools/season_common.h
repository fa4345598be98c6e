// What the season subcommands (schedule, results, new-season, and export's schedule and
// standings) share: a change run on the disk, the season file loaded or refused, a file
// read, the season as export tables.
#pragma once

#include <functional>
#include <string>

#include "interchange/disk_export.h"
#include "season/season_changes.h"
#include "season/season_file.h"

namespace td::util {

// Loads the season file of the disk in the current directory; a bad one is refused with
// its line on standard error ("teamdisk-util: SEASON.NNN:LINE: ...; nothing was written")
// and ends the command with status 1.
void load_season_or_refuse(SeasonFile& season);

// Runs a season change on the disk in DIR, locked: its errors on standard error (status
// 1), its report on standard output.
int run_season_change(const std::string& directory, const std::function<SeasonOutcome()>& change);

// The whole file; false with a message on standard error when it cannot be read.
bool read_text_file(const std::string& path, std::string& text);

// Every game of every season of every league: league, season, week, home, away (by
// "City Nickname"), the two scores (empty until played), added, and the tslots.
ExportTable schedule_table(const SeasonFile& season);
// The standings export with the columns the season adds: points for and against,
// difference, streak, last five, division, conference, home and away records.
ExportTable season_standings_table(const SeasonFile& season);

}  // namespace td::util
