/*
 * Compares the team disk files with one another and returns a list of findings, some naming a
 * repair that would mend them; it carries out no repair itself. Every file is first read into
 * memory, so the checks work on those copies. The league pass records which places name each
 * tslot, and the tslot and team passes depend on it; the team pass in turn records which rosters
 * name each player. A last step uses both records to withdraw the cutting of a partial record that
 * is still named. The remaining functions turn findings into text or JSON.
 */
#include "upkeep/disk_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "disk/blank_disk.h"
#include "disk/change_log.h"
#include "disk/disk_files.h"
#include "disk/index_rebuild.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/own_files.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "disk/undo_history.h"
#include "platform/bytes.h"
#include "platform/dos.h"
#include "platform/program_end.h"
#include "season/season_file.h"
#include "units/unit_definitions.h"

namespace td {

namespace {

// The message in check_lengths spells this number out, so the two must be changed together.
constexpr int64_t pool_limit = 1449;

// Presence is kept apart from the bytes because a file that exists but is empty is not reported as
// missing.
struct Contents {
    bool present = false;
    std::vector<uint8_t> bytes;
};

// The whole file, read through a descriptor opened for reading only; a link or special
// file is not followed and counts as absent.
Contents read_whole(const std::string& name) {
    Contents c;
    c.present = read_whole_file(name, c.bytes);
    return c;
}

}  // namespace

// Gives an empty string only when both parts are empty, which callers take as having no name to
// show. Bytes outside 32 to 126 are replaced one for one, so a damaged name keeps its length and
// prints on one line.
std::string team_display_name(const TeamRecord& team) {
    if (team.city().empty() && team.nickname().empty()) return {};
    std::string name = std::string(team.city()) + " " + std::string(team.nickname());
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
    return name;
}

// A result of 0 means the file is not treated as a row of records; check_lengths then compares its
// whole size with the blank one.
int record_size_of(const std::string& base) {
    if (base == "TEAMS") return team_record_size;
    if (base == "PLAYERS") return player_record_size;
    if (base == "LOCATORS") return locator_entry_size;
    if (base == "RPKCOL") return rpkcol_record_size;
    for (const StatFileSpec& s : stat_files)
        if (base == s.base) return s.record_size;
    // True only for a match at position 0, so this is a test of how the name begins.
    if (base.rfind("SRT_", 0) == 0) return 2;
    return 0;
}

namespace {

// The indexes count from 0 and the text from 1: 0, 1, 2, 3 gives "league 1 conference 2 division 3
// place 4".
std::string place_text(int l, int c, int d, int p) {
    return "league " + std::to_string(l + 1) + " conference " + std::to_string(c + 1) +
           " division " + std::to_string(d + 1) + " place " + std::to_string(p + 1);
}

// A league as a note names it: its name, in printable ASCII as teams are named.
std::string league_label(const League& league, int l) {
    std::string name(league.name());
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '?';
    // Trailing blanks are cut. A name of blanks alone finds no last character, is resized to
    // nothing and falls back to "league N".
    const size_t last = name.find_last_not_of(' ');
    name.resize(last == std::string::npos ? 0 : last + 1);
    return name.empty() ? "league " + std::to_string(l + 1) : name;
}

// Holds the file copies and the cross-references the passes build up. An object serves for one
// run: nothing is reset, and the findings are moved out at the end.
class Checker {
public:
    std::vector<Finding> run();

private:
    // Takes the base name and stores the real file name. By default a finding is an error without
    // a mend; its team stays empty unless add_team fills it.
    void add(const char* base, std::optional<int64_t> record, std::string message,
             Mend mend = Mend::none, Severity severity = Severity::error) {
        findings_.push_back({disk_file_name(base), record, std::move(message), mend, severity, {}});
    }
    // A finding in the team record of the tslot, named by its city and nickname.
    void add_team(int tslot, std::string message, Mend mend = Mend::none,
                  Severity severity = Severity::error) {
        add("TEAMS", tslot, std::move(message), mend, severity);
        // Depends on add having just appended, so that back() is this very finding.
        findings_.back().team = team_display_name(record_of(tslot));
    }
    void note_team(int tslot, std::string message) {
        add_team(tslot, std::move(message), Mend::none, Severity::note);
    }
    // The record of the tslot as TEAMS holds it; all zeros past its end.
    TeamRecord record_of(int tslot) {
        TeamRecord team;
        const auto& bytes = files_["TEAMS"].bytes;
        // Tslot 1 begins at byte 0 and tslot 3 after two records. For tslot 0 the offset wraps
        // round, but the test of tslot comes first and keeps it from being used.
        const size_t at = static_cast<size_t>(tslot - 1) * team_record_size;
        if (tslot >= 1 && at + team_record_size <= bytes.size())
            std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), team_record_size,
                        team.bytes.begin());
        return team;
    }
    // The league of the first place naming the tslot, by its name ("league N" for a
    // league without one); "" for a tslot no place names.
    std::string league_of(int tslot) const {
        const auto it = league_of_.find(tslot);
        return it == league_of_.end() ? "" : it->second;
    }
    void check_lengths();
    void check_league();
    void check_tslots();
    void check_teams();
    void check_team(int tslot, TeamRecord team);
    void note_missing_kinds(int tslot, const TeamRecord& team);
    void check_players();
    void check_indexes();
    void check_season();
    void check_history();
    // What names the record of the file: a place, a roster, a player; empty for nothing.
    std::string named_by(const std::string& base, int64_t record);

