// Checking a team disk: what is wrong with the disk in the current directory, found by
// reading alone.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace td {

// What repair does about a finding; none when it needs a person.
enum class Mend { none, cut_partial_record, give_back_tslot, redo_summaries, rebuild_indexes };

struct Finding {
    std::string file;               // the full file name, BASE.NNN
    std::optional<int64_t> record;  // record number from 1, when the fault lies in one
    std::string message;
    Mend mend = Mend::none;
};

// Every finding on the team disk in the current directory, which must hold a usable
// TEAMDISK. Opens every file for reading only and writes nothing.
std::vector<Finding> check_disk();

// The record size of the data file of the base name; 0 for LEAGUE and TSLOTS, which
// are of fixed length.
int record_size_of(const std::string& base);

// "FILE: record N: message", or "FILE: message" for a finding in no one record.
std::string finding_line(const Finding& finding);
// An array of {"file", "record" (null when none), "message"}.
nlohmann::json findings_json(const std::vector<Finding>& findings);

}  // namespace td
