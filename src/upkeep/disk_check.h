// Checking a team disk: what is wrong with the disk in the current directory, found by
// reading alone.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace td {

class TeamRecord;

// What repair does about a finding; none when it needs a person.
enum class Mend {
    none,
    cut_partial_record,
    complete_locators,
    give_back_tslot,
    redo_summaries,
    rebuild_indexes
};

// An error is damage; a note is true of a disk the program's own functions made (a
// player on two rosters after a duplication, a team in the middle of its draft).
enum class Severity { error, note };

struct Finding {
    std::string file;               // the full file name, BASE.NNN
    std::optional<int64_t> record;  // record number from 1, when the fault lies in one
    std::string message;
    Mend mend = Mend::none;
    Severity severity = Severity::error;
    std::string team;  // city and nickname of the team record the finding is in, if any
};

// City, a blank and nickname of a team record, unprintable bytes shown as '?'; empty
// when the record holds neither name.
std::string team_display_name(const TeamRecord& team);

// True when some finding is an error.
bool any_error(const std::vector<Finding>& findings);

// Every finding on the team disk in the current directory, which must hold a usable
// TEAMDISK. Opens every file for reading only and writes nothing.
std::vector<Finding> check_disk();

// The record size of the data file of the base name; 0 for LEAGUE and TSLOTS, which
// are of fixed length.
int record_size_of(const std::string& base);

// "FILE: record N (City Nickname): message", or "FILE: message" for a finding in no one
// record; a note is marked "note: " before its message.
std::string finding_line(const Finding& finding);
// An array of {"file", "record" (null when none), "team" (null when none), "severity"
// ("error" or "note"), "message"}.
nlohmann::json findings_json(const std::vector<Finding>& findings);

}  // namespace td