    // Keyed by base name and filled at the start of run. Looking up a missing file gives empty
    // bytes, so its record count comes out as 0 in the checks.
    std::map<std::string, Contents> files_;
    std::vector<Finding> findings_;
    // Indexed by tslot itself, entry 0 unused. The places are in the order check_league walks
    // them, and messages quote the first.
    std::array<std::vector<std::string>, max_tslots + 1> named_by_{};  // places naming each
    std::map<int, std::string> league_of_;        // tslot to the league of its first place
    std::map<int, std::vector<int>> rosters_of_;  // pindex to the tslots whose rosters hold him
    // The leagues whose places name each tslot, and the leagues' names.
    std::array<std::vector<int>, max_tslots + 1> leagues_of_{};
    // Stays empty for a league that does not exist; check_team then leaves the name out of its
    // note.
    std::array<std::string, league_count> league_names_{};
    // A league both tslots are placed in, or -1.
    int shared_league(int a, int b) const {
        // A tslot placed twice in one league is listed twice here, which does not change the
        // answer.
        for (const int l : leagues_of_[static_cast<size_t>(a)])
            for (const int m : leagues_of_[static_cast<size_t>(b)])
                if (l == m) return l;
        return -1;
    }
    // Also holds numbers past the end of PLAYERS, which is how a partial last record is found to
    // be named.
    std::map<int64_t, int> rostered_;  // every number a roster names, to its first tslot
    // Whole records only; a partial one at the end is not counted.
    int64_t players_ = 0;
    // LEAGUE holds every place: a tslot no place names may be given back. A short or
    // missing LEAGUE has lost places that may name any tslot.
    bool league_whole_ = false;
};

// The order of the passes matters: check_league fills the lists of naming places that check_tslots
// and check_teams read, and check_teams fills the roster numbers that named_by needs at the end.
std::vector<Finding> Checker::run() {
    for (const DiskFileSpec& file_spec : team_disk_files())
        files_[file_spec.base] = read_whole(disk_file_name(file_spec.base));
    for (const DiskFileSpec& file_spec : team_disk_files())
        if (!files_[file_spec.base].present) add(file_spec.base, std::nullopt, "file is missing");
    // Must be set before check_lengths, which works out from it how long LOCATORS has to be. The
    // division drops a partial last record.
    players_ = static_cast<int64_t>(files_["PLAYERS"].bytes.size()) / player_record_size;
    check_lengths();
    // A LEAGUE of the wrong length is read as far as it goes, as the program reads it.
    if (files_["LEAGUE"].present) check_league();
    // Set before check_tslots, which offers to give a tslot back only when this is true.
    league_whole_ = files_["LEAGUE"].bytes.size() >= static_cast<size_t>(league_file_size);
    if (files_["TSLOTS"].present) check_tslots();
    if (files_["TEAMS"].present && files_["PLAYERS"].present) check_teams();
    // Needs no test for the file: without PLAYERS the count is 0 and the loop does not run.
    check_players();
    if (files_["PLAYERS"].present) check_indexes();
    check_season();
    check_history();
    // A partial record that something names still holds what the program reads of it: it
    // is left for a person, not cut.
    for (Finding& f : findings_) {
        if (f.mend != Mend::cut_partial_record || !f.record) continue;
        // The file name up to its first dot serves as the base name that named_by compares.
        const std::string by = named_by(f.file.substr(0, f.file.find('.')), *f.record);
        if (by.empty()) continue;
        f.mend = Mend::none;
        f.message += "; " + by + " names it";
    }
    // A member is not moved by a plain return, so the move is written out; the object keeps no
    // findings afterwards.
    return std::move(findings_);
}

