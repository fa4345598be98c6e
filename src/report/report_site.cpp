/*
 * Builds a web site from a team disk in memory and then puts it in place as one directory. The
 * disk is read into a ReportDisk, the makers' files and links are added, and the page functions
 * turn it into HTML strings collected by file name in a ReportSite. Team pages work through the
 * program-wide current team and roster, so build_report saves those before the team loop and
 * restores them after it. Writing is a separate step: the output directory is checked, the files
 * go into a new directory beside it, and renames swap the two. Text is made HTML where it leaves a
 * record, and the frame and table code then pastes it as it stands.
 */
#include "report/report_site.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string_view>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/stat_records.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "draft/player_card.h"
#include "draft/player_stats.h"
#include "interchange/disk_export.h"
#include "league/team_picker.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "report/html_text.h"
#include "units/unit_definitions.h"

namespace td {

// A file of this name marks a directory as an earlier report. write_report puts it into the
// reports it makes, and report_directory_refusal will not have a directory with files in it
// replaced unless the marker is among them.
const char* const report_marker = ".teamdisk-report";

// own_file_name recognises this form and the player form below by prefix, digits and ending. The
// two places have to change together, or a maker could claim the name of a team's or player's
// page.
std::string report_team_file(int tslot) {
    return "team-" + std::to_string(tslot) + ".html";
}
std::string report_player_file(int pindex) {
    return "player-" + std::to_string(pindex) + ".html";
}

// The pointer leads into the teams vector, so it holds only while no team is added. read_disk
// fills the vector before anything here asks for a team.
const ReportTeam* ReportDisk::team(int tslot) const {
    const auto it = team_by_tslot.find(tslot);
    return it == team_by_tslot.end() ? nullptr : &teams[it->second];
}

const PlayerRecord* ReportDisk::player(int pindex) const {
    // A pindex counts from 1, so with 3 players the values 1 to 3 map to indexes 0 to 2. A roster
    // place or sort index may hold 0 or a number past the end of PLAYERS, and callers rely on null
    // for those.
    if (pindex < 1 || pindex > static_cast<int>(players.size())) return nullptr;
    return &players[static_cast<size_t>(pindex - 1)];
}

namespace {

// Units 9 to 13 are the special teams.
constexpr int first_special_unit = 9;

// ---- What the pages show, in the program's own terms ----

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts) {
        const std::string word = trimmed(t);
        // A text with nothing left after trimming is passed over before the separator is added, so
        // blank entries leave no double space in the result.
        if (word.empty()) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// "First Last", as the player card names him.
std::string player_name(const PlayerRecord& r) {
    std::string first = html_text(r.first_name());
    std::string last = html_text(r.last_name());
    // Without a first name the last name stands alone, with no leading space. The result is
    // already HTML, so callers paste it into links, headings and titles and must not escape it
    // again.
    if (first.empty()) return last;
    return first + " " + last;
}

// The result is HTML and is kept as ReportTeam::name, which goes unescaped into headings, captions
// and aria-label attributes.
std::string team_title(const TeamRecord& r) {
    return html_text(r.city()) + " " + html_text(r.nickname());
}

std::string pct_text(int won, int lost, int tied) {
    const WinPct pct = win_pct(won, lost, tied);
    // A blank lead is dropped and any other is kept before the point: lead ' ' with text "681"
    // gives ".681", and lead '1' with text "000" gives "1.000".
    std::string text = pct.lead == ' ' ? "" : std::string(1, pct.lead);
    return text + "." + pct.text;
}

std::string record_text(const TeamPlace& p) {
    return std::to_string(p.won()) + "-" + std::to_string(p.lost()) + "-" +
           std::to_string(p.tied());
}

std::string number(int v) {
    return std::to_string(v);
}

std::string league_name(int league) {
    return html_text(league_entry(league).name());
}

// A position group of the strength chart: the positions that play in it and how many
// of them start in the standard offense or defense.
struct PositionGroup {
    const char* name;
    std::vector<int> codes;
    // group_strength divides by this, so it must be at least 1.
    int starters;
};
// Each code from 1 to 15 stands in just one group, but a player can count in several groups
// through his different position entries. The starters are also written out in the paragraph of
// strength_section, which has to be kept in step with this table.
const std::array<PositionGroup, 8> position_groups = {{
    {"QB", {5}, 1},
    {"RB", {3, 4}, 2},
    {"WR", {1}, 2},
    {"TE", {2}, 1},
    {"OL", {6, 7, 8}, 5},
    {"DL", {9, 10}, 4},
    {"LB", {11, 12}, 3},
    {"DB", {13, 14, 15}, 4},
}};
using GroupFigures = std::array<int, position_groups.size()>;

int position_count_of(const PlayerRecord& r) {
    // The count comes from the disk record. Clamped, it can bound loops over entries 1 to
    // position_entries without running past the last one, and a negative count means no entries.
    return std::clamp(r.position_count(), 0, position_entries);
}

// The mean of the group's best ratings over as many players as start there, in tenths;
// a place with nobody to fill it counts 0.
int group_strength(const std::vector<const PlayerRecord*>& players, const PositionGroup& group) {
    // Takes one figure per player, his highest rating at a position of the group. With 2 starters,
    // ratings 8, 7 and 5 give (8 + 7) * 10 / 2 = 75, that is 7.5; a lone player rated 8 gives 80 /
    // 2 = 40, because the divisor stays the number of starters.
    std::vector<int> best;
    for (const PlayerRecord* r : players) {
        // Stays -1 when no entry of the player belongs to the group, which keeps him out of the
        // list. A rating of 0 does put him in, though it adds nothing to the sum.
        int top = -1;
        for (int i = 1; i <= position_count_of(*r); ++i)
            if (std::find(group.codes.begin(), group.codes.end(), r->position_code(i)) !=
                group.codes.end())
                top = std::max(top, r->position_rating(i));
        if (top >= 0) best.push_back(top);
    }
    // Reverse iterators make this a descending sort, so the loop below takes the best ratings
    // first.
    std::sort(best.rbegin(), best.rend());
    int sum = 0;
    for (int i = 0; i < group.starters && i < static_cast<int>(best.size()); ++i)
        sum += best[static_cast<size_t>(i)];
    return sum * 10 / group.starters;
}

std::string tenths_text(int tenths) {
    // The sign is worked out apart from the digits because -5 / 10 is 0 and would lose it: -5
    // becomes "-0.5", and 75 becomes "7.5".
    const char* sign = tenths < 0 ? "-" : "";
    return sign + std::to_string(std::abs(tenths) / 10) + "." +
           std::to_string(std::abs(tenths) % 10);
}

// ---- Page frame ----

const char* const stylesheet = R"css(:root {
  --ink: #1b1f23; --paper: #fdfdfb; --rule: #c9ccd1; --head: #1d3c6e; --bar: #2f6fb8;
  --mean: #c0392b; --band: #eef2f7; --vacant: #9a3b00;
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; color: var(--ink); background: var(--paper);
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif; }
header.site { background: var(--head); color: #fff; padding: .6rem 1rem;
  display: flex; flex-wrap: wrap; gap: .4rem 1.2rem; align-items: baseline; }
header.site a { color: #fff; font-weight: 600; text-decoration: none; }
header.site a:hover, header.site a:focus { text-decoration: underline; }
header.site .disk { margin-left: auto; opacity: .8; font-size: .9rem; }
main { max-width: 72rem; margin: 0 auto; padding: .5rem 1rem 2rem; }
h1 { font-size: 1.6rem; margin: 1rem 0 .3rem; }
h2 { font-size: 1.25rem; margin: 1.6rem 0 .5rem; border-bottom: 2px solid var(--head); }
h3 { font-size: 1.05rem; margin: 1.1rem 0 .4rem; }
p.facts { margin: .2rem 0 1rem; }
.scroll { overflow-x: auto; -webkit-overflow-scrolling: touch; max-width: 100%; }
.scroll:focus { outline: 2px solid var(--bar); outline-offset: 2px; }
table { border-collapse: collapse; margin: .3rem 0 1rem; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: 600; padding: .2rem 0; }
th, td { border-bottom: 1px solid var(--rule); padding: .25rem .5rem; text-align: left;
  white-space: nowrap; vertical-align: top; }
thead th { background: var(--band); }
td.n, th.n { text-align: right; }
tr.vacant td { color: var(--vacant); font-style: italic; }
a { color: #1a55a0; }
.divisions, .units { display: grid; gap: 0 1.5rem;
  grid-template-columns: repeat(auto-fill, minmax(min(100%, 21rem), 1fr)); }
.units { grid-template-columns: repeat(auto-fill, minmax(min(100%, 24rem), 1fr)); }
.units table, .divisions table { width: 100%; }
.units td, .divisions td { white-space: normal; }
.units td { overflow-wrap: anywhere; }
.units th, .units td { padding: .25rem .35rem; }
table.standings { table-layout: fixed; }
table.standings .n { width: 3.2rem; }
dl.card { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1rem; }
dl.card dt { font-weight: 600; color: #22663a; }
dl.card dd { margin: 0; }
table.rpk td { padding: .15rem .3rem; text-align: right; }
figure.chart { margin: .5rem 0 1rem; max-width: 48rem; }
figure.chart figcaption { font-weight: 600; margin-bottom: .2rem; }
.chart .legend { margin: 0 0 .4rem; font-size: .9rem; }
.chart .key { display: inline-block; width: .9rem; height: .8rem; margin: 0 .3rem 0 .8rem;
  vertical-align: -.05rem; background: var(--bar); }
.chart .key:first-child { margin-left: 0; }
.chart .key.mean { width: 4px; height: 1rem; background: var(--mean); }
.chart .bars { display: grid; gap: .3rem .6rem; align-items: center;
  grid-template-columns: max-content minmax(6rem, 1fr) minmax(0, max-content); }
.chart .track { position: relative; height: 1.1rem; background: var(--band); }
.chart .track .bar { height: 100%; background: var(--bar); }
.chart .track .mean { position: absolute; top: -.2rem; bottom: -.2rem; width: 3px;
  margin-left: -1.5px; background: var(--mean); }
.chart .label { font-weight: 600; }
.chart .note { font-size: .9rem; }
footer { max-width: 72rem; margin: 0 auto; padding: 1rem; color: #666; font-size: .85rem; }
@media (max-width: 40rem) {
  body { font-size: 15px; }
  main { padding: .3rem .6rem 1.5rem; }
  th, td { padding: .2rem .35rem; }
}
@media print {
  @page { margin: 1.2cm; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { background: #fff; color: #000; font-size: 9pt; line-height: 1.25; }
  header.site, footer, nav { display: none; }
  main { max-width: none; padding: 0; }
  a { color: #000; text-decoration: none; }
  .scroll { overflow: visible; }
  h1 { font-size: 15pt; margin: 0 0 .2rem; }
  h2 { font-size: 11pt; margin: .6rem 0 .3rem; break-after: avoid; border-color: #000; }
  table { margin: .1rem 0 .4rem; }
  th, td { padding: .05rem .3rem; border-color: #999; }
  table, figure.chart { break-inside: avoid; }
  thead { display: table-header-group; }
  thead th { background: none; border-bottom: 1pt solid #000; }
  /* A team on three sheets: the roster, then the units, then the rest of the units
     (when long names make them taller) with the counts and the chart side by side. */
  section.units-section { break-before: page; }
  section.counts-section { display: grid; grid-template-columns: auto 1fr; gap: 0 1.5rem;
    break-inside: avoid; }
  .units { display: grid; grid-template-columns: repeat(3, 1fr); gap: 0 .8rem; }
  .units table { font-size: 7pt; line-height: 1.1; margin: 0 0 .3rem; }
  .units th, .units td { padding: 0 .25rem; }
  .units caption { font-size: 8pt; padding: 0; }
  .units td { overflow-wrap: normal; }
  .divisions { display: block; }
  /* A team's games of the season are for the screen: its sheets stay three. */
  section.games-section { display: none; }
}
)css";

// A favicon of the site's own, inline, so that a served site asks for no file it lacks:
// a brown ball with white laces.
const char* const favicon =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'%3E"
    "%3Cellipse cx='8' cy='8' rx='7.5' ry='5' fill='%237a3e12'/%3E%3Cpath d='M5 8h6M6.5 "
    "6.6v2.8M8 6.6v2.8M9.5 6.6v2.8' stroke='%23fff' stroke-width='.9'/%3E%3C/svg%3E";

}  // namespace

// Puts the frame around a body that is already HTML; title and description are pasted unescaped
// too, the latter inside a quoted attribute. All links are bare file names, so they work because
// the pages and report.css lie in one directory.
std::string report_page(const ReportDisk& disk, const ReportPageText& page) {
    std::string out;
    out.reserve(page.body.size() + 1536);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<meta name=\"description\" content=\"" + page.description + "\">\n";
    out += "<title>" + page.title + "</title>\n";
    out += "<link rel=\"icon\" href=\"" + std::string(favicon) + "\">\n";
    out += "<link rel=\"stylesheet\" href=\"report.css\">\n</head>\n<body>\n";
    out +=
        "<header class=\"site\"><a href=\"index.html\">Standings</a> "
        "<a href=\"pool.html\">Free agents</a> ";
    // The links are the makers' plain text, unlike the fields of the page, and are therefore
    // escaped here. They must be complete in disk.links before the first page is made, or early
    // pages would have a shorter navigation than later ones.
    for (const auto& [file, label] : disk.links)
        out += "<a href=\"" + html_escape(file) + "\">" + html_escape(label) + "</a> ";
    out += "<span class=\"disk\">Team disk " + number(disk.number) + "</span></header>\n";
    out += "<main>\n" + page.body + "</main>\n";
    out += "<footer>Made by teamdisk-util report from team disk " + number(disk.number) +
           ".</footer>\n</body>\n</html>\n";
    return out;
}

// The label goes into a quoted attribute as it stands, so callers hand over text that is already
// HTML. The tabindex lets the box take the keyboard focus, without which its hidden columns might
// be out of reach without a pointer.
std::string report_scroll_box(const std::string& label, const std::string& content) {
    return "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"" + label + "\">\n" +
           content + "</div>\n";
}

namespace {

// ---- Charts ----

struct Bar {
    // Label and note are pasted into the chart unescaped, so whoever fills a Bar escapes them
    // first.
    std::string label;
    int tenths;        // the bar
    int mean_tenths;   // the marker, or below 0 for none
    std::string note;  // to the right of the bar
};

std::string percent_of(int tenths, int most) {
    // Works in whole thousandths so that one decimal can be written without floating point: 75 of
    // 90 gives 75000 / 90 = 833, written "83.3%". Values below 0 are drawn as an empty bar. The
    // divisor must be above 0, which bar_chart ensures by starting its scale at 90.
    const int permille = std::clamp(tenths, 0, most) * 1000 / most;
    return number(permille / 10) + "." + number(permille % 10) + "%";
}

// A horizontal bar chart of page text (so that its labels are as legible as the page's
// on any screen), scaled to the highest value (at least 9, the highest one-digit rating).
std::string bar_chart(const std::string& title, const std::vector<Bar>& bars, bool with_mean,
                      const std::string& bar_name, const std::string& mean_name) {
    int most = 90;
    // Bars and markers share one scale, so both are taken into the maximum. With a bar of 75 and a
    // marker of 120, the scale is 120 and the bar is 62.5% wide; with nothing above 90, a rating
    // of 9.0 fills the track.
    for (const Bar& b : bars) most = std::max({most, b.tenths, b.mean_tenths});
    std::string out = "<figure class=\"chart\">\n<figcaption>" + title +
                      "</figcaption>\n<p class=\"legend\"><span class=\"key\"></span>" + bar_name;
    if (with_mean) out += "<span class=\"key mean\"></span>" + mean_name;
    out += "</p>\n<div class=\"bars\">\n";
    for (const Bar& b : bars) {
        out += "<div class=\"label\">" + b.label +
               "</div><div class=\"track\"><div class=\"bar\" style=\"width:" +
               percent_of(b.tenths, most) + "\"></div>";
        // A negative value means that there is no marker. Without this test it would be clamped to
        // 0 and drawn at the left edge as if it were a real figure.
        if (with_mean && b.mean_tenths >= 0)
            out +=
                "<div class=\"mean\" style=\"left:" + percent_of(b.mean_tenths, most) + "\"></div>";
        out += "</div><div class=\"note\">" + b.note + "</div>\n";
    }
    out += "</div>\n</figure>\n";
    return out;
}

// ---- The disk, read once ----

std::vector<uint8_t> whole_file(const char* base) {
    DiskFile file = open_disk_file(base, Access::read);
    return file.read_whole();
}

// Players are loaded before the league table is walked, because the roster places are resolved
// through disk.player. Teams, their index by tslot and the reverse map from player to teams are
// then filled in the same pass.
ReportDisk read_disk() {
    ReportDisk disk;
    disk.number = read_disk_number();
    {
        const std::vector<uint8_t> bytes = whole_file("PLAYERS");
        // The division rounds down, so bytes after the last whole record are left out.
        // report_blocker reports a PLAYERS file of such a length.
        disk.players.resize(bytes.size() / player_record_size);
        for (size_t i = 0; i < disk.players.size(); ++i)
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * player_record_size),
                        player_record_size, disk.players[i].bytes.begin());
    }
    disk.rpkcol = whole_file("RPKCOL");
    for (int kind = 0; kind < stat_kinds; ++kind)
        disk.stats[static_cast<size_t>(kind)] =
            whole_file(stat_files[static_cast<size_t>(kind)].base);
    disk.places = placed_teams(true);
    for (const PlacedTeam& p : disk.places) {
        const int tslot = p.standing.tslot();
        // The first place that names a tslot makes the team, and later ones are passed over, so no
        // page is made twice. disk.places still holds them all, and the standings therefore show
        // every place, including those without a valid tslot.
        if (!valid_tslot(tslot) || disk.team_by_tslot.count(tslot)) continue;
        ReportTeam t;
        t.tslot = tslot;
        t.record = p.record;
        t.name = team_title(p.record);
        t.standing_record = record_text(p.standing);
        t.pct = pct_text(p.standing.won(), p.standing.lost(), p.standing.tied());
        t.league = p.league;
        t.conference = p.conference;
        t.division = p.division;
        for (int k = 1; k <= roster_places; ++k) {
            const int pindex = t.record.roster_player(k);
            if (pindex <= 0) continue;
            // A place whose player PLAYERS does not hold loads as an empty record.
            if (const PlayerRecord* r = disk.player(pindex)) {
                t.roster[static_cast<size_t>(k - 1)] = *r;
                std::vector<int>& of = disk.teams_of_player[pindex];
                // A player who stands in two places of the same roster gets the team once. One who
                // is on the rosters of two teams gets both, in the order of the standings.
                if (std::find(of.begin(), of.end(), tslot) == of.end()) of.push_back(tslot);
            }
        }
        // The size before the push is the index the team is about to get, so this line has to come
        // before push_back.
        disk.team_by_tslot[tslot] = disk.teams.size();
        disk.teams.push_back(std::move(t));
    }
    return disk;
}

// Record n (from 1) of a file read whole, when the file holds it whole.
bool record_of(const std::vector<uint8_t>& file, int n, size_t size, uint8_t* out) {
    // n < 1 is tested first, because a negative number cast to size_t would become huge. Record 3
    // of 10-byte records needs a file of at least 30 bytes and is copied from offset 20. On false
    // nothing is written to out, which must otherwise have room for size bytes.
    if (n < 1 || static_cast<size_t>(n) * size > file.size()) return false;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(n - 1) * size), size,
                out);
    return true;
}

// What the player card reads for the player: his RUN, PASS and KICK rows.
PlayerCardState card_of(const ReportDisk& disk, const PlayerRecord& r) {
    // row_held tells whether a row was really read. A reference of 0, or one beyond the end of
    // RPKCOL, leaves it false and the row's bytes as they were, so readers must ask it before they
    // use the row.
    PlayerCardState card;
    card.player = r;
    for (int row = 0; row < rpkcol_rows; ++row)
        card.row_held[static_cast<size_t>(row)] =
            record_of(disk.rpkcol, r.rpkcol_ref(row), RpkcolRecord::size,
                      card.rows[static_cast<size_t>(row)].bytes.data());
    return card;
}

// The blocks the card's statistics page shows: the first six kinds the player has and
// whose record its file holds whole; kind 8, sacks, from the record itself.
std::vector<StatBlock> stat_blocks_of(const ReportDisk& disk, const PlayerRecord& r) {
    constexpr size_t shown = 6;
    std::vector<StatBlock> blocks;
    // The limit counts the blocks found, not the kinds tried: a kind without a usable record takes
    // up none of the six, and later kinds move up.
    for (int kind = 0; kind < stat_block_kinds && blocks.size() < shown; ++kind) {
        // This kind is one past the last index of disk.stats and has no file, so it must be dealt
        // with before the lookups below. Its block carries a blank record, and stats_block passes
        // the sacks figure separately.
        if (kind == stat_kinds) {
            if (r.sacks_value() > 0) blocks.push_back({kind, StatRecord{}});
            continue;
        }
        if (r.stat_ref(kind) <= 0) continue;
        // Built for its kind, the record gives the length that record_of uses both to find the
        // record in the file and to copy it.
        StatBlock block{kind, StatRecord(kind)};
        if (record_of(disk.stats[static_cast<size_t>(kind)], r.stat_ref(kind), block.record.size(),
                      block.record.bytes.data()))
            blocks.push_back(block);
    }
    return blocks;
}

std::vector<const PlayerRecord*> roster_players_of(const ReportTeam& t) {
    std::vector<const PlayerRecord*> players;
    // A place counts as soon as it names a player, even one PLAYERS does not hold; the pointer is
    // then to the empty record left there. The pointers lead into t.roster, so the team must
    // outlive the list.
    for (int k = 1; k <= roster_places; ++k)
        if (t.record.roster_player(k) > 0) players.push_back(&t.roster[static_cast<size_t>(k - 1)]);
    return players;
}

// ---- Index ----

std::string index_page(const ReportDisk& disk) {
    std::string body = "<h1>Standings</h1>\n";
    // The last league, conference and division seen, with -1 for none yet. A heading or table is
    // started whenever the next place differs, which needs the places of a division, conference
    // and league to stand together.
    int league = -1, conference = -1, division = -1;
    bool open_division = false, open_grid = false;
    auto close_division = [&] {
        if (open_division) body += "</tbody>\n</table>\n</div>\n";
        open_division = false;
    };
    // The division's table lies inside the grid, so it is closed first. With nothing open both
    // closers add nothing, which lets them be called before the first heading and again at the
    // end.
    auto close_grid = [&] {
        close_division();
        if (open_grid) body += "</div>\n";
        open_grid = false;
    };
    for (const PlacedTeam& p : disk.places) {
        if (p.league != league) {
            close_grid();
            league = p.league;
            // Numbers repeat from one league to the next. Going from league 1, conference 0,
            // division 0 to league 2, conference 0, division 0, the reset makes conference 0 count
            // as new; the same is done for the division below. Without it the new league's teams
            // would get no table.
            conference = -1;
            body += "<h2>" + html_text(league_entry(p.league).name()) + "</h2>\n";
        }
        if (p.conference != conference) {
            close_grid();
            conference = p.conference;
            division = -1;
            body += "<h3>" + html_text(conference_entry(p.league, p.conference).name()) +
                    "</h3>\n<div class=\"divisions\">\n";
            open_grid = true;
        }
        if (p.division != division) {
            close_division();
            division = p.division;
            const std::string division_name =
                html_text(division_entry(p.league, p.conference, p.division).name());
            body += "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"" +
                    division_name + " standings\">\n<table class=\"standings\">\n<caption>" +
                    division_name +
                    "</caption>\n<thead><tr><th>Team</th><th class=\"n\">W</th><th "
                    "class=\"n\">L</th><th class=\"n\">T</th><th "
                    "class=\"n\">.PCT</th></tr></thead>\n<tbody>\n";
            open_division = true;
        }
        const int tslot = p.standing.tslot();
        // A valid tslot has a page to link to, since read_disk made a team of the first place that
        // names it. A place without one is shown with its record but no link.
        const std::string name = valid_tslot(tslot) ? "<a href=\"" + report_team_file(tslot) +
                                                          "\">" + team_title(p.record) + "</a>"
                                                    : "<i>empty place</i>";
        body += "<tr><td>" + name + "</td><td class=\"n\">" + number(p.standing.won()) +
                "</td><td class=\"n\">" + number(p.standing.lost()) + "</td><td class=\"n\">" +
                number(p.standing.tied()) + "</td><td class=\"n\">" +
                pct_text(p.standing.won(), p.standing.lost(), p.standing.tied()) + "</td></tr>\n";
    }
    // A division is otherwise closed only when the next one begins, so the last table and grid are
    // closed here. For an empty disk.places this adds nothing.
    close_grid();
    if (disk.places.empty()) body += "<p>No league on this disk has a team.</p>\n";
    return report_page(disk, {"Standings \xE2\x80\x93 team disk " + number(disk.number),
                              "The standings of every league, conference and division of team "
                              "disk " +
                                  number(disk.number) + ".",
                              body});
}

// ---- Team pages ----

std::string player_cells(const PlayerRecord& r) {
    // Yields six cells in the order of player_heads. The roster and pool tables pair the two, so a
    // column added to one has to be added to the other, and to the colspan in roster_table.
    return "<td>" + html_text(joined(card_positions(r))) + "</td><td>" +
           html_text(joined(card_specialties(r))) + "</td><td>" +
           html_text(trimmed(grade_label(r.receiving_grade()))) + "</td><td>" +
           number(r.v_rating_p()) + "/" + number(r.v_rating_r()) + "</td><td class=\"n\">" +
           number(r.injury()) + "</td><td class=\"n\">" + number(r.display_number()) + "</td>";
}

const char* const player_heads =
    "<th>Positions</th><th>Specialties</th><th>Receiving</th><th>V-ratings (P/R)</th><th "
    "class=\"n\">Injury</th><th class=\"n\">Jersey</th>";

// To be used for players that disk.player finds, since player pages are made for those alone; any
// other pindex would give a dead link.
std::string player_link(int pindex, const PlayerRecord& r) {
    return "<a href=\"" + report_player_file(pindex) + "\">" + player_name(r) + "</a>";
}

std::string roster_table(const ReportDisk& disk, const ReportTeam& t) {
    std::string out = "<table class=\"roster\">\n<thead><tr><th class=\"n\">#</th><th>Name</th>" +
                      std::string(player_heads) + "</tr></thead>\n<tbody>\n";
    for (int k = 1; k <= roster_places; ++k) {
        const int pindex = t.record.roster_player(k);
        // Empty places are left out, but the rows keep their place numbers: with places 1 and 3
        // filled the table shows 1 and 3. The unit tables refer to these numbers.
        if (pindex <= 0) continue;
        const PlayerRecord& r = t.roster[static_cast<size_t>(k - 1)];
        out += "<tr><td class=\"n\">" + number(k) + "</td>";
        // A roster can name a player beyond the end of PLAYERS. His record here is empty, so a
        // note with his number takes the name column and the six columns of player_cells, hence
        // the colspan of 7.
        if (disk.player(pindex))
            out += "<td>" + player_link(pindex, r) + "</td>" + player_cells(r);
        else
            out += "<td colspan=\"7\"><i>player " + number(pindex) + " is not in PLAYERS</i></td>";
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
    return report_scroll_box("Roster of " + t.name, out);
}

// What qualified the player for the slot: the position entry the slot names, with its
// rating, as the unit editor rates him. A kicker or punter, who has no position entry,
// is shown by his specialties in the special-teams units.
std::string slot_position(const PlayerRecord& r, int entry, int unit) {
    // Entries count from 1. Entry 2 with the label "WR" and rating 7 gives "WR7", while 0, a
    // negative entry, one past the player's count or a code with a blank label goes on to the
    // specialties or, in units 1 to 8, to an empty cell.
    if (entry >= 1 && entry <= position_count_of(r)) {
        const std::string label = trimmed(position_label(r.position_code(entry)));
        if (!label.empty()) return html_text(label) + number(r.position_rating(entry));
    }
    if (unit >= first_special_unit) return html_text(joined(card_specialties(r)));
    return "";
}

// Overwrites the program-wide current team and roster and leaves them set to this team. The caller
// has to put the former ones back, as build_report does after its last team page.
std::string unit_tables(const ReportDisk& disk, const ReportTeam& t) {
    // The unit rules read the current team and its roster, as in the unit editor.
    current_team() = t.record;
    roster_state.roster_records = t.roster;
    std::string out = "<div class=\"units\">\n";
    for (int unit = 1; unit <= unit_types; ++unit) {
        // Units are lettered from their number: unit 1 is 'A' and unit 2 is 'B'. The finished
        // caption is HTML and also names the scroll box.
        const std::string caption = std::string(1, static_cast<char>('A' + unit - 1)) + ") " +
                                    html_escape(trimmed(unit_name(unit)));
        std::string table =
            "<table class=\"unit\">\n<caption>" + caption +
            "</caption>\n<thead><tr><th class=\"n\">Slot</th><th>Code</th><th "
            "class=\"n\">#</th><th>Player</th><th>Position</th></tr></thead>\n<tbody>\n";
        for (int slot = 1; slot <= unit_slots; ++slot) {
            const std::string code = html_escape(trimmed(slot_code(slot, unit)));
            const int place = slot_place(slot, unit);
            // The slot gives a place on the roster, and the place gives the player. Place 0 means
            // an unfilled slot, so it must not be looked up or used as the index place - 1 below.
            // A slot that points at an empty roster place is shown as vacant too.
            const int pindex = place != 0 ? t.record.roster_player(place) : 0;
            if (place == 0 || pindex <= 0) {
                table += "<tr class=\"vacant\"><td class=\"n\">" + number(slot) + "</td><td>" +
                         code + "</td><td colspan=\"3\">vacant</td></tr>\n";
                continue;
            }
            const PlayerRecord& r = t.roster[static_cast<size_t>(place - 1)];
            // Read as a signed byte, so that 255 becomes -1. slot_position then treats it as no
            // entry instead of as a large entry number.
            const int entry = static_cast<int8_t>(current_team().unit_slot(slot, unit)[1]);
            const std::string name = disk.player(pindex) ? player_link(pindex, r)
                                                         : "<i>player " + number(pindex) + "</i>";
            table += "<tr><td class=\"n\">" + number(slot) + "</td><td>" + code +
                     "</td><td class=\"n\">" + number(place) + "</td><td>" + name + "</td><td>" +
                     slot_position(r, entry, unit) + "</td></tr>\n";
        }
        table += "</tbody>\n</table>\n";
        out += report_scroll_box(caption, table);
    }
    out += "</div>\n";
    return out;
}

std::string position_counts(const ReportTeam& t) {
    // One element more than there are codes, so a code from 1 up is its own index and element 0 is
    // unused.
    std::array<int, position_code_count + 1> first{}, listed{};
    for (const PlayerRecord* r : roster_players_of(t)) {
        // Collects the codes already counted for this player. Entries with codes 5, 3 and 5 add
        // one to first[5], listed[5] and listed[3]; the second 5 adds nothing.
        std::set<int> seen;
        for (int i = 1; i <= position_count_of(*r); ++i) {
            const int code = r->position_code(i);
            // The code comes from the disk and is used as an index, so the range test has to come
            // before both counts.
            if (code < 1 || code > position_code_count) continue;
            if (i == 1) ++first[static_cast<size_t>(code)];
            if (seen.insert(code).second) ++listed[static_cast<size_t>(code)];
        }
    }
    std::string out =
        "<table class=\"counts\">\n<thead><tr><th>Position</th><th "
        "class=\"n\">Listed first</th><th class=\"n\">Listed at all</th></tr></thead>\n<tbody>\n";
    for (int code = 1; code <= position_code_count; ++code)
        out += "<tr><td>" + html_escape(position_group_names[static_cast<size_t>(code)]) + " (" +
               html_escape(trimmed(position_label(code))) + ")</td><td class=\"n\">" +
               number(first[static_cast<size_t>(code)]) + "</td><td class=\"n\">" +
               number(listed[static_cast<size_t>(code)]) + "</td></tr>\n";
    out += "</tbody>\n</table>\n";
    return report_scroll_box("Roster of " + t.name + " by position", out);
}

// The strength of every team, and each league's average over its teams that have
// players: a team with an empty roster is no measure of a league.
struct Strengths {
    std::vector<GroupFigures> of_team;  // by index into ReportDisk::teams
    std::map<int, GroupFigures> league_mean;
    std::map<int, int> league_teams;  // the teams each mean is taken over
};

// Works in two passes: the first rates each team and adds up the leagues, the second divides. It
// needs all teams at once, which is why build_report calls it before the first team page.
Strengths strengths_of(const ReportDisk& disk) {
    Strengths s;
    std::map<int, GroupFigures> sums;
    for (const ReportTeam& t : disk.teams) {
        const std::vector<const PlayerRecord*> players = roster_players_of(t);
        GroupFigures f{};
        for (size_t g = 0; g < position_groups.size(); ++g)
            f[g] = group_strength(players, position_groups[g]);
        // Done for teams without players too, because of_team is looked up by the index of the
        // team in disk.teams. Only the league sums below leave such a team out.
        s.of_team.push_back(f);
        if (players.empty()) continue;
        GroupFigures& sum = sums[t.league];
        for (size_t g = 0; g < f.size(); ++g) sum[g] += f[g];
        ++s.league_teams[t.league];
    }
    for (const auto& [league, sum] : sums) {
        GroupFigures& mean = s.league_mean[league];
        // The divisor is at least 1, since a league enters sums in the same step that counts its
        // first team. The mean is cut to whole tenths: 75 and 60 give 135 / 2 = 67, shown as 6.7.
        for (size_t g = 0; g < sum.size(); ++g) mean[g] = sum[g] / s.league_teams[league];
    }
    return s;
}

std::string strength_section(const ReportDisk& disk, const ReportTeam& t, const Strengths& s) {
    // The strengths must come from this same disk, as the team is found by its index there. A
    // tslot that is not on the disk would make at() throw.
    const GroupFigures& own = s.of_team[disk.team_by_tslot.at(t.tslot)];
    const auto mean = s.league_mean.find(t.league);
    const bool with_mean = mean != s.league_mean.end();
    const std::string league = league_name(t.league);
    std::vector<Bar> bars;
    for (size_t g = 0; g < position_groups.size(); ++g) {
        // A league in which no team has players has no mean. The -1 then stands for no marker, and
        // the note and the closing paragraph leave the average out as well.
        const int m = with_mean ? mean->second[g] : -1;
        bars.push_back({position_groups[g].name, own[g], m,
                        tenths_text(own[g]) +
                            (with_mean ? " (league " + tenths_text(m) + ")" : std::string())});
    }
    std::string out = "<h2>Strength by position group</h2>\n";
    out +=
        bar_chart("Strength of " + t.name + " by position group against the average of " + league,
                  bars, with_mean, "this team", "league average");
    out +=
        "<p>A group's strength is the mean rating of its best players at the group's "
        "positions, as many as start there in the standard offense or defense "
        "(1 QB, 2 RB, 2 WR, 1 TE, 5 OL, 4 DL, 3 LB, 4 DB). ";
    if (with_mean) {
        const int n = s.league_teams.at(t.league);
        out += "The league average is the mean over the " + number(n) +
               (n == 1 ? " team" : " teams") + " of " + league + " with players on " +
               (n == 1 ? "its roster" : "their rosters") +
               "; a team without players is not counted.";
    } else {
        out +=
            "No team of " + league + " has players on its roster, so there is no league average.";
    }
    out += "</p>\n";
    return out;
}

std::string team_page(const ReportDisk& disk, const ReportTeam& t, const Strengths& strengths,
                      const std::vector<const ReportPageMaker*>& makers) {
    std::string body =
        "<h1>" + t.name + "</h1>\n<p class=\"facts\">" + number(t.record.year()) + " &middot; " +
        t.standing_record + " (" + t.pct + ") &middot; " + league_name(t.league) + ", " +
        html_text(conference_entry(t.league, t.conference).name()) + ", " +
        html_text(division_entry(t.league, t.conference, t.division).name()) + "</p>\n";
    body += "<section class=\"roster-section\">\n<h2>Roster</h2>\n" + roster_table(disk, t) +
            "</section>\n";
    body += "<section class=\"units-section\">\n<h2>Units</h2>\n" + unit_tables(disk, t) +
            "</section>\n";
    body += "<section class=\"counts-section\">\n<div>\n<h2>Roster by position</h2>\n" +
            position_counts(t) + "</div>\n<div>\n" + strength_section(disk, t, strengths) +
            "</div>\n</section>\n";
    // The makers' sections come after unit_tables has run, so the program-wide team and roster
    // were set to this team before the first of them is called.
    for (const ReportPageMaker* maker : makers)
        if (maker->team_section) body += maker->team_section(disk, t);
    return report_page(
        disk, {t.name,
               "Roster, units and strength of the " + t.name + ", " + league_name(t.league) +
                   ", on team disk " + number(disk.number) + ".",
               body});
}

// ---- Player pages ----

std::string card_block(const PlayerCardState& card) {
    const PlayerRecord& r = card.player;
    std::string out = "<dl class=\"card\">\n";
    out += "<dt>POSITIONS:</dt><dd>" + html_text(joined(card_positions(r))) + "</dd>\n";
    out += "<dt>SPECIALTIES:</dt><dd>" + html_text(joined(card_specialties(r))) + "</dd>\n";
    out += "<dt>RECEIVING:</dt><dd>" + html_text(trimmed(grade_label(r.receiving_grade()))) +
           "</dd>\n";
    out += "<dt>V-RATINGS (P/R):</dt><dd>" + number(r.v_rating_p()) + "/" + number(r.v_rating_r()) +
           "</dd>\n";
    out += "<dt>INJURY:</dt><dd>" + number(r.injury()) + "</dd>\n</dl>\n";
    // In the order of the row numbers that card_of passes to rpkcol_ref; this index is all that
    // ties a name to its row.
    static const char* const row_names[rpkcol_rows] = {"RUN", "PASS", "KICK"};
    for (int k = 0; k < rpkcol_rows; ++k) {
        std::string table = "<table class=\"rpk\">\n<caption>" + std::string(row_names[k]) +
                            "</caption>\n<tbody>\n";
        // Says so in words, because an unread row would otherwise be shown as if its values were
        // figures from the disk.
        if (!card.row_held[static_cast<size_t>(k)]) {
            table += "<tr><td><i>no row on the disk</i></td></tr>\n";
        } else {
            const RpkcolRecord& row = card.rows[static_cast<size_t>(k)];
            for (int half = 0; half < 2; ++half) {
                table += "<tr>";
                // Values are numbered from 1 across both lines, so the second line starts at
                // values_per_line + 1 and ends at twice values_per_line.
                for (int i = 1; i <= RpkcolRecord::values_per_line; ++i)
                    table += "<td>" + number(row.value(half * RpkcolRecord::values_per_line + i)) +
                             "</td>";
                table += "</tr>\n";
            }
        }
        table += "</tbody>\n</table>\n";
        out += report_scroll_box(std::string(row_names[k]) + " row", table);
    }
    return out;
}

std::string stats_block(const ReportDisk& disk, const PlayerRecord& r) {
    const std::vector<StatBlock> blocks = stat_blocks_of(disk, r);
    if (blocks.empty()) return "<p>No statistics.</p>\n";
    std::string out;
    for (const StatBlock& b : blocks) {
        const std::string label = html_text(trimmed(stat_block_label(b.kind)));
        std::string table =
            "<table class=\"stats\">\n<caption>" + label + "</caption>\n<thead><tr>";
        for (const std::string& c : stat_block_columns(b.kind))
            table += "<th class=\"n\">" + html_text(c) + "</th>";
        table += "</tr></thead>\n<tbody><tr>";
        // Headings and figures come from two separate calls for the same kind and line up by
        // position alone. The sacks value is handed over with every kind, since the block for
        // sacks has no record of its own to take it from.
        for (const std::string& f : stat_block_figures(b.kind, b.record, r.sacks_value()))
            table += "<td class=\"n\">" + html_text(f) + "</td>";
        table += "</tr></tbody>\n</table>\n";
        out += report_scroll_box(label, table);
    }
    return out;
}

// The teams whose rosters hold the player, linked; each named with its league when they
// are of more than one league, since teams of several leagues may share a name.
std::string teams_text(const ReportDisk& disk, const std::vector<int>& tslots) {
    std::set<int> leagues;
    // The pointers are used without a test because the tslots come from teams_of_player, which
    // read_disk fills only for teams it then adds. A list from elsewhere would need checking. Two
    // teams of one league are named plainly; with teams of leagues 1 and 2, both get their league
    // in brackets.
    for (const int tslot : tslots) leagues.insert(disk.team(tslot)->league);
    std::string out;
    for (const int tslot : tslots) {
        const ReportTeam& t = *disk.team(tslot);
        if (!out.empty()) out += ", ";
        out += "<a href=\"" + report_team_file(tslot) + "\">" + t.name + "</a>";
        if (leagues.size() > 1) out += " (" + league_name(t.league) + ")";
    }
    return out;
}

std::string player_page(const ReportDisk& disk, int pindex) {
    // pindex must be one that PLAYERS holds, from 1 to the number of players, since the pointer is
    // used without a test.
    const PlayerCardState card = card_of(disk, *disk.player(pindex));
    const PlayerRecord& r = card.player;
    const std::string name = player_name(r);
    std::string body = "<h1>" + number(r.display_number()) + " " + name + "</h1>\n";
    // Being absent from this map is what makes a free agent, here and in free_agents_of, so the
    // page and the pool agree. An entry that exists has at least one team, because it is made
    // together with its first tslot.
    const auto of = disk.teams_of_player.find(pindex);
    if (of != disk.teams_of_player.end())
        body += "<p class=\"facts\">On the roster of " + teams_text(disk, of->second) + "</p>\n";
    else
        body +=
            "<p class=\"facts\">A free agent, on no team's roster (see the <a "
            "href=\"pool.html\">free agents</a>).</p>\n";
    body += "<h2>Ratings</h2>\n" + card_block(card);
    body += "<h2>Statistics</h2>\n" + stats_block(disk, r);
    return report_page(disk, {name,
                              "The ratings and statistics of " + name + " on team disk " +
                                  number(disk.number) + ".",
                              body});
}

// ---- Pool page ----

std::string pool_page(const ReportDisk& disk, const std::vector<int>& free_agents) {
    std::string body = "<h1>Free agents</h1>\n<p class=\"facts\">" +
                       number(static_cast<int>(free_agents.size())) +
                       " players on no team's roster, in alphabetical order.</p>\n";
    std::array<int, position_code_count + 1> count{}, sum{}, best{};
    // Below or equal to any rating a signed byte can hold, so the first rating found replaces it.
    // It is not shown: a position with no players is caught by its count of 0.
    best.fill(-128);
    for (const int pindex : free_agents) {
        const PlayerRecord& r = *disk.player(pindex);
        std::set<int> seen;
        for (int i = 1; i <= position_count_of(r); ++i) {
            const int code = r.position_code(i);
            // When a player lists a code twice, his first entry for it counts and the later one is
            // passed over: ratings 7 and then 9 at the same position add 7. Count, sum and best
            // therefore rest on the same ratings.
            if (code < 1 || code > position_code_count || !seen.insert(code).second) continue;
            const auto c = static_cast<size_t>(code);
            ++count[c];
            sum[c] += r.position_rating(i);
            best[c] = std::max(best[c], r.position_rating(i));
        }
    }
    std::vector<Bar> bars;
    for (int code = 1; code <= position_code_count; ++code) {
        const auto c = static_cast<size_t>(code);
        // In tenths and rounded towards 0: ratings adding up to 20 over 3 players give 200 / 3 =
        // 66, shown as 6.6. The test keeps a position without free agents from dividing by 0.
        const int mean = count[c] == 0 ? 0 : sum[c] * 10 / count[c];
        // The bar is the mean and the marker is the best rating, so here mean_tenths carries the
        // best one, times 10 to match the scale. It is -1, for no marker, when the position has no
        // players.
        bars.push_back(
            {html_escape(trimmed(position_label(code))), mean, count[c] == 0 ? -1 : best[c] * 10,
             number(count[c]) + " players" +
                 (count[c] == 0 ? std::string()
                                : ", mean " + tenths_text(mean) + ", best " + number(best[c]))});
    }
    body += "<h2>Ratings by position</h2>\n";
    body += bar_chart("Mean and best rating of the free agents by position", bars, true,
                      "mean rating", "best rating");
    std::string table = "<table class=\"pool\">\n<thead><tr><th>Name</th>" +
                        std::string(player_heads) + "</tr></thead>\n<tbody>\n";
    for (const int pindex : free_agents) {
        const PlayerRecord& r = *disk.player(pindex);
        table += "<tr><td>" + player_link(pindex, r) + "</td>" + player_cells(r) + "</tr>\n";
    }
    table += "</tbody>\n</table>\n";
    body += "<h2>Players</h2>\n" + report_scroll_box("Free agents", table);
    return report_page(disk, {"Free agents",
                              "The free agents of team disk " + number(disk.number) +
                                  ": every player on no team's roster, with his ratings.",
                              body});
}

// The players on no roster in the order of SRT_ALP; any the index misses follow in
// the order of PLAYERS.
std::vector<int> free_agents_of(const ReportDisk& disk) {
    // One element more than there are players, so that a pindex can be used as the index directly.
    std::vector<bool> listed(disk.players.size() + 1, false);
    std::vector<int> agents;
    // Loads the program-wide sort index, whose count and entries the first loop below reads, so it
    // has to come first.
    load_sort_index(sort_alphabetical);
    auto take = [&](int pindex) {
        // The player test comes first because it also bounds the index into listed. With 4
        // players, none on a roster, an index of 3, 1, 3, 9 yields 3 and 1, drops the repeated 3
        // and the unknown 9, and the second loop then adds 2 and 4.
        if (!disk.player(pindex) || listed[static_cast<size_t>(pindex)]) return;
        listed[static_cast<size_t>(pindex)] = true;
        if (!disk.teams_of_player.count(pindex)) agents.push_back(pindex);
    };
    for (int i = 1; i <= sort_index_state.index_last; ++i) take(index_entry(i));
    for (int pindex = 1; pindex <= static_cast<int>(disk.players.size()); ++pindex) take(pindex);
    return agents;
}

bool is_digits(std::string_view s) {
    // The empty text is refused explicitly, because all_of is true for it.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A page name a maker may give: lower-case letters, digits and '-', then ".html".
bool maker_page_name(std::string_view name) {
    constexpr std::string_view html = ".html";
    // The name must be longer than the ending, so ".html" alone is refused. As the stem may hold
    // neither '.' nor '/', a name such as "../x.html" is refused as well, and a page cannot land
    // outside the report's directory.
    if (name.size() <= html.size() || name.substr(name.size() - html.size()) != html) return false;
    const std::string_view stem = name.substr(0, name.size() - html.size());
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A name of the site's own pages and files.
bool own_file_name(std::string_view name) {
    if (name == "index.html" || name == "pool.html" || name == "report.css") return true;
    for (const std::string_view prefix : {"team-", "player-"}) {
        // The 5 is the length of ".html". The test asks for at least one character between prefix
        // and ending, and also keeps rest.size() - 5 from wrapping below 0. "team-12.html" leaves
        // "12" and is the site's own; "team-a.html" is not, and a maker may use it.
        if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size() + 5) continue;
        const std::string_view rest = name.substr(prefix.size());
        if (rest.substr(rest.size() - 5) == ".html" && is_digits(rest.substr(0, rest.size() - 5)))
            return true;
    }
    return false;
}

}  // namespace

// Goes through the files that the report reads for itself and returns the first obstacle as text
// for the user, or an empty string when there is none. Files named by makers are not tested, since
// those may be absent.
std::string report_blocker() {
    if (usable_disk_number() == 0) return "TEAMDISK holds no disk number from 1000 to 2999";
    std::vector<std::string> bases = {"LEAGUE", "TEAMS", "PLAYERS", "RPKCOL", "SRT_ALP"};
    for (const StatFileSpec& file : stat_files) bases.emplace_back(file.base);
    for (const std::string& base : bases) {
        const std::string name = disk_file_name(base.c_str());
        dos::FileError error = dos::FileError::none;
        File file = dos::open_existing(name, false, &error);
        if (!file.is_open()) {
            if (error == dos::FileError::missing) return name + " is missing";
            if (error == dos::FileError::not_regular) return name + " is not a regular file";
            return name + " cannot be read";
        }
        const int64_t size = file.size();
        // LEAGUE has one fixed size, so any other length is an obstacle, longer or shorter.
        if (base == "LEAGUE" && size != league_file_size)
            return name + " is " + std::to_string(size) + " bytes long, not " +
                   std::to_string(league_file_size);
        // Only TEAMS and PLAYERS are held to whole records; 0 stands for no length test. Two
        // records and one byte are refused, while an empty file passes, as 0 leaves no remainder.
        const int record = base == "TEAMS"     ? team_record_size
                           : base == "PLAYERS" ? player_record_size
                                               : 0;
        if (record != 0 && size % record != 0)
            return name + " ends in part of a record (" + std::to_string(size) + " bytes)";
    }
    return "";
}

ReportSite build_report(const std::vector<const ReportPageMaker*>& makers) {
    ReportDisk disk = read_disk();
    for (const ReportPageMaker* maker : makers)
        for (const std::string& base : maker->files) {
            // A file that several makers name is read for the first of them and shared. A failed
            // read makes no entry, so a maker finds out by looking the name up; it is then tried
            // again for the next maker that names it.
            if (disk.files.count(base)) continue;
            std::vector<uint8_t> bytes;
            dos::FileError error = dos::FileError::none;
            if (read_whole_file(disk_file_name(base.c_str()), bytes, &error))
                disk.files[base] = std::move(bytes);
        }
    // Must be finished before index_page, the first page made, because report_page writes
    // disk.links into every navigation. A maker that gives just one of file and label gets no
    // link.
    for (const ReportPageMaker* maker : makers)
        if (maker->nav_file && maker->nav_label)
            disk.links.emplace_back(maker->nav_file, maker->nav_label);
    ReportSite site;
    site.files.emplace_back("index.html", index_page(disk));
    const Strengths strengths = strengths_of(disk);

    // The depth charts are read through the current team and roster, which are put back
    // as they were.
    const TeamRecord kept_team = current_team();
    const auto kept_roster = roster_state.roster_records;
    for (const ReportTeam& t : disk.teams)
        site.files.emplace_back(report_team_file(t.tslot), team_page(disk, t, strengths, makers));
    current_team() = kept_team;
    roster_state.roster_records = kept_roster;
    const std::vector<int> agents = free_agents_of(disk);
    for (int pindex = 1; pindex <= static_cast<int>(disk.players.size()); ++pindex)
        site.files.emplace_back(report_player_file(pindex), player_page(disk, pindex));
    site.files.emplace_back("pool.html", pool_page(disk, agents));
    site.files.emplace_back("report.css", stylesheet);

    // A maker's page may take neither a name of the site's own nor one of another page.
    std::set<std::string> taken;
    // Starts with all the names made so far, so that a maker's page cannot replace one of them.
    for (const auto& file : site.files) taken.insert(file.first);
    for (const ReportPageMaker* maker : makers) {
        if (!maker->pages) continue;
        std::vector<ReportPage> pages;
        maker->pages(disk, pages);
        // A page that fails a test is dropped without a message. own_file_name also refuses names
        // not in use, such as the page of a team this disk does not have. The insert comes last,
        // so that refused names are not recorded; it fails for a repeated name, which leaves the
        // page to the maker that comes first. It copies the name, and the move follows afterwards.
        for (ReportPage& page : pages)
            if (maker_page_name(page.file) && !own_file_name(page.file) &&
                taken.insert(page.file).second)
                site.files.emplace_back(std::move(page.file), std::move(page.text));
    }
    site.teams = static_cast<int>(disk.teams.size());
    // Counts the players on rosters, not the roster places: the map has one key per player, so one
    // who is on two teams counts once.
    site.players = static_cast<int>(disk.teams_of_player.size());
    site.free_agents = static_cast<int>(agents.size());
    return site;
}

// ---- Writing ----

namespace {

namespace fs = std::filesystem;

// A name the report writes.
bool report_file_name(const std::string& name) {
    // Accepts any name that a maker could give, not just those of the present makers. A report
    // made with another set of makers can thus still be replaced.
    return name == report_marker || own_file_name(name) || maker_page_name(name);
}

bool write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test because buffered bytes may reach the disk only now, and a full disk
    // would show here. If the open failed, the stream is already in a failed state and the result
    // is false too.
    out.close();
    return !out.fail();
}

// A fresh directory named after OUT beside it, with the modes a new directory gets.
bool make_sibling(const fs::path& out, const char* what, fs::path& made) {
    // For an output of /srv/site and "new" this is /srv/.site.new-XXXXXX, in which mkdtemp
    // replaces the Xs in place. It lies in the same parent directory because rename does not work
    // across file systems.
    std::string pattern =
        (out.parent_path() / ("." + out.filename().string() + "." + what + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return false;
    made = pattern;
    // The mask can be read only by setting it, so it is set to 0 and put back at once. mkdtemp
    // gives access to the owner alone; with a mask of 022 the chmod makes it 0777 & ~022 = 0755,
    // which lets others read the site.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(pattern.c_str(), 0777 & ~mask);
    return true;
}

}  // namespace

// Returns an empty string when the directory may be written or replaced, and otherwise the reason
// for the user. The test is strict because write_report removes an earlier report's directory with
// all it holds.
std::string report_directory_refusal(const fs::path& out) {
    std::error_code ec;
    // Does not follow links, so a symbolic link is refused as no directory even if it leads to
    // one. Otherwise the renames in write_report would act on the link and not on the directory
    // behind it.
    const fs::file_status status = fs::symlink_status(out, ec);
    if (status.type() == fs::file_type::not_found) return "";
    if (status.type() != fs::file_type::directory) return out.string() + " is not a directory";
    bool marked = false;
    fs::directory_iterator it(out, ec), end;
    if (ec) return "cannot read " + out.string();
    std::vector<std::string> names;
    for (; it != end; it.increment(ec)) {
        if (ec) return "cannot read " + out.string();
        names.push_back(it->path().filename().string());
    }
    if (names.empty()) return "";
    for (const std::string& name : names) {
        if (name == report_marker) marked = true;
        const fs::file_status s = fs::symlink_status(out / name, ec);
        // Name and type must both fit: a subdirectory or link called index.html is refused just
        // like a file called notes.txt. A single such entry is enough, since replacing the report
        // would take it along.
        if (!report_file_name(name) || s.type() != fs::file_type::regular)
            return out.string() + " holds " + name +
                   ", which is not part of a report; give an empty or new directory";
    }
    // Names alone are not enough, because a site made by hand may well hold an index.html. The
    // marker has to be there too.
    if (!marked)
        return out.string() + " holds files but no earlier report; give an empty or new directory";
    return "";
}

bool write_report(const ReportSite& site, const fs::path& out_given, std::string& error) {
    std::error_code ec;
    const fs::path out = fs::absolute(out_given, ec).lexically_normal();
    // A path given with a trailing slash has an empty file name: /srv/site/ becomes /srv/site
    // here. make_sibling builds its names from the file name and parent, and would otherwise make
    // them inside the directory.
    const fs::path target = out.filename().empty() ? out.parent_path() : out;
    error = report_directory_refusal(target);
    if (!error.empty()) return false;
    fs::path fresh;
    if (!make_sibling(target, "new", fresh)) {
        error = "cannot make a directory beside " + target.string();
        return false;
    }
    for (const auto& [name, text] : site.files) {
        if (!write_file(fresh / name, text)) {
            error = "could not write " + (target / name).string();
            // Up to this point the target has not been touched, so removing the new directory
            // undoes everything. The message names the path the user knows, not the temporary one.
            fs::remove_all(fresh, ec);
            return false;
        }
    }
    if (!write_file(fresh / report_marker,
                    "Made by teamdisk-util report; the whole directory is "
                    "replaced by the next report.\n")) {
        error = "could not write " + (target / report_marker).string();
        fs::remove_all(fresh, ec);
        return false;
    }
    // An empty OUT is taken over by rename; an earlier report is moved aside first and
    // removed once the new one stands in its place.
    const bool earlier = fs::exists(target / report_marker, ec);
    fs::path old;
    if (earlier) {
        // make_sibling is called for its unused name; its empty directory is removed again so that
        // the earlier report can take that name. The first step that fails ends the chain, and as
        // the rename is the last, the earlier report is still in its place on failure.
        if (!make_sibling(target, "old", old) || rmdir(old.c_str()) != 0 ||
            rename(target.c_str(), old.c_str()) != 0) {
            error = "could not move the earlier report in " + target.string() + " aside";
            fs::remove_all(fresh, ec);
            return false;
        }
    }
    // The target is now absent or an empty directory, and rename may replace either with a
    // directory. The finished site thus appears in one step, with no half-written pages.
    if (rename(fresh.c_str(), target.c_str()) != 0) {
        error = "could not put the report in " + target.string();
        // Puts the earlier report back under its own name, so that a failed run leaves the user
        // with the site he had.
        if (earlier) rename(old.c_str(), target.c_str());
        fs::remove_all(fresh, ec);
        return false;
    }
    // Comes last, when the new report is in place. A failure here does not change the result; it
    // merely leaves the old directory beside the new one.
    if (earlier) fs::remove_all(old, ec);
    return true;
}

}  // namespace td
