/*
 * Turns log entries into lines of escaped, tab-separated text and back, and keeps the disk's log
 * within its size limit. Escaping takes raw tabs and line ends out of the fields, so parsing can
 * split a log at newlines and a line at tabs before it unescapes anything. Appending builds the
 * new lines in memory and writes them at the end of the file, or rewrites the file from its start
 * once the limit would be passed. A bad line does not stop the parsing of a log: its number is
 * noted and the next line is read.
 */
#include "disk/change_log.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "disk/disk_files.h"
#include "disk/own_files.h"

namespace td {

namespace {

// The backslash is left out because it opens an escape. Tabs and line ends lie below 0x20, so they
// cannot stand raw in a field.
bool plain(uint8_t b) {
    return b >= 0x20 && b <= 0x7E && b != '\\';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string escape_log_field(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Unsigned, so that a byte above 0x7F still gives table indexes of 0 to 15: 0x82 is
        // written \x82, from digits[8] and digits[2].
        const auto b = static_cast<uint8_t>(c);
        if (plain(b)) {
            out += c;
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

// On false, the output holds whatever was decoded before the bad byte, so a caller must not use
// it.
bool unescape_log_field(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b != '\\') {
            if (b < 0x20 || b > 0x7E) return false;
            bytes += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\':
                bytes += '\\';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 'x': {
                // Both digits must lie inside the text: for \x4 the size is 3 and i is 1, so i + 2
                // reaches 3 and the escape is refused.
                if (i + 2 >= text.size()) return false;
                const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

std::string log_line(const LogEntry& entry) {
    return escape_log_field(entry.time) + '\t' + escape_log_field(entry.user) + '\t' +
           escape_log_field(entry.operation) + '\t' + escape_log_field(entry.words) + '\n';
}

bool parse_log_line(std::string_view line, LogEntry& entry) {
    std::string* fields[] = {&entry.time, &entry.user, &entry.operation, &entry.words};
    size_t start = 0;
    for (int f = 0; f < 4; ++f) {
        const size_t tab = line.find('\t', start);
        // The first three fields must end at a tab and the fourth must hold none, so a line of
        // three fields fails here and so does one of five.
        if ((f < 3) == (tab == std::string_view::npos)) return false;
        const size_t end = f < 3 ? tab : line.size();
        if (!unescape_log_field(line.substr(start, end - start), *fields[f])) return false;
        start = end + 1;
    }
    // The time as the log writes it: YYYY-MM-DDTHH:MM:SSZ.
    const std::string& t = entry.time;
    // The size is tested first, because the fixed positions after it are read without a bounds
    // check.
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t[19] != 'Z')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (t[static_cast<size_t>(i)] < '0' || t[static_cast<size_t>(i)] > '9') return false;
    // The user and the words may be empty, the operation may not.
    return !entry.operation.empty();
}

LogContents parse_log(const std::vector<uint8_t>& bytes) {
    LogContents contents;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        ++line_number;
        size_t end = text.find('\n', start);
        // A last line without its newline is still parsed, and ends up as an entry or as a damaged
        // line like the others.
        if (end == std::string_view::npos) {
            contents.unfinished = true;
            end = text.size();
        }
        LogEntry entry;
        if (parse_log_line(text.substr(start, end - start), entry))
            contents.entries.push_back(std::move(entry));
        else
            contents.damaged_lines.push_back(line_number);
        // After an unfinished line this is one past the end of the text, which ends the loop.
        start = end + 1;
    }
    return contents;
}

std::string log_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string login_name() {
    std::string name;
    for (const char* variable : {"LOGNAME", "USER"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    if (name.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
            name = entry->pw_name;
    if (name.empty()) name = "?";
    if (name.size() > 64) name.resize(64);
    // The lower limit is 0x21, not 0x20, so a space in the name becomes '?' too.
    for (char& c : name)
        if (static_cast<uint8_t>(c) < 0x21 || static_cast<uint8_t>(c) > 0x7E) c = '?';
    return name;
}

void append_log_entries(const std::vector<LogEntry>& entries) {
    if (entries.empty()) return;
    const std::string name = disk_file_name(log_file_base);
    File file = dos::open_or_create(name);
    if (!file.is_open()) fatal_error(format_message("\ncould not write %s\n", name.c_str()));
    DiskFile log(std::move(file));
    // Only the last byte is read while the log has room: entries are appended.
    const int64_t size = std::max<int64_t>(log.size(), 0);
    // Starting from a newline means that an empty log gets no line end before its first entry.
    uint8_t last = '\n';
    if (size > 0) log.read_at(size - 1, &last, 1);
    std::string added;
    // A last line cut short (a copy that lost its end) is closed, not joined to the next.
    if (last != '\n') added += '\n';
    for (const LogEntry& entry : entries) added += log_line(entry);
    if (static_cast<size_t>(size) + added.size() <= log_most_bytes) {
        log.write_at(size, added.data(), added.size());
        return;
    }
    std::vector<uint8_t> old = log.read_whole();
    // Past the size rule the oldest whole lines go, leaving room for a good while.
    std::string all(old.begin(), old.end());
    all += added;
    size_t from = 0;
    // Whole lines go from the front until at most 36864 bytes are left, three quarters of 49152.
    // The last line stays even when it alone is longer.
    while (all.size() - from > log_most_bytes * 3 / 4) {
        const size_t next = all.find('\n', from);
        if (next == std::string::npos || next + 1 >= all.size()) break;
        from = next + 1;
    }
    const std::string kept = all.substr(from);
    // The kept lines go over the old ones from the start of the file; the cut after it removes
    // what is left of the old tail.
    log.write_at(0, kept.data(), kept.size());
    if (!log.file().truncate(static_cast<int64_t>(kept.size())))
        fatal_error(format_message("\ncould not write %s\n", name.c_str()));
}

}  // namespace td