// Finds one thing that refers to the record, enough to keep it from being cut. TEAMS and PLAYERS
// are looked up in what the earlier passes recorded; for the other files each whole player record
// is scanned for a reference. A file that players do not refer to, such as LOCATORS, gives an
// empty answer.
std::string Checker::named_by(const std::string& base, int64_t record) {
    if (base == "TEAMS") {
        // The bound is tested first because the array ends at max_tslots, while a long TEAMS can
        // have a partial record beyond it.
        if (record > max_tslots || named_by_[static_cast<size_t>(record)].empty()) return "";
        return named_by_[static_cast<size_t>(record)].front();
    }
    if (base == "PLAYERS") {
        const auto it = rostered_.find(record);
        return it == rostered_.end() ? "" : "the roster of tslot " + std::to_string(it->second);
    }
    const auto& bytes = files_["PLAYERS"].bytes;
    for (int64_t n = 1; n <= players_; ++n) {
        PlayerRecord r;
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(n - 1) * player_record_size,
                    player_record_size, r.bytes.begin());
        // Becomes true if any of the player's references matches. A reference of 0 cannot match,
        // since the record asked about is at least 1.
        bool names = false;
        if (base == "RPKCOL")
            for (int row = 0; row < rpkcol_rows; ++row)
                names = names || (r.rpkcol_ref(row) & 0xFFFF) == record;
        for (int kind = 0; kind < stat_kinds; ++kind)
            names = names || (base == stat_files[static_cast<size_t>(kind)].base &&
                              (r.stat_ref(kind) & 0xFFFF) == record);
        if (names) return "player " + std::to_string(n);
    }
    return "";
}

// Tests each present file's length by its kind; missing ones were already reported by run. An
// empty file of records other than LOCATORS passes here, since 0 leaves no remainder.
void Checker::check_lengths() {
    for (const DiskFileSpec& file_spec : team_disk_files()) {
        const Contents& c = files_[file_spec.base];
        if (!c.present) continue;
        const auto size = static_cast<int64_t>(c.bytes.size());
        // For files of records, a LOCATORS too short for the players is tested before the
        // remainder. A torn last entry in such a file is therefore completed and not cut.
        const int rs = record_size_of(file_spec.base);
        if (rs == 0) {
            // TSLOTS may be short (its missing tslots are free); LEAGUE never.
            const bool wrong = file_spec.base == std::string("TSLOTS")
                                   ? size > file_spec.blank_size
                                   : size != file_spec.blank_size;
            if (wrong)
                add(file_spec.base, std::nullopt,
                    "file is " + std::to_string(size) + " bytes, not " +
                        std::to_string(file_spec.blank_size));
        } else if (file_spec.base == std::string("LOCATORS") &&
                   size < players_ * locator_entry_size) {
            // Every player has an entry; the missing ones are made as the rebuild would.
            add(file_spec.base, size / rs + 1,
                "the file is " + std::to_string(size) + " bytes, short of the " +
                    std::to_string(players_ * locator_entry_size) + " that the " +
                    std::to_string(players_) + " players of " + disk_file_name("PLAYERS") + " need",
                Mend::complete_locators);
        } else if (size % rs != 0) {
            // The record named is the partial one. With 2-byte records, a file of 7 bytes gives 7
            // / 2 + 1 = record 4, with 7 % 2 = 1 byte past the last whole record.
            add(file_spec.base, size / rs + 1,
                "partial record: the file is " + std::to_string(size) + " bytes, " +
                    std::to_string(size % rs) + " past its last whole " + std::to_string(rs) +
                    "-byte record",
                Mend::cut_partial_record);
        }
    }
    if (players_ > pool_limit)
        add("PLAYERS", std::nullopt,
            std::to_string(players_) + " players, more than the 1449 the draft's pool holds");
}

