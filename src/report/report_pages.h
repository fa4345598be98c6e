// What a page of the web report is made from, and how a page of one's own joins the site.
//
// The report reads the team disk once, into a ReportDisk, and builds every page from it.
// A further kind of page (a schedule, a log of transactions) is a file of its own in
// src/report/ that defines a ReportPageMaker and one line in page_makers.def naming it:
//
//     // src/report/schedule_pages.cpp
//     #include "report/report_pages.h"
//     namespace td {
//     namespace {
//     void schedule_pages(const ReportDisk& disk, std::vector<ReportPage>& pages) {
//         pages.push_back({"schedule.html",
//                          report_page(disk, {"Schedule", "The season's games", body})});
//     }
//     std::string schedule_section(const ReportDisk& disk, const ReportTeam& team) {...}
//     }  // namespace
//     const ReportPageMaker schedule_maker = {schedule_pages, schedule_section,
//                                             "schedule.html", "Schedule", {"SEASON"}};
//     }  // namespace td
//
//     // src/report/page_makers.def
//     TEAMDISK_REPORT_PAGES(schedule_maker)
//
// A maker's pages are named in lower-case letters, digits and '-', ending in ".html", and
// must not take a name of the site's own (index.html, pool.html, team-N.html,
// player-N.html); its team section is placed after the sections every team page has (on
// the team's third printed sheet, with the counts and the chart: keep it short); its
// link follows Standings and Free agents in the navigation of every page. A file of the
// disk that the report itself does not read (SEASON, LOG) is named in the maker's
// `files` and read once, whole, into ReportDisk::files for every maker. Anything a maker
// puts into a page from the disk goes through html_text (report/html_text.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "disk/player_record.h"
#include "disk/stat_records.h"
#include "disk/team_file.h"
#include "interchange/disk_export.h"

namespace td {

// A team with a place in the league table, as its page shows it.
struct ReportTeam {
    int tslot = 0;
    TeamRecord record;
    // The players of the roster places, an empty record where the place is empty or
    // names a player PLAYERS does not hold.
    std::array<PlayerRecord, roster_places> roster{};
    std::string name;             // "City Nickname", made HTML
    std::string standing_record;  // "7-3-1"
    std::string pct;              // ".681"
    int league = 0, conference = 0, division = 0;
};

// The team disk as the report read it: each file once, whole.
struct ReportDisk {
    int number = 0;                       // the disk number of TEAMDISK
    std::vector<PlacedTeam> places;       // every place of the league table, in its order
    std::vector<ReportTeam> teams;        // one per tslot, in the order of the standings
    std::map<int, size_t> team_by_tslot;  // index into teams
    std::vector<PlayerRecord> players;    // pindex 1.. at index pindex - 1
    std::map<int, std::vector<int>> teams_of_player;     // pindex to the tslots of its rosters
    std::vector<uint8_t> rpkcol;                         // the RPKCOL file
    std::array<std::vector<uint8_t>, stat_kinds> stats;  // the ST_ files, in kind order
    // The files the makers name, by base name, each read once; a file that is missing
    // or is no plain file is not there.
    std::map<std::string, std::vector<uint8_t>> files;
    // The makers' links of the navigation (file, text), after Standings and Free agents.
    std::vector<std::pair<std::string, std::string>> links;

    // Null when there is no such team or player.
    const ReportTeam* team(int tslot) const;
    const PlayerRecord* player(int pindex) const;
};

// File names of the site's own pages.
std::string report_team_file(int tslot);
std::string report_player_file(int pindex);

struct ReportPageText {
    std::string title;        // made HTML
    std::string description;  // made HTML: the page's <meta name="description">
    std::string body;         // what goes into <main>
};
// The whole page: head, the site's navigation, the body and the footer.
std::string report_page(const ReportDisk& disk, const ReportPageText& page);

// A box of the page that scrolls sideways where its content is wider than the screen,
// reachable and named for the keyboard and screen readers.
std::string report_scroll_box(const std::string& label, const std::string& content);

struct ReportPage {
    std::string file;
    std::string text;
};

struct ReportPageMaker {
    // Adds the maker's pages; null for none.
    void (*pages)(const ReportDisk& disk, std::vector<ReportPage>& out) = nullptr;
    // The maker's section of a team page (starting with its <h2>), or "" for none; null
    // for no section on any team.
    std::string (*team_section)(const ReportDisk& disk, const ReportTeam& team) = nullptr;
    // The page the navigation links to and the link's text; null for no link.
    const char* nav_file = nullptr;
    const char* nav_label = nullptr;
    // Base names of files of the disk the maker reads (from ReportDisk::files).
    std::vector<std::string> files{};
};

// The makers named in page_makers.def, in its order.
const std::vector<const ReportPageMaker*>& report_page_makers();

}  // namespace td
