#include "upkeep/disk_repair.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/locators.h"
#include "disk/player_record.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "platform/dos.h"
#include "platform/program_end.h"

namespace td {

namespace {

// The base name whose full name is the finding's file.
std::string base_of(const Finding& f) {
    return f.file.substr(0, f.file.find('.'));
}

// Runs one mend; one that ends through the program's fatal paths (a write the disk
// refuses, a file that cannot be opened) is listed for a person and the others go on.
void attempt(RepairReport& report, const std::string& what, const std::function<void()>& mend) {
    try {
        mend();
    } catch (const ProgramEnd&) {
        // Under the repair's journal a failure ends the repair, which the journal then
        // undoes whole; without one (a full disk) each mend stands on its own.
        if (journal_open()) throw;
        report.failed.push_back(what + ": could not be made (see the message above)");
    }
}

// Cuts the file to its whole records: the bytes before the partial one.
void cut_partial_record(const Finding& f, std::vector<std::string>& done) {
    const std::string base = base_of(f);
    const int record_size = record_size_of(base);
    if (record_size == 0) return;
    // Cut in place: that needs no free space, and gives back what the partial record took.
    DiskFile file = open_disk_file(base.c_str());
    const int64_t size = file.size() - file.size() % record_size;
    // Under the repair's journal the cut is part of its change, flushed as it commits.
    if (!file.file().truncate(size) || (!journal_open() && !file.file().sync()))
        fatal_error(format_message("\ncould not write %s\n", file.name().c_str()));
    done.push_back(f.file + ": cut to " + std::to_string(size) +
                   " bytes, the partial record at its end dropped");
}

// The team records of TEAMS as they stand, at most 150.
std::vector<TeamRecord> team_records() {
    std::vector<uint8_t> bytes;
    read_whole_file(disk_file_name("TEAMS"), bytes);
    std::vector<TeamRecord> teams;
    for (size_t at = 0; at + team_record_size <= bytes.size() && teams.size() < max_tslots;
         at += team_record_size) {
        teams.emplace_back();
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), team_record_size,
                    teams.back().bytes.begin());
    }
    return teams;
}

// Gives LOCATORS an entry for every player. The entries it holds, a partial last one
// included, stay as they are; the missing ones are made as the locator rebuild makes
// them: from the summaries of every team record, the later record winning. Pairs that do
// not fit the disk, which end the rebuild, are passed over here.
void complete_locators(std::vector<std::string>& done) {
    const std::string name = disk_file_name("LOCATORS");
    std::vector<uint8_t> players_bytes, bytes;
    read_whole_file(disk_file_name("PLAYERS"), players_bytes);
    read_whole_file(name, bytes);
    const size_t players = players_bytes.size() / player_record_size;
    const size_t full = players * locator_entry_size;
    if (bytes.size() >= full) return;
    std::vector<uint8_t> rebuilt(full, 0);
    for (const TeamRecord& team : team_records()) fill_locator_values(team, rebuilt);
    const size_t had = bytes.size();
    bytes.insert(bytes.end(), rebuilt.begin() + static_cast<ptrdiff_t>(had), rebuilt.end());
    rewrite_disk_file("LOCATORS", bytes);
    done.push_back(name + ": completed from " + std::to_string(had) + " to " +
                   std::to_string(full) +
                   " bytes, the missing entries made from the teams' summaries");
}

// What the summaries are made from, read once for all the teams whose summaries are redone.
struct SummarySources {
    std::vector<TeamRecord> teams;
    std::vector<uint8_t> locators;
};

SummarySources summary_sources() {
    SummarySources s;
    s.teams = team_records();
    s.locators = open_locator_file("LOCATORS", Access::read).read_whole();
    return s;
}

