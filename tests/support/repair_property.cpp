/*
 * Compares two disk images and gathers a line of text for each harm. Findings from the check
 * before repair decide which team records may change; the places in the repaired LEAGUE decide
 * which tslots must have stayed in use.
 */
#include "support/repair_property.h"

#include <algorithm>
#include <set>

namespace td::test {

namespace {

const std::vector<uint8_t>& file_of(const DiskImage& disk, const std::string& base) {
    // Static, so the reference returned for an absent file stays valid after the call.
    static const std::vector<uint8_t> none;
    const auto it = disk.find(base);
    return it == disk.end() ? none : it->second;
}

std::string base_of(const std::string& file) {
    // TEAMS.123 gives TEAMS; a name without a dot comes back whole.
    return file.substr(0, file.find('.'));
}

}  // namespace

std::string repair_harm(const DiskImage& before, const std::vector<Finding>& found_before,
                        const DiskImage& after) {
    std::string harm;
    constexpr size_t record = 514;
    std::set<int64_t> unsound;
    bool teams_unsound = false;
    for (const Finding& f : found_before) {
        if (f.severity != Severity::error || base_of(f.file) != "TEAMS") continue;
        if (f.record)
            unsound.insert(*f.record);
        else
            teams_unsound = true;
    }
    const std::vector<uint8_t>& teams_before = file_of(before, "TEAMS");
    const std::vector<uint8_t>& teams_after = file_of(after, "TEAMS");
    // Records count from 1 and a partial one at the end is left out: 1,300 bytes give two records
    // to compare. A file that got shorter counts as a change to the records it lost.
    for (size_t t = 1; !teams_unsound && t <= 150 && t * record <= teams_before.size(); ++t) {
        if (unsound.count(static_cast<int64_t>(t))) continue;
        const auto from = teams_before.begin() + static_cast<ptrdiff_t>((t - 1) * record);
        if (teams_after.size() < t * record ||
            !std::equal(from, from + record,
                        teams_after.begin() + static_cast<ptrdiff_t>((t - 1) * record)))
            harm += "team record " + std::to_string(t) + ", sound before, changed\n";
    }

    // The places, at 1028 l + 500 c + 118 d + 12 p + 78, as far as LEAGUE goes.
    const std::vector<uint8_t>& league = file_of(after, "LEAGUE");
    // A set, so a tslot named by several places is reported once.
    std::set<int> named;
    for (size_t l = 0; l < 6; ++l)
        for (size_t c = 0; c < 2; ++c)
            for (size_t d = 0; d < 4; ++d)
                for (size_t p = 0; p < 8; ++p) {
                    // The indexes are 0-based here: l = 1, c = 1, d = 2, p = 3 gives 1028 + 500 +
                    // 236 + 36 + 78 = 1878.
                    const size_t at = 1028 * l + 500 * c + 118 * d + 12 * p + 78;
                    if (at + 2 > league.size()) continue;
                    const int tslot = league[at] | (league[at + 1] << 8);
                    if (tslot >= 1 && tslot <= 150) named.insert(tslot);
                }
    const std::vector<uint8_t>& slots_before = file_of(before, "TSLOTS");
    const std::vector<uint8_t>& slots_after = file_of(after, "TSLOTS");
    for (int t : named) {
        const size_t i = static_cast<size_t>(t - 1);
        const bool used_before = i < slots_before.size() && slots_before[i] != 0;
        // A slot past the end counts as not in use in both images, so cutting TSLOTS short can
        // free a named tslot.
        const bool free_after = i >= slots_after.size() || slots_after[i] == 0;
        if (used_before && free_after)
            harm += "tslot " + std::to_string(t) + ", which a place names, freed\n";
    }
    return harm;
}

}  // namespace td::test
