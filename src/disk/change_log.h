// The disk's log of every change (LOG.NNN): one entry a line, appended by the pre-commit
// hook in the same journalled change as the change itself.
//
// A line is four fields separated by tabs:
//
//     2026-12-31T06:37:13Z<TAB>login<TAB>operation<TAB>words
//
// the time in UTC to the second, the user's login name, the journal's operation name and
// what the change did in a commissioner's words. The file is plain ASCII: a backslash,
// a tab, a line end and every byte outside 0x20-0x7E are written as \\, \t, \n, \r or \xHH,
// so that a name with any byte (the disk's names are CP437) comes back byte for byte and
// the file diffs as text. The log keeps its newest entries: past log_most_bytes the oldest
// entries are dropped until the log is at most three quarters of that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td {

constexpr size_t log_most_bytes = 48 * 1024;

struct LogEntry {
    std::string time;  // "2026-12-31T06:37:13Z"
    std::string user;
    std::string operation;
    std::string words;  // the disk's bytes, unescaped
};

std::string escape_log_field(std::string_view bytes);
// False when the text holds a tab, a control byte or a bad escape.
bool unescape_log_field(std::string_view text, std::string& bytes);

std::string log_line(const LogEntry& entry);  // with its newline
// False for a line that is not four well-formed fields.
bool parse_log_line(std::string_view line, LogEntry& entry);

struct LogContents {
    std::vector<LogEntry> entries;
    std::vector<int> damaged_lines;  // from 1, in order
    bool unfinished = false;         // the last line has no newline
};
LogContents parse_log(const std::vector<uint8_t>& bytes);

// The time now as the log writes it, and the login name of the user (LOGNAME, USER or the
// password entry of the real user id), every byte a log field may not hold replaced by '?'.
std::string log_time_now();
std::string login_name();

// Appends the entries to the log of the disk in the current directory (made when missing),
// dropping the oldest past the size rule. Through the file layer, so under an open journal
// it is part of the change; a failed write ends the program.
void append_log_entries(const std::vector<LogEntry>& entries);

}  // namespace td