// Recomputes the summaries of the team record of the tslot and writes it back at its
// own place; the finding that asks for it was made only for a record whose own tslot byte
// is the tslot. Each record is written at its own place, so one read of TEAMS serves all.
void redo_summaries(int tslot, const SummarySources& sources, std::vector<std::string>& done) {
    const std::vector<TeamRecord>& teams = sources.teams;
    if (tslot < 1 || static_cast<size_t>(tslot) > teams.size()) return;
    const TeamRecord team = teams[static_cast<size_t>(tslot - 1)];
    if (team.tslot() != tslot) return;
    const TeamRecord kept = current_team();
    current_team() = team;
    redo_locators_from(sources.locators);
    const TeamRecord mended = current_team();
    current_team() = kept;
    open_disk_file("TEAMS").write_at(static_cast<int64_t>(tslot - 1) * team_record_size,
                                     mended.bytes.data(), team_record_size);
    const std::string name = team_display_name(team);
    done.push_back(disk_file_name("TEAMS") + ": record " + std::to_string(tslot) +
                   (name.empty() ? "" : " (" + name + ")") + ": locator summaries recomputed");
}

// The findings of check_disk; none, with the failure listed, when the check itself ends
// through a fatal path.
std::vector<Finding> checked(RepairReport& report) {
    std::vector<Finding> findings;
    attempt(report, "checking the disk", [&] { findings = check_disk(); });
    return findings;
}

}  // namespace

RepairReport repair_disk() {
    RepairReport report;
    std::vector<Finding> findings = checked(report);

    // Every mend is one change: the cuts and completions too, so that a crash after them
    // leaves the disk as it was, not half mended. The indexes are kept as they are: they
    // may be what is being mended. The files cut or completed are learnt by the journal
    // as they are written.
    Journal journal("repair");
    journal.keeps("TSLOTS").keeps("TEAMS");
    for (const RebuildList& list : rebuild_lists) journal.keeps(list.base);
    // Without room for the journal (a full disk), or with a file it would keep that cannot
    // be written, what follows goes without one: each mend is sound on its own, the
    // rewrites are made in place, and a mend that fails is listed. Nothing to mend begins
    // no journal, so that a sound disk is not written at all.
    const bool mends = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.record && f.mend != Mend::none;
    });
    if (mends) {
        try {
            journal.try_begin();
        } catch (const ProgramEnd&) {
        }
    }

    // The lengths first: the other checks read the files as they are after it.
    bool lengths = false;
    for (const Finding& f : findings) {
        if (!f.record) continue;
        if (f.mend == Mend::cut_partial_record) {
            lengths = true;
            attempt(report, f.file + ": cutting the partial record",
                    [&] { cut_partial_record(f, report.done); });
        } else if (f.mend == Mend::complete_locators) {
            lengths = true;
            attempt(report, f.file + ": completing the file",
                    [&] { complete_locators(report.done); });
        }
    }
    if (lengths) findings = checked(report);

    std::vector<int> leaked;
    std::set<int> teams;
    bool indexes = false;
    for (const Finding& f : findings) {
        if (!f.record) continue;
        if (f.mend == Mend::give_back_tslot)
            leaked.push_back(static_cast<int>(*f.record));
        else if (f.mend == Mend::redo_summaries)
            teams.insert(static_cast<int>(*f.record));
        else if (f.mend == Mend::rebuild_indexes)
            indexes = true;
    }
    if (!leaked.empty())
        attempt(report, disk_file_name("TSLOTS") + ": giving back tslots", [&] {
            free_tslots(leaked);
            for (int t : leaked)
                report.done.push_back(disk_file_name("TSLOTS") + ": tslot " + std::to_string(t) +
                                      " given back, no team place named it");
        });
    std::optional<SummarySources> sources;
    for (int t : teams)
        attempt(report,
                disk_file_name("TEAMS") + ": record " + std::to_string(t) +
                    ": recomputing the locator summaries",
                [&] {
                    if (!sources) sources = summary_sources();
                    redo_summaries(t, *sources, report.done);
                });
    if (indexes)
        attempt(report, "rebuilding the sort indexes", [&] {
            rebuild_sort_indexes();
            report.done.push_back("the twenty sort indexes rebuilt from " +
                                  disk_file_name("PLAYERS"));
        });
    for (const std::string& line : report.done) journal.says("repaired " + line);
    journal.commit();
    for (Finding& f : checked(report))
        if (f.severity == Severity::error) report.left.push_back(std::move(f));
    return report;
}

}  // namespace td
