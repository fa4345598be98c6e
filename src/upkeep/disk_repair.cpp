#include "upkeep/disk_repair.h"

#include <algorithm>
#include <set>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/locators.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "platform/dos.h"

namespace td {

namespace {

// The base name whose full name is the finding's file.
std::string base_of(const Finding& f) {
    return f.file.substr(0, f.file.find('.'));
}

// Cuts the file to its whole records: the bytes before the partial one.
void cut_partial_record(const Finding& f, std::vector<std::string>& done) {
    const std::string base = base_of(f);
    const int record_size = record_size_of(base);
    if (record_size == 0) return;
    // Cut in place: that needs no free space, and gives back what the partial record took.
    DiskFile file = open_disk_file(base.c_str());
    const int64_t size = file.size() - file.size() % record_size;
    if (!file.file().truncate(size) || !file.file().sync())
        fatal_error(format_message("\ncould not write %s\n", file.name().c_str()));
    done.push_back(f.file + ": cut to " + std::to_string(size) +
                   " bytes, the partial record at its end dropped");
}

}  // namespace

RepairReport repair_disk() {
    RepairReport report;
    std::vector<Finding> findings = check_disk();

    // The partial records first: the other checks read the files as they are after it.
    bool cut = false;
    for (const Finding& f : findings) {
        if (f.mend != Mend::cut_partial_record || !f.record) continue;
        cut = true;
        cut_partial_record(f, report.done);
    }
    if (cut) findings = check_disk();

    // The rest changes TSLOTS, TEAMS and the indexes as one. The indexes are kept as they
    // are: they may be what is being mended.
    Journal journal("repair");
    journal.keeps("TSLOTS").keeps("TEAMS");
    for (const RebuildList& list : rebuild_lists) journal.keeps(list.base);
    // A full disk has no room for the journal: what follows then goes without one, each
    // mend sound on its own, the rewrites in place.
    journal.try_begin();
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
    if (!leaked.empty()) {
        free_tslots(leaked);
        for (int t : leaked)
            report.done.push_back(disk_file_name("TSLOTS") + ": tslot " + std::to_string(t) +
                                  " given back, no team place named it");
    }
    for (int t : teams) {
        load_team(t);
        redo_locators();
        save_team();
        report.done.push_back(disk_file_name("TEAMS") + ": record " + std::to_string(t) +
                              ": locator summaries recomputed");
    }
    if (indexes) {
        rebuild_sort_indexes();
        report.done.push_back("the twenty sort indexes rebuilt from " + disk_file_name("PLAYERS"));
    }
    journal.commit();
    report.left = check_disk();
    return report;
}

}  // namespace td
