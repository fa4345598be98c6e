#include "upkeep/disk_repair.h"

#include <algorithm>
#include <set>

#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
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
    std::vector<uint8_t> bytes;
    if (!read_whole_file(f.file, bytes)) return;
    bytes.resize(bytes.size() - bytes.size() % static_cast<size_t>(record_size));
    rewrite_disk_file(base.c_str(), bytes);
    done.push_back(f.file + ": cut to " + std::to_string(bytes.size()) +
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
    report.left = check_disk();
    return report;
}

}  // namespace td