void Checker::check_league() {
    // Zero-filled, so whatever a short LEAGUE lacks reads as entries that do not exist and places
    // that are empty. The copy is capped so that an overlong file cannot run past the table.
    std::array<uint8_t, league_file_size> table{};
    const auto& league_bytes = files_["LEAGUE"].bytes;
    std::copy_n(league_bytes.begin(), std::min<size_t>(league_bytes.size(), league_file_size),
                table.begin());
    // One set of rules for leagues, conferences and divisions: `limit` is the longest name and
    // `most` the largest count of what the entry contains. The tests are independent, so one
    // damaged entry can give several findings.
    auto entry = [&](const NamedEntry& e, const std::string& where, int limit, int most,
                     bool parent_exists) {
        if (e.bytes()[0] > 1)
            add("LEAGUE", std::nullopt,
                where + ": existence byte is " + std::to_string(e.bytes()[0]) + ", not 0 or 1");
        if (e.exists() && !parent_exists)
            add("LEAGUE", std::nullopt, where + ": exists inside an entry that does not");
        if (e.count() > most)
            add("LEAGUE", std::nullopt,
                where + ": count " + std::to_string(e.count()) + " is more than " +
                    std::to_string(most));
        if (!e.exists() && e.count() != 0)
            add("LEAGUE", std::nullopt,
                where + ": does not exist but its count is " + std::to_string(e.count()));
        if (e.name_length() > limit)
            add("LEAGUE", std::nullopt,
                where + ": name length " + std::to_string(e.name_length()) +
                    " is longer than its field of " + std::to_string(limit));
    };
    for (int l = 0; l < league_count; ++l) {
        League league(&table[static_cast<size_t>(l * league_entry_size)]);
        const std::string lw = "league " + std::to_string(l + 1);
        entry(league, lw, league_name_limit, conferences_per_league, true);
        if (league.exists())
            for (const char ch : league.name())
                league_names_[static_cast<size_t>(l)] += ch >= ' ' && ch <= '~' ? ch : '?';
        // The editor creates any place, so a count tells how many entries exist, not which.
        auto count_entries = [&](const std::string& where, const char* what, int count,
                                 int existing) {
            if (count != existing)
                add("LEAGUE", std::nullopt,
                    where + ": its " + what + " count is " + std::to_string(count) + " but " +
                        std::to_string(existing) + " exist");
        };
        int conferences = 0;
        // Entries are walked whether or not they exist, so that a tslot named inside one that does
        // not exist still counts as named and is not offered for giving back.
        for (int c = 0; c < conferences_per_league; ++c) {
            Conference conf = league.conference(c);
            const std::string cw = lw + " conference " + std::to_string(c + 1);
            entry(conf, cw, conference_name_limit, divisions_per_conference, league.exists());
            conferences += conf.exists() ? 1 : 0;
            int divisions = 0;
            for (int d = 0; d < divisions_per_conference; ++d) {
                Division div = conf.division(d);
                const std::string dw = cw + " division " + std::to_string(d + 1);
                entry(div, dw, division_name_limit, places_per_division, conf.exists());
                divisions += div.exists() ? 1 : 0;
                for (int p = 0; p < places_per_division; ++p) {
                    TeamPlace place = div.place(p);
                    const std::string pw = place_text(l, c, d, p);
                    const bool occupied = place.tslot() != 0;
                    // With a team count of 3, places 1 to 3 must each name a tslot and every later
                    // place must be all zero bytes. An occupied place past the count is reported
                    // but still goes on below, so its tslot is recorded as named.
                    if (p < div.team_count() && !occupied)
                        add("LEAGUE", std::nullopt,
                            pw + ": empty within the division's team count " +
                                std::to_string(div.team_count()));
                    if (p >= div.team_count() &&
                        std::any_of(place.bytes(), place.bytes() + team_place_size,
                                    [](uint8_t b) { return b != 0; }))
                        add("LEAGUE", std::nullopt,
                            pw + ": not empty past the division's team count " +
                                std::to_string(div.team_count()) + " (places are not packed)");
                    if (!occupied) continue;
                    // Skipping the rest keeps a bad tslot from indexing the arrays below.
                    if (!valid_tslot(place.tslot())) {
                        add("LEAGUE", std::nullopt,
                            pw + ": tslot " + std::to_string(place.tslot()) + " is outside 1..150");
                        continue;
                    }
                    auto& names = named_by_[static_cast<size_t>(place.tslot())];
                    // Tested before this place is added, so that front() is the earlier place and
                    // not this one.
                    if (!names.empty())
                        add("LEAGUE", std::nullopt,
                            pw + ": tslot " + std::to_string(place.tslot()) +
                                " is used twice (also by " + names.front() + ")");
                    names.push_back(pw);
                    // Only the first place sets the league's label; leagues_of_ below keeps the
                    // league of every place.
                    if (names.size() == 1) league_of_[place.tslot()] = league_label(league, l);
                    leagues_of_[static_cast<size_t>(place.tslot())].push_back(l);
                }
            }
            // A count above the limit was already reported by the entry test and is not reported
            // again here.
            if (conf.exists() && conf.division_count() <= divisions_per_conference)
                count_entries(cw, "division", conf.division_count(), divisions);
        }
        if (league.exists() && league.conference_count() <= conferences_per_league)
            count_entries(lw, "conference", league.conference_count(), conferences);
    }
}

