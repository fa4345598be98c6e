// The league on web pages: a static site of the team disk in the current directory, with
// the standings, a page for every team (roster, units, counts and a strength chart), a
// page for every player (what his player card shows) and one for the free agents, and
// the pages of the makers of report/page_makers.def. It reads the disk only, each file
// once.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "report/report_pages.h"

namespace td {

struct ReportSite {
    // File name and text of each page and the stylesheet, index.html first. File names
    // come from numbers only (team-TSLOT.html, player-PINDEX.html) or from the makers.
    std::vector<std::pair<std::string, std::string>> files;
    int teams = 0;
    int players = 0;  // on a roster
    int free_agents = 0;
};

// What keeps the disk in the current directory from being reported whole, or "" when
// nothing does: a file the report reads that is missing or is no plain file, a LEAGUE of
// the wrong length, a PLAYERS or TEAMS that ends in part of a record.
std::string report_blocker();

// Every page of the report, built in memory, with the pages, team sections and links of
// the makers. A file that cannot be opened ends the program as reading it would
// (report_blocker tells of that first).
ReportSite build_report(const std::vector<const ReportPageMaker*>& makers = report_page_makers());

// The name of the file that marks a directory as a report of ours.
extern const char* const report_marker;
// Why the directory may not take a report, or "" when it may: it does not exist, is
// empty, or holds an earlier report and nothing else.
std::string report_directory_refusal(const std::filesystem::path& out);
// Writes the site into a new directory beside OUT and then puts it in OUT's place, so
// that OUT holds either the earlier report or the whole new one. False, with the reason
// in `error` and OUT as it was, when it cannot.
bool write_report(const ReportSite& site, const std::filesystem::path& out, std::string& error);

}  // namespace td
