// teamdisk-util report: the league of DIR as a static web site in OUT.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "commands.h"
#include "report/report_site.h"

namespace td::util {

namespace {

struct ReportOptions {
    std::string directory;
    std::string out;
};

// Works in three steps: OUT is checked, the whole site is built in memory from the disk, and only
// then is anything written. A disk that fails halfway therefore leaves an earlier report in OUT
// untouched.
int report(const ReportOptions& o) {
    std::error_code ec;
    // OUT is named from where the command was given, before the disk's directory is
    // entered.
    const std::filesystem::path out = std::filesystem::absolute(o.out, ec);
    // Asked before the disk is opened, so that an unusable OUT costs no reading.
    if (const std::string refusal = report_directory_refusal(out); !refusal.empty()) {
        std::fprintf(stderr, "teamdisk-util: %s; nothing was written\n", refusal.c_str());
        return 1;
    }
    // Both are filled inside the work and used after it, when the disk's directory has been left
    // again.
    std::string blocker;
    ReportSite site;
    const int status = run_on_disk(o.directory, [&] {
        // This command takes no lock and so never goes through recover_disk. It has to refuse a
        // half-made change itself, or the pages would show a mixture of old and new records.
        refuse_interrupted_change(o.directory);
        blocker = report_blocker();
        // The site is built only when nothing blocks it; otherwise it stays empty and the check
        // after the work returns before it could be written.
        if (blocker.empty()) site = build_report();
    });
    // run_on_disk has already printed its message for this case, and the status 2 must reach the
    // caller unchanged.
    if (status == no_team_disk_status) return status;
    // A nonzero status comes from work that ended early, with its own message already out; a
    // blocker comes with status 0 and is printed here. Both then share the closing message.
    if (status != 0 || !blocker.empty()) {
        if (!blocker.empty())
            std::fprintf(stderr, "teamdisk-util: %s: %s\n", o.directory.c_str(), blocker.c_str());
        std::fprintf(stderr,
                     "teamdisk-util: the team disk in %s cannot be reported (teamdisk-util check "
                     "tells more); nothing was written to %s\n",
                     o.directory.c_str(), o.out.c_str());
        return 1;
    }
    std::string error;
    // The current directory is the starting one again by now, but the path is absolute and does
    // not depend on it.
    if (!write_report(site, out, error)) {
        std::fprintf(stderr, "teamdisk-util: %s; nothing was written\n", error.c_str());
        return 1;
    }
    // Names OUT as the user typed it, not in its absolute form.
    std::printf("report of %d teams, %d rostered players and %d free agents written to %s\n",
                site.teams, site.players, site.free_agents, o.out.c_str());
    return 0;
}

}  // namespace

void add_report_command(CLI::App& app) {
    auto options = std::make_shared<ReportOptions>();
    CLI::App* cmd = app.add_subcommand("report", "write the league of DIR as web pages into OUT");
    cmd->footer(
        "Reads the team disk in DIR, changing nothing, and writes a static web site into OUT: "
        "index.html with the standings of every league, conference and division; a page for "
        "each team with its roster, its 13 units slot by slot, the roster counted by position "
        "and a chart of its strength against the average of its own league's teams that have "
        "players; a page for every player with what his player card shows; pool.html with the "
        "free agents; season.html with the standings from the season's games and a playoff "
        "picture, schedule.html with every season's weeks and scores, and each team's games on "
        "its page; and one stylesheet, report.css, which also lays the pages out for phones "
        "and for print (a team on at most three pages). The pages need nothing from the "
        "network and no scripts. Each file of the disk is read once. OUT is made when it does "
        "not exist; it must "
        "be empty or hold an earlier report, which is replaced whole. A disk that cannot be "
        "read whole is reported and nothing is written. Exit status: 0 when the report was "
        "written, 1 "
        "when nothing was written, 2 for a bad argument or when DIR holds no team disk.");
    cmd->add_option("DIR", options->directory, "the team disk's directory")->required();
    cmd->add_option("OUT", options->out, "the directory of the web pages")->required();
    cmd->callback([options] { exit_status = report(*options); });
}

}  // namespace td::util