void Checker::check_tslots() {
    // Zero-filled, so a tslot past the end of a short file reads as free and is reported only if a
    // place names it.
    std::array<uint8_t, max_tslots> slots{};
    const auto& bytes = files_["TSLOTS"].bytes;
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), max_tslots), slots.begin());
    for (int t = 1; t <= max_tslots; ++t) {
        const uint8_t flag = slots[static_cast<size_t>(t - 1)];
        const auto& names = named_by_[static_cast<size_t>(t)];
        // The branches exclude one another, so a tslot gets at most one finding. A flag above 1 is
        // reported as such, whether or not a place names the tslot.
        if (flag > 1)
            add("TSLOTS", t, "flag is " + std::to_string(flag) + ", not 0 or 1");
        else if (flag == 1 && names.empty())
            add("TSLOTS", t,
                league_whole_
                    ? "tslot is in use but no team place names it"
                    : "tslot is in use but no team place of the " + disk_file_name("LEAGUE") +
                          " that is there names it; the rest of it may",
                league_whole_ ? Mend::give_back_tslot : Mend::none);
        else if (flag == 0 && !names.empty())
            add("TSLOTS", t, "tslot is free but " + names.front() + " names it");
    }
}

// Looks only at tslots that some place names; the records of the others are not checked. They go
// in rising order, which decides which of two teams sharing a player gets the note.
void Checker::check_teams() {
    const auto& bytes = files_["TEAMS"].bytes;
    const int64_t records = static_cast<int64_t>(bytes.size()) / team_record_size;
    for (int t = 1; t <= max_tslots; ++t) {
        if (named_by_[static_cast<size_t>(t)].empty()) continue;
        // A partial last record is not in the count, so a team named there is reported as having
        // no record.
        if (t > records) {
            add("TEAMS", t,
                "no such record (the file holds " + std::to_string(records) + "), but " +
                    named_by_[static_cast<size_t>(t)].front() + " names it");
            continue;
        }
        TeamRecord team;
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(t - 1) * team_record_size,
                    team_record_size, team.bytes.begin());
        check_team(t, team);
    }
}

