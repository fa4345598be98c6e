// The season on the web report: a page of each league's standings from its games with the
// playoff picture, a schedule page of every season's weeks and scores (past seasons too),
// and each team page's games of the current season.
//
// A season file that this program would refuse is not shown: the pages say so, with its
// line, as check does. Names come from the teams the report read; a team of a past season
// that has left the league's places is named by its tslot.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "disk/league_table.h"
#include "disk/own_files.h"
#include "report/html_text.h"
#include "report/report_pages.h"
#include "season/season_file.h"
#include "season/standings.h"

namespace td {

namespace {

// Both names are used twice in this code, as the file of a page and as the link to it from the
// other page, and this one is also handed to season_maker. Going through the constants keeps the
// links and the files in step when a name changes.
constexpr const char* standings_file = "season.html";
constexpr const char* schedule_file = "schedule.html";
// Teams of a conference that go on beyond its division leaders.
constexpr int wild_cards = 2;

std::string number(int v) {
    return std::to_string(v);
}

// Zero gets no sign. A negative number is written as U+2212, the typographic minus, followed by
// the digits of -v, so 7 gives "+7" and -7 gives "−7" without an ASCII hyphen.
std::string signed_number(int v) {
    return v > 0 ? "+" + number(v) : v < 0 ? "\xE2\x88\x92" + number(-v) : "0";
}

// The season file as the report read it, parsed: null with `error` set when it is not one
// this program wrote, null and no error when the disk has none.
struct SeasonRead {
    // Left default-constructed when the disk has no season file or the file was refused, so the
    // page functions can search and loop over it without testing for either case first.
    SeasonFile file;
    bool present = false;
    std::string error;
};

// The three outcomes are told apart by two fields: no file leaves present false, a refused file
// sets present and error, and a good one sets present alone. games_section relies on this to tell
// a missing file from a refused one.
SeasonRead parse_read(const ReportDisk& disk) {
    SeasonRead read;
    const auto found = disk.files.find(season_file_base);
    if (found == disk.files.end()) return read;
    read.present = true;
    const std::string text(found->second.begin(), found->second.end());
    if (const SeasonError e = parse_season(text, read.file); !e.ok()) {
        // Escaped here, once, because refused_note puts the text into its markup as it stands.
        // Escaping it there as well would show the entities to the reader.
        read.error = html_escape(season_error_line(e));
        // Drops whatever was parsed before the error, so that no page shows part of a refused
        // season beside the note.
        read.file = SeasonFile{};
    }
    return read;
}

// The season file parsed once for all the pages and team sections of a report: parsed
// again only when the bytes the report read differ from the last ones.
const SeasonRead& read_season(const ReportDisk& disk) {
    // These statics outlast the call: the bytes last parsed, whether there was a file, and the
    // result. The returned reference is to that one result, so a later call with different bytes
    // also changes what an earlier reference sees.
    static std::vector<uint8_t> parsed_bytes;
    static bool parsed_present = false;
    static SeasonRead read;
    const auto found = disk.files.find(season_file_base);
    const bool present = found != disk.files.end();
    // A named empty vector lets the conditional below yield a reference in both cases, so the
    // file's bytes are compared without being copied.
    static const std::vector<uint8_t> none;
    const std::vector<uint8_t>& bytes = present ? found->second : none;
    // Presence is compared as well as the bytes, since an empty file and a missing one have equal
    // bytes but need different results. The starting values describe a missing file, so a first
    // call on a disk without one returns the default result without parsing.
    if (present != parsed_present || bytes != parsed_bytes) {
        // Parsed before the key is stored: if parsing throws, the old bytes stay recorded and the
        // next call tries again.
        read = parse_read(disk);
        parsed_bytes = bytes;
        parsed_present = present;
    }
    return read;
}

// The name goes into the link unchanged, so ReportTeam has to hold it ready for HTML. A slot the
// report has no team for gets plain text, since there is no page to link to.
std::string team_link(const ReportDisk& disk, int tslot) {
    if (const ReportTeam* t = disk.team(tslot))
        return "<a href=\"" + report_team_file(tslot) + "\">" + t->name + "</a>";
    return "team slot " + number(tslot);
}

std::string league_heading(int league) {
    return html_text(league_entry(league).name());
}

std::string refused_note(const SeasonRead& read) {
    return "<p>The season file cannot be shown: " + read.error +
           ". <code>teamdisk-util check</code> tells more.</p>\n";
}

// ---- Standings and the playoff picture ----

// Head-to-head: the first team's wins over the second less its losses to it, in the games
// of the season.
int head_to_head(const Season* season, int a, int b) {
    // Without a season there are no meetings, and 0 makes ranks_above go on to its next test.
    if (!season) return 0;
    int net = 0;
    for (const Week& w : season->weeks)
        for (const Game& g : w.games) {
            // Must come before the scores are read below, because they are dereferenced and a game
            // still to play may have none.
            if (!g.played()) continue;
            // The pair can meet at either ground, so both ways round are matched and the scores
            // are then turned to a's side. If a wins 21-14 at home and loses 10-17 away, the net
            // is 1 - 1 = 0, the same as if they had not met. A tied game adds nothing.
            const bool ab = g.home == a && g.away == b, ba = g.home == b && g.away == a;
            if (!ab && !ba) continue;
            const int for_a = ab ? *g.home_score : *g.away_score;
            const int for_b = ab ? *g.away_score : *g.home_score;
            net += for_a > for_b ? 1 : for_a < for_b ? -1 : 0;
        }
    return net;
}

int record_pct(const WonLost& r) {
    return winning_pct(r.won, r.lost, r.tied);
}

// The order of the playoff picture: the better percentage, then head-to-head, then the
// division record, then the point difference, then the lower team slot.
bool ranks_above(const Season* season, const StandingRow& a, const StandingRow& b) {
    if (a.pct != b.pct) return a.pct > b.pct;
    // A positive net means that a won more of the meetings and goes first; a split or no meeting
    // falls through to the division record.
    if (const int h = head_to_head(season, a.tslot, b.tslot); h != 0) return h > 0;
    if (record_pct(a.division) != record_pct(b.division))
        return record_pct(a.division) > record_pct(b.division);
    if (a.difference() != b.difference()) return a.difference() > b.difference();
    // Slots differ between teams, so two teams level on everything above still get a fixed order.
    return a.tslot < b.tslot;
}

// The fourteen headings match the cells of standings_row by position alone, so a column added,
// removed or moved here needs the same change there.
const char* const standings_head =
    "<thead><tr><th>Team</th><th class=\"n\">W</th><th class=\"n\">L</th><th "
    "class=\"n\">T</th><th class=\"n\">PCT</th><th class=\"n\">PF</th><th class=\"n\">PA</th><th "
    "class=\"n\">DIFF</th><th>STRK</th><th>LAST 5</th><th>DIV</th><th>CONF</th><th>HOME</th><th>"
    "AWAY</th></tr></thead>\n";

std::string standings_row(const ReportDisk& disk, const StandingRow& r) {
    return "<tr><td>" + team_link(disk, r.tslot) + "</td><td class=\"n\">" + number(r.won) +
           "</td><td class=\"n\">" + number(r.lost) + "</td><td class=\"n\">" + number(r.tied) +
           "</td><td class=\"n\">" + pct_text(r.pct) + "</td><td class=\"n\">" +
           number(r.points_for) + "</td><td class=\"n\">" + number(r.points_against) +
           "</td><td class=\"n\">" + signed_number(r.difference()) + "</td><td>" +
           html_escape(r.streak) + "</td><td>" + r.last_five.text() + "</td><td>" +
           r.division.text() + "</td><td>" + r.conference.text() + "</td><td>" + r.home.text() +
           "</td><td>" + r.away.text() + "</td></tr>\n";
}

std::string playoff_picture(const ReportDisk& disk, int league,
                            const std::vector<DivisionStandings>& divisions, const Season* season) {
    std::string out = "<h3>Playoff picture</h3>\n";
    // Keyed by conference number, so the conferences come out in ascending order and divisions of
    // the same conference are pooled.
    std::map<int, std::vector<std::pair<StandingRow, bool>>> by_conference;  // row, leader
    // The leader is the row at index 0 of the division as league_standings ordered it; ranks_above
    // has no say in that. Rows whose team the report does not know are left out, and the index
    // still counts them, so the second row does not become leader when the first is skipped.
    for (const DivisionStandings& d : divisions)
        for (size_t i = 0; i < d.rows.size(); ++i)
            if (disk.team(d.rows[i].tslot))
                by_conference[d.conference].push_back({d.rows[i], i == 0});
    for (auto& [conference, teams] : by_conference) {
        std::vector<StandingRow> leaders, others;
        for (const auto& [row, leader] : teams) (leader ? leaders : others).push_back(row);
        const auto order = [&](const StandingRow& a, const StandingRow& b) {
            return ranks_above(season, a, b);
        };
        // Sorting the leaders settles their seeds, while sorting the others also decides who gets
        // a wild card.
        std::sort(leaders.begin(), leaders.end(), order);
        std::sort(others.begin(), others.end(), order);
        std::string body;
        // Runs on through both loops, so each wild card is seeded below every leader, whatever its
        // record: with three leaders the wild cards are seeds 4 and 5.
        int seed = 0;
        for (const StandingRow& r : leaders)
            body += "<tr><td class=\"n\">" + number(++seed) + "</td><td>" +
                    team_link(disk, r.tslot) + "</td><td>" + WonLost{r.won, r.lost, r.tied}.text() +
                    "</td><td>Division leader</td></tr>\n";
        // Stops early when the conference has fewer other teams than wild cards, which gives a
        // shorter table.
        for (size_t i = 0; i < others.size() && i < static_cast<size_t>(wild_cards); ++i)
            body += "<tr><td class=\"n\">" + number(++seed) + "</td><td>" +
                    team_link(disk, others[i].tslot) + "</td><td>" +
                    WonLost{others[i].won, others[i].lost, others[i].tied}.text() +
                    "</td><td>Wild card</td></tr>\n";
        const std::string name = html_text(conference_entry(league, conference).name());
        out += report_scroll_box(
            name + " playoff picture",
            "<table>\n<caption>" + name +
                "</caption>\n<thead><tr><th class=\"n\">Seed</th><th>Team</th><th>Record</th><th>"
                "Place</th></tr></thead>\n<tbody>\n" +
                body + "</tbody>\n</table>\n");
    }
    return out;
}

// This text describes ranks_above and wild_cards in words, including the number two, and does not
// follow them by itself. Change it together with either.
const char* const playoff_rule =
    "<p class=\"rule\">The playoff picture, conference by conference: the leader of each "
    "division (the first place of the standings, by the league's standing key), then the two "
    "best records among the conference's other teams as wild cards. Leaders and wild cards are "
    "seeded by winning percentage (a tie counts half a win); teams level on it are ordered by "
    "their head-to-head results this season, then by their division record, then by point "
    "difference, then by the lower team slot.</p>\n";

void standings_page(const ReportDisk& disk, const SeasonRead& read,
                    std::vector<ReportPage>& pages) {
    std::string body =
        "<h1>Season standings</h1>\n<p>Standings from the games entered; the "
        "<a href=\"" +
        std::string(schedule_file) + "\">schedule</a> has every week's scores.</p>\n";
    if (!read.error.empty()) body += refused_note(read);
    bool any = false;
    for (int league = 0; league < league_count; ++league) {
        if (!league_entry(league).exists()) continue;
        // Null when the file has nothing for this league, as after a refused file.
        // league_standings is still called then, so the league keeps its tables, under the line
        // saying where the records come from.
        const LeagueSeason* ls = read.file.find(league);
        const std::vector<DivisionStandings> divisions = league_standings(league, ls);
        // A league without divisions to show gets no heading and does not count towards any, which
        // decides between the closing rule and the "no team" line.
        if (divisions.empty()) continue;
        any = true;
        const Season* season = ls ? ls->current() : nullptr;
        body += "<h2>" + league_heading(league) + "</h2>\n";
        if (!season || season->weeks.empty())
            body += "<p>No schedule yet: the records are those the league's places hold.</p>\n";
        else
            body += "<p>Season " + number(season->number) + ".</p>\n";
        for (const DivisionStandings& d : divisions) {
            const std::string name = html_escape(d.conference_name + ", " + d.division_name);
            std::string rows;
            for (const StandingRow& r : d.rows) rows += standings_row(disk, r);
            body += report_scroll_box(
                name + " standings", "<table>\n<caption>" + name + "</caption>\n" + standings_head +
                                         "<tbody>\n" + rows + "</tbody>\n</table>\n");
        }
        body += playoff_picture(disk, league, divisions, season);
    }
    if (!any)
        body += "<p>No league on this disk has a team.</p>\n";
    else
        body += playoff_rule;
    pages.push_back(
        {standings_file,
         report_page(disk, {"Season standings \xE2\x80\x93 team disk " + number(disk.number),
                            "Standings from the season's games and the playoff picture of team "
                            "disk " +
                                number(disk.number) + ".",
                            body})});
}

// ---- The schedule ----

std::string score_of(const Game& g) {
    if (!g.played()) return "to play";
    // The home score comes first whoever won, matching the Home and Away columns of week_table.
    return number(*g.home_score) + "\xE2\x80\x93" + number(*g.away_score);
}

// The label names league, season and week because the page holds many such tables, while the
// caption can rely on the headings above it. The caption's "to play" follows the week's entered
// flag, and each row's follows its own game.
std::string week_table(const ReportDisk& disk, const std::string& label, const Week& w) {
    std::string rows;
    for (const Game& g : w.games)
        rows += "<tr><td>" + team_link(disk, g.home) + "</td><td>" + team_link(disk, g.away) +
                "</td><td class=\"n\">" + score_of(g) + "</td></tr>\n";
    return report_scroll_box(
        label, "<table class=\"week\">\n<caption>Week " + number(w.number) +
                   (w.entered ? "" : ", to play") +
                   "</caption>\n<thead><tr><th>Home</th><th>Away</th><th class=\"n\">Score</th>"
                   "</tr></thead>\n<tbody>\n" +
                   rows + "</tbody>\n</table>\n");
}

void schedule_page(const ReportDisk& disk, const SeasonRead& read, std::vector<ReportPage>& pages) {
    std::string body =
        "<h1>Schedule</h1>\n<p>Every week's games, home team first, with the "
        "scores of the games played; the current season first, then the ones "
        "before it. The <a href=\"" +
        std::string(standings_file) + "\">season standings</a> follow from them.</p>\n";
    if (!read.error.empty()) body += refused_note(read);
    bool any = false;
    for (const LeagueSeason& ls : read.file.leagues) {
        // The league number comes from the file, so it is checked against the range before
        // league_heading looks it up.
        if (ls.seasons.empty() || ls.league < 0 || ls.league >= league_count) continue;
        any = true;
        body += "<h2>" + league_heading(ls.league) + "</h2>\n";
        // Walks backwards because the current season is the last in the list: seasons 1, 2, 3 are
        // shown as 3 (current), 2, 1.
        for (auto s = ls.seasons.rbegin(); s != ls.seasons.rend(); ++s) {
            body += "<h3>Season " + number(s->number) +
                    (s == ls.seasons.rbegin() ? " (current)" : "") + "</h3>\n";
            if (s->weeks.empty()) body += "<p>No schedule yet.</p>\n";
            for (const Week& w : s->weeks)
                body += week_table(disk,
                                   "League " + number(ls.league + 1) + ", season " +
                                       number(s->number) + ", week " + number(w.number),
                                   w);
        }
    }
    if (!any) body += "<p>No league on this disk has a schedule yet.</p>\n";
    pages.push_back(
        {schedule_file,
         report_page(disk, {"Schedule \xE2\x80\x93 team disk " + number(disk.number),
                            "Every week's games and scores of every season of team disk " +
                                number(disk.number) + ".",
                            body})});
}

void season_pages(const ReportDisk& disk, std::vector<ReportPage>& pages) {
    const SeasonRead& read = read_season(disk);
    standings_page(disk, read, pages);
    schedule_page(disk, read, pages);
}

// ---- A team's games ----

std::string games_section(const ReportDisk& disk, const ReportTeam& team) {
    const SeasonRead& read = read_season(disk);
    // An empty string leaves the team page without a games section when the disk has no season
    // file; a refused file gets the section with the note instead.
    if (!read.present) return "";
    std::string out = "<section class=\"games-section\">\n<h2>Games</h2>\n";
    if (!read.error.empty()) return out + refused_note(read) + "</section>\n";
    const LeagueSeason* ls = read.file.find(team.league);
    const Season* season = ls ? ls->current() : nullptr;
    std::string rows;
    if (season)
        for (const Week& w : season->weeks)
            for (const Game& g : w.games) {
                // A week in which the team does not play adds no row, so the week numbers in the
                // table can skip.
                if (g.home != team.tslot && g.away != team.tslot) continue;
                const bool home = g.home == team.tslot;
                std::string result = "to play";
                if (g.played()) {
                    // The scores are turned to the team's side, own score first, unlike on the
                    // schedule page. A 20–27 game reads "L 20–27" on the home team's page and "W
                    // 27–20" on the visitors'.
                    const int own = home ? *g.home_score : *g.away_score;
                    const int their = home ? *g.away_score : *g.home_score;
                    result = std::string(own > their   ? "W "
                                         : own < their ? "L "
                                                       : "T ") +
                             number(own) + "\xE2\x80\x93" + number(their);
                }
                rows += "<tr><td class=\"n\">" + number(w.number) + "</td><td>" +
                        (home ? "vs " : "at ") + team_link(disk, home ? g.away : g.home) +
                        "</td><td>" + result + "</td></tr>\n";
            }
    // Covers several cases at once: no entry for the league, no current season, a season without
    // weeks, and a schedule this team is not on.
    if (rows.empty()) return out + "<p>No games on this season's schedule.</p>\n</section>\n";
    return out +
           report_scroll_box(team.name + " games",
                             "<table>\n<thead><tr><th class=\"n\">Week</th><th>Opponent</th>"
                             "<th>Result</th></tr></thead>\n<tbody>\n" +
                                 rows + "</tbody>\n</table>\n") +
           "</section>\n";
}

}  // namespace

// Declared so that page_makers.def's line finds it: a const of namespace scope is local to
// its file otherwise.
extern const ReportPageMaker season_maker;
// The two functions are local to this file, and this object is how the rest of the program reaches
// them. The season file is listed by the same constant that read_season looks up in disk.files,
// and the two have to stay the same.
const ReportPageMaker season_maker = {
    season_pages, games_section, standings_file, "Season", {season_file_base}};

}  // namespace td
