// Files of teamdisk's own on a team disk, beside the ones the game program reads: the game
// never opens them, so they may change without changing anything it sees. Each is named
// BASE.NNN like the data files; dump and load carry every one that is there byte for byte,
// check reads each, and every change to one goes under the disk's journal with the rest.
#pragma once

namespace td {

// The season of each league: its schedules, the games played and past seasons.
constexpr const char* season_file_base = "SEASON";
// The log of every change made to the disk, one entry a line.
constexpr const char* log_file_base = "LOG";
// What undo needs to take the last changes back.
constexpr const char* undo_file_base = "UNDO";

constexpr const char* own_file_bases[] = {season_file_base, log_file_base, undo_file_base};

}  // namespace td