// Checks the roster first, then the units and the locator summaries, which need the team to stand
// in as the current one. Later steps lean on earlier results: a roster found unsound is not
// searched for missing kinds of player, nor are its summaries compared.
void Checker::check_team(int tslot, TeamRecord team) {
    // A record whose own tslot byte is wrong would be written at another team's place.
    const bool own_tslot = team.tslot() == tslot;
    if (!own_tslot) add_team(tslot, "its own tslot byte is " + std::to_string(team.tslot()));
    // Counts every place that is not 0, even one with a bad or repeated number, since roster_count
    // is compared with occupied places.
    int held = 0;
    bool players_sound = true;
    std::set<int> seen;
    for (int k = 1; k <= roster_places; ++k) {
        const int p = team.roster_player(k) & 0xFFFF;  // a player number, unsigned
        if (p == 0) continue;
        ++held;
        // emplace keeps the entry already there, so the first tslot to name a player stays on
        // record.
        rostered_.emplace(p, tslot);
        const std::string at =
            "roster place " + std::to_string(k) + " names player " + std::to_string(p);
        if (p < 1 || p > players_) {
            add_team(tslot, at + ", past the " + std::to_string(players_) + " players of PLAYERS");
            players_sound = false;
        } else if (!seen.insert(p).second) {
            // insert returns false for a number already seen, and this branch is reached only for
            // numbers that lie within PLAYERS.
            add_team(tslot, at + ", who is on this roster twice");
            players_sound = false;
        } else {
            std::vector<int>& holders = rosters_of_[p];
            // Duplicated teams share their players; two teams of one league seldom mean to.
            int other = holders.empty() ? 0 : holders.front();
            int league = -1;
            // Prefers a holder from the same league over the first holder found. When none shares
            // a league the last call has left `league` at -1, and the texts below go by that.
            for (const int t : holders)
                if ((league = shared_league(t, tslot)) >= 0) {
                    other = t;
                    break;
                }
            if (other != 0) {
                // Teams of several leagues may share a name: the league tells them apart.
                std::string name = team_display_name(record_of(other));
                const std::string other_league = league_of(other), own_league = league_of(tslot);
                // The leagues are spelled out only for teams that share none and whose labels
                // differ, giving a name such as "City Nickname of East; this team is of West".
                if (league < 0 && !name.empty() && other_league != own_league &&
                    !other_league.empty())
                    name += " of " + other_league +
                            (own_league.empty() ? "" : "; this team is of " + own_league);
                std::string text = at + ", who is also on the roster of tslot " +
                                   std::to_string(other) + (name.empty() ? "" : " (" + name + ")");
                if (league >= 0)
                    text += " in the same league, league " + std::to_string(league + 1) +
                            (league_names_[static_cast<size_t>(league)].empty()
                                 ? ""
                                 : " (" + league_names_[static_cast<size_t>(league)] + ")");
                note_team(tslot, text);
            }
            // Added after the search, so a team does not find itself; the note about a shared
            // player therefore falls on the later tslot.
            holders.push_back(tslot);
        }
    }
    if (team.roster_count() != held) {
        add_team(tslot, "roster_count is " + std::to_string(team.roster_count()) + " but " +
                            std::to_string(held) + " places hold a player");
        players_sound = false;
    } else {
        // The players stand on places 1..roster_count, with no gap.
        for (int k = 1; k <= std::min(held, roster_places); ++k)
            if (team.roster_player(k) == 0) {
                add_team(tslot, "roster place " + std::to_string(k) +
                                    " is empty within the roster_count " + std::to_string(held));
                players_sound = false;
                break;
            }
    }
    if (players_sound) note_missing_kinds(tslot, team);

    // The unit and locator rules read the current team and its roster records.
    const TeamRecord kept_team = current_team();
    // The globals are put back in the last two lines of this method. A return added in between
    // would leave the checked team as the current one.
    const RosterState kept_roster = roster_state;
    // The team is put in place before the load, because load_roster_from is passed only the bytes
    // of PLAYERS and not whose roster to take.
    current_team() = team;
    load_roster_from(files_["PLAYERS"].bytes);
    std::vector<int> incomplete;
    for (int u = 1; u <= unit_types; ++u) {
        bool vacant = false;
        for (int s = 1; s <= unit_slots; ++s) {
            const int place = slot_place(s, u);
            // A vacant slot is not an error: it only marks the unit for the single note after the
            // loop.
            if (place == 0) {
                vacant = true;
                continue;
            }
            const std::string at = "unit " + std::to_string(u) + " slot " + std::to_string(s);
            if (!place_holds_player(place))
                add_team(tslot,
                         at + " names roster place " + std::to_string(place) + ", which is empty");
            else if (u <= last_formation_unit) {
                // The rule is asked as for filling the slot: with the slot vacant.
                uint8_t* slot = current_team().unit_slot(s, u);
                // Only the place byte is blanked, and it is put back straight after the test so
                // that the unit's later slots are tested against the unit as it stands.
                const uint8_t kept = slot[0];
                slot[0] = 0;
                const bool allowed = may_fill_slot(place, s, u).allowed;
                slot[0] = kept;
                if (!allowed)
                    add_team(tslot, at + ": the player on roster place " + std::to_string(place) +
                                        " does not qualify");
            }
        }
        if (vacant) incomplete.push_back(u);
    }
    // A team in the middle of its draft has vacant slots: one note for all its units.
    if (!incomplete.empty()) {
        // Units 2, 5 and 9 are joined as "2, 5 and 9"; the last one gets "and" in place of a
        // comma.
        std::string units = std::to_string(incomplete.front());
        for (size_t i = 1; i < incomplete.size(); ++i)
            units += (i + 1 == incomplete.size() ? " and " : ", ") + std::to_string(incomplete[i]);
        note_team(tslot, (incomplete.size() == 1 ? "unit " + units + " is incomplete"
                                                 : "units " + units + " are incomplete"));
    }

    // The summaries are only worked out for a roster whose players all stand in PLAYERS.
    if (players_sound && files_["LOCATORS"].present) {
        // Points into the parameter, which keeps the blocks as the file has them; the
        // recalculation goes into the current team, so the two can be compared below.
        const uint8_t* kept_blocks = team.locator_block(0);
        const uint8_t* kept_end = kept_blocks + locator_categories * locator_block_size;
        bool worked_out = true;
        try {
            redo_locators_from(files_["LOCATORS"].bytes);
        } catch (const ProgramEnd&) {
            // Without a finished result there is nothing to compare, so no finding is made about
            // the summaries.
            worked_out = false;  // the roster was vetted above; a guard all the same
        }
        // A team made and not yet drafted keeps the zero blocks of its new record: the
        // summaries are first worked out when a draft settles.
        const bool undrafted =
            held == 0 && std::all_of(kept_blocks, kept_end, [](uint8_t b) { return b == 0; });
        if (worked_out && !undrafted &&
            !std::equal(kept_blocks, kept_end, current_team().locator_block(0)))
            add_team(tslot, "locator summaries differ from what the locators give",
                     own_tslot ? Mend::redo_summaries : Mend::none);
    }
    current_team() = kept_team;
    roster_state = kept_roster;
}

