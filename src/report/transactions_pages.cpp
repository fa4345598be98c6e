// The transactions page of the web report: the disk's log of changes, newest first, and on
// each team page the latest changes that name the team.
#include <string>
#include <vector>

#include "disk/change_log.h"
#include "disk/own_files.h"
#include "report/html_text.h"
#include "report/report_pages.h"

namespace td {

namespace {

// A disk without a log gives an empty list, so callers treat it like a log with no entries. The
// list comes back by value, and callers that keep pointers into it must hold it in a local of
// their own.
std::vector<LogEntry> log_entries(const ReportDisk& disk) {
    const auto it = disk.files.find(log_file_base);
    return it == disk.files.end() ? std::vector<LogEntry>{} : parse_log(it->second).entries;
}

// The cells follow the column order of the heading row in entry_table, so the two change together.
std::string entry_row(const LogEntry& e) {
    return "<tr><td>" + html_escape(e.time) + "</td><td>" + html_text(e.user) + "</td><td>" +
           html_text(e.operation) + "</td><td>" + html_text(e.words) + "</td></tr>\n";
}

// The caption goes into the markup as it stands, so it has to be valid HTML already. An empty list
// still gives a table with its heading row.
std::string entry_table(const std::string& caption, const std::vector<const LogEntry*>& entries) {
    std::string out = "<table class=\"transactions\">\n<caption>" + caption +
                      "</caption>\n<thead><tr><th>Time (UTC)</th><th>By</th><th>Change</th>"
                      "<th>What it did</th></tr></thead>\n<tbody>\n";
    for (const LogEntry* e : entries) out += entry_row(*e);
    return out + "</tbody>\n</table>\n";
}

void transactions_pages(const ReportDisk& disk, std::vector<ReportPage>& pages) {
    const std::vector<LogEntry> entries = log_entries(disk);
    std::vector<const LogEntry*> newest;
    // Entries come in log order, so walking backwards puts the last one first. The pointers stay
    // good because entries is const and outlives the table built from them.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) newest.push_back(&*it);
    const std::string body =
        "<h1>Transactions</h1>\n" +
        std::string(newest.empty() ? "<p>No change has been logged on this disk.</p>\n" : "") +
        report_scroll_box("Transactions", entry_table("Every logged change, newest first", newest));
    pages.push_back({"transactions.html",
                     report_page(disk, {"Transactions", "Every change made to the disk", body})});
}

// The team's latest five changes: those whose words name its city and nickname.
std::string transactions_section(const ReportDisk& disk, const ReportTeam& team) {
    // make_trade logs a team in this same form, city, blank, nickname, so a trade turns up under
    // both of its teams.
    const std::string name =
        std::string(team.record.city()) + " " + std::string(team.record.nickname());
    // With city and nickname both empty the name is a single blank, which would match nearly any
    // entry.
    if (name.size() < 3) return "";
    const std::vector<LogEntry> entries = log_entries(disk);
    std::vector<const LogEntry*> latest;
    // The limit counts matches, not entries looked at, so the walk may go far back in a long log.
    for (auto it = entries.rbegin(); it != entries.rend() && latest.size() < 5; ++it)
        if (it->words.find(name) != std::string::npos) latest.push_back(&*it);
    if (latest.empty()) return "";
    return "<h2>Latest transactions</h2>\n" +
           report_scroll_box("Latest transactions of " + team.name,
                             entry_table("The team's latest changes", latest));
}

}  // namespace

// A const at namespace scope is private to its file by default; this declaration gives it external
// linkage.
extern const ReportPageMaker transactions_maker;
const ReportPageMaker transactions_maker = {
    transactions_pages, transactions_section, "transactions.html", "Transactions", {log_file_base}};

}  // namespace td
