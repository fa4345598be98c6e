// teamdisk-util log: print the disk's log of changes, newest last.
#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "disk/change_log.h"
#include "disk/disk_files.h"
#include "disk/own_files.h"
#include "platform/cp437.h"
#include "platform/program_end.h"

namespace td::util {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char above 127 can have. In the C locale such bytes come back
// unchanged, so the UTF-8 letters in the log's words keep their case.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Empty text counts as no number, and so does text with a sign or a space: mentions then looks for
// it as ordinary words.
bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A player given by number matches "player N" and not "player N0"; anything else is a
// part of the words, in any case.
bool mentions(const std::string& words, const std::string& wanted, bool player) {
    // An option that was not given leaves its text empty, so an empty filter has to let every
    // entry through.
    if (wanted.empty()) return true;
    const std::string text = lower(words);
    // For "12" the key is "player 12". In "player 120, player 12" the first hit, at 0, is followed
    // by the digit 0 and is passed over; the search goes on from 1 and finds the hit at 12, which
    // ends the text, so the entry matches.
    if (player && all_digits(wanted)) {
        const std::string key = "player " + wanted;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
            if (at + key.size() == text.size() ||
                !std::isdigit(static_cast<unsigned char>(text[at + key.size()])))
                return true;
        // A number never falls through to the plain search below, where 12 would match a score or
        // a part of a longer number.
        return false;
    }
    return text.find(lower(wanted)) != std::string::npos;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles each quote
// inside it: say "hi" becomes "say ""hi""".
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

// CLI11 stores the option values through references after this function has returned, so they live
// in shared pointers. The callback captures copies of those pointers, which keeps the strings
// alive until it runs.
void add_log_command(CLI::App& app) {
    auto directory = std::make_shared<std::string>();
    auto since = std::make_shared<std::string>();
    auto team = std::make_shared<std::string>();
    auto player = std::make_shared<std::string>();
    auto format = std::make_shared<std::string>("text");
    CLI::App* cmd =
        app.add_subcommand("log", "print the log of the changes made to the disk in DIR");
    cmd->footer(
        "Prints the log of the team disk in DIR, oldest first: one change a line, with its "
        "time (UTC), the user's login name, the operation and what it did. The log keeps "
        "its newest entries, at most 48 KB (about 450 changes); past that the oldest go. A damaged "
        "line is named on standard error and "
        "skipped. Exit status 0 when the log was printed (an empty or missing log prints "
        "nothing), 1 when a line of it is damaged, 2 when DIR holds no team disk.");
    cmd->add_option("DIR", *directory, "the team disk's directory")->required();
    cmd->add_option("--since", *since,
                    "only changes at or after DATE (2026-12-31 or 2026-12-31T08:00:00Z)")
        ->check([](const std::string& text) -> std::string {
            // The length is tested first, so the looks at positions 4 and 7 stay inside the text.
            // CLI11 takes an empty answer as accepted and any other as the error message.
            const bool date = text.size() >= 10 &&
                              std::isdigit(static_cast<unsigned char>(text[0])) && text[4] == '-' &&
                              text[7] == '-';
            return date ? "" : "DATE is YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SSZ";
        });
    cmd->add_option("--team", *team,
                    "only changes whose words name the team (any part of its name)");
    cmd->add_option("--player", *player,
                    "only changes whose words name the player (a number or a name)");
    cmd->add_option("--format", *format, "text (the default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    cmd->callback([=] {
        // Kept outside the work because run_on_disk returns a status of its own; the two are
        // combined after it has returned.
        bool damaged = false;
        exit_status = run_on_disk(*directory, [&] {
            // Inside the work the disk's directory is the current one, so the bare file name is
            // enough.
            const std::string name = disk_file_name(log_file_base);
            std::vector<uint8_t> bytes;
            read_whole_file(name, bytes);
            const LogContents log = parse_log(bytes);
            // Damaged lines go to standard error, so that csv or json on standard output can still
            // be read by a program.
            for (const int line : log.damaged_lines) {
                std::fprintf(stderr, "teamdisk-util: %s: %s line %d is damaged; skipped\n",
                             directory->c_str(), name.c_str(), line);
                damaged = true;
            }
            // Made an array from the start: with no matching entry the output is [] and not null.
            nlohmann::json json = nlohmann::json::array();
            if (*format == "csv") std::printf("time,user,operation,words\n");
            for (const LogEntry& e : log.entries) {
                // The times are compared as text, which follows the calendar for dates written
                // year first. With --since 2026-12-31 an entry of 2026-12-31T08:00:00Z is kept,
                // since the longer text sorts after its own beginning.
                if (!since->empty() && e.time < *since) continue;
                // Converted before the search, so that the words are in the same encoding as a
                // filter typed in a UTF-8 terminal. The JSON library also throws when it has to
                // write a string that is not valid UTF-8.
                const std::string words = cp437_text_to_utf8(e.words);
                if (!mentions(words, *team, false) || !mentions(words, *player, true)) continue;
                const std::string user = cp437_text_to_utf8(e.user);
                const std::string operation = cp437_text_to_utf8(e.operation);
                if (*format == "json")
                    json.push_back({{"time", e.time},
                                    {"user", user},
                                    {"operation", operation},
                                    {"words", words}});
                else if (*format == "csv")
                    std::printf("%s,%s,%s,%s\n", e.time.c_str(), csv_field(user).c_str(),
                                csv_field(operation).c_str(), csv_field(words).c_str());
                else
                    std::printf("%s  %-8s  %-14s  %s\n", e.time.c_str(), user.c_str(),
                                operation.c_str(), words.c_str());
            }
            // JSON is printed once, after the loop, because the array can only be closed when the
            // last entry is in; the other formats print line by line.
            if (*format == "json") std::printf("%s\n", json.dump(2).c_str());
        });
        // Damage only turns a success into 1; the status for a directory without a team disk stays
        // as it is.
        if (exit_status == 0 && damaged) exit_status = 1;
    });
}

}  // namespace td::util