// Reads the players straight from the PLAYERS bytes, because it is called before the roster
// records of this team are loaded. An empty roster with a count of 0 also comes here and lacks all
// three kinds.
void Checker::note_missing_kinds(int tslot, const TeamRecord& team) {
    bool quarterback = false, kicker = false, punter = false;
    const auto& bytes = files_["PLAYERS"].bytes;
    for (int k = 1; k <= roster_places; ++k) {
        const int p = team.roster_player(k) & 0xFFFF;
        if (p < 1 || p > players_) continue;
        PlayerRecord r;
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(p - 1) * player_record_size,
                    player_record_size, r.bytes.begin());
        // The flags gather over the whole roster, and any of a player's position entries counts,
        // not just his first.
        for (int i = 1; i <= position_entries; ++i) quarterback |= r.position_code(i) == 5;
        for (int i = 1; i <= specialty_entries; ++i) {
            const int code = r.specialty_code(i);
            kicker |= code >= 1 && code <= 3;  // KO, KA, KB
            punter |= code == 4 || code == 5;  // PA, PB
        }
    }
    std::vector<std::string> missing;
    if (!quarterback) missing.push_back("quarterback");
    if (!kicker) missing.push_back("kicker");
    if (!punter) missing.push_back("punter");
    if (missing.empty()) return;
    // With all three missing the text is "no quarterback, kicker or punter"; with two it is "no
    // kicker or punter".
    std::string text = "no " + missing.front();
    for (size_t i = 1; i < missing.size(); ++i)
        text += (i + 1 == missing.size() ? " or " : ", ") + missing[i];
    note_team(tslot, text + " on the roster");
}

// Looks for references to records that their files do not have. Records count from 1, so a
// reference equal to the count is the last valid one, and 0 is not reported.
void Checker::check_players() {
    const auto& bytes = files_["PLAYERS"].bytes;
    // Whole records only. If the file is missing this is 0, and every reference to it other than 0
    // is reported.
    const int64_t rpkcol = static_cast<int64_t>(files_["RPKCOL"].bytes.size()) / rpkcol_record_size;
    // The order must match the row numbers that rpkcol_ref takes, since the row picks the label.
    static const std::array<const char*, rpkcol_rows> rows = {"RUN", "PASS", "KICK"};
    for (int64_t n = 1; n <= players_; ++n) {
        PlayerRecord r;
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(n - 1) * player_record_size,
                    player_record_size, r.bytes.begin());
        // References are record numbers: read as 16 unsigned bits.
        for (int row = 0; row < rpkcol_rows; ++row)
            if ((r.rpkcol_ref(row) & 0xFFFF) > rpkcol)
                add("PLAYERS", n,
                    std::string(rows[static_cast<size_t>(row)]) + " rating record " +
                        std::to_string(r.rpkcol_ref(row) & 0xFFFF) + " is past the " +
                        std::to_string(rpkcol) + " records of " + disk_file_name("RPKCOL"));
        for (int kind = 0; kind < stat_kinds; ++kind) {
            const StatFileSpec& file_spec = stat_files[static_cast<size_t>(kind)];
            const int64_t held =
                static_cast<int64_t>(files_[file_spec.base].bytes.size()) / file_spec.record_size;
            if ((r.stat_ref(kind) & 0xFFFF) > held)
                add("PLAYERS", n,
                    "statistics record " + std::to_string(r.stat_ref(kind) & 0xFFFF) +
                        " is past the " + std::to_string(held) + " records of " +
                        disk_file_name(file_spec.base));
        }
    }
}

// Builds each index list afresh from PLAYERS and compares it with the file, reporting at most one
// finding per list: the first entry that differs.
void Checker::check_indexes() {
    const auto& bytes = files_["PLAYERS"].bytes;
    std::vector<SortKey> keys;
    // An entry is a 16-bit player number, so players past 65535 could not be listed and are left
    // out. The key at index n belongs to player n + 1.
    for (int64_t n = 0; n < std::min<int64_t>(players_, 65535); ++n)
        keys.push_back(sort_key_of(&bytes[static_cast<size_t>(n) * player_record_size]));
    // Made once, since every list is built from the same pool.
    const IndexPool pool = index_pool(keys);
    for (int n = 0; n < rebuild_list_count; ++n) {
        const char* base = rebuild_lists[static_cast<size_t>(n)].base;
        const Contents& c = files_[base];
        if (!c.present) continue;
        const BuiltList built = build_index_list(pool, n);
        // An odd last byte is dropped here; check_lengths reports it as a partial record.
        const size_t held = c.bytes.size() / 2;
        std::optional<int64_t> first;
        // Runs to the longer of the two, so a missing or surplus tail also counts: a file of 100
        // matching entries where 101 belong differs at entry 101.
        for (size_t i = 0; i < std::max(held, built.entries.size()) && !first; ++i)
            // Entries are player numbers: compared as 16 unsigned bits.
            if (i >= held || i >= built.entries.size() ||
                le16u(&c.bytes[2 * i]) != built.entries[i])
                first = static_cast<int64_t>(i + 1);
        if (first)
            add(base, first,
                "differs from what the rebuild writes (" + std::to_string(held) + " entries, " +
                    std::to_string(built.entries.size()) + " players belong here)",
                Mend::rebuild_indexes);
    }
}

// The season file is ours: no repair mends it, since only its owner knows what it held.
void Checker::check_season() {
    SeasonFile season;
    const SeasonError error = load_season_file(season);
    if (error.ok()) return;
    // The line number is put in front only when the error has one, that is, when it is above 0.
    add(season_file_base, std::nullopt,
        (error.line > 0 ? "line " + std::to_string(error.line) + ": " : std::string()) +
            error.message);
}

// The log and the undo history, our own files: read as log and undo read them, a damaged
// line or record named where it begins.
void Checker::check_history() {
    std::vector<uint8_t> bytes;
    if (read_whole_file(disk_file_name(log_file_base), bytes, nullptr, 16 * log_most_bytes)) {
        const LogContents log = parse_log(bytes);
        // Each damaged line of the log becomes its own finding, while the undo file below gives at
        // most one, with the byte where the damage begins.
        for (const int line : log.damaged_lines)
            add(log_file_base, std::nullopt,
                "line " + std::to_string(line) +
                    " is damaged (not time, user, operation and words)");
    }
    // The buffer is shared, so the log's bytes are cleared before the undo file is read into it.
    bytes.clear();
    if (read_whole_file(disk_file_name(undo_file_base), bytes, nullptr, 16 * undo_most_bytes)) {
        const UndoStack stack = parse_undo_stack(bytes);
        if (stack.damaged)
            add(undo_file_base, std::nullopt,
                "damaged from byte " + std::to_string(stack.damaged_at) +
                    ": undo refuses until the next change, which drops the damaged part");
    }
}

}  // namespace

// A new Checker for each call, so nothing found in one check carries over to the next.
std::vector<Finding> check_disk() {
    return Checker().run();
}

// Notes alone do not count, and an empty list gives false.
bool any_error(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::error; });
}

// A full line reads like "FILE: record 12 (City Nickname): note: unit 3 is incomplete". The team
// is shown only together with a record number, and errors carry no mark of their own.
std::string finding_line(const Finding& f) {
    std::string line = f.file + ": ";
    if (f.record) {
        line += "record " + std::to_string(*f.record);
        if (!f.team.empty()) line += " (" + f.team + ")";
        line += ": ";
    }
    if (f.severity == Severity::note) line += "note: ";
    return line + f.message;
}

nlohmann::json findings_json(const std::vector<Finding>& findings) {
    // Made an array from the start, so that no findings give [] and not null. Each object has the
    // same five keys, with null for an absent record or team; the mend is not passed on.
    nlohmann::json out = nlohmann::json::array();
    for (const Finding& f : findings)
        out.push_back({{"file", f.file},
                       {"record", f.record ? nlohmann::json(*f.record) : nlohmann::json(nullptr)},
                       {"team", f.team.empty() ? nlohmann::json(nullptr) : nlohmann::json(f.team)},
                       {"severity", f.severity == Severity::error ? "error" : "note"},
                       {"message", f.message}});
    return out;
}

}  // namespace td
