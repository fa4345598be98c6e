/*
 * Turns the season file's lines into a SeasonFile and back, and finds leagues, seasons and weeks
 * within one. Loading reads the whole file and gives it to Parser, which takes a line at a time
 * and hangs each item on the league, season or week opened last. Leagues, seasons and weeks must
 * come in rising order, which the lookups depend on. Saving formats the same lines again, so a
 * change to one side's grammar needs the same change on the other. An error leaves the season
 * empty and not half filled.
 */
#include "season/season_file.h"

#include <algorithm>
#include <charconv>

#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/own_files.h"
#include "disk/team_slots.h"

namespace td {

namespace {

// Larger than any season this program writes for six leagues by far: a bigger file is
// no season file, and is refused before it is read into memory whole.
constexpr size_t season_file_most_bytes = 8u << 20;

// The blank at the end belongs to it: the version number starts right after.
const char* const header_word = "teamdisk season ";

// Two blanks together give an empty word between them, which line_error uses to refuse the line.
// The words are views into the line and last no longer than its text.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        const size_t end = line.find(' ', i);
        words.push_back(line.substr(i, end == std::string_view::npos ? end : end - i));
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return words;
}

// A number as this program writes it: digits only, no leading zero, within the range.
bool number_in(std::string_view word, int low, int high, int& out) {
    // At most five digits, so the value fits an int. The leading zero test spares "0" itself but
    // refuses "07", which format_season would write back differently.
    if (word.empty() || word.size() > 5 || (word.size() > 1 && word[0] == '0')) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end must be reached, or "12x" would pass as 12.
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    if (value < low || value > high) return false;
    // `out` is set just on success, so a refused word leaves the caller's value alone.
    out = value;
    return true;
}

// Holds the place reached in the file. The message functions return the empty text when a line was
// taken, and run adds the line number to the others.
class Parser {
public:
    explicit Parser(SeasonFile& out) : out_(out) {}
    SeasonError run(std::string_view text);

private:
    std::string line_error(std::string_view line);
    std::string game(const std::vector<std::string_view>& w);
    std::string before(const std::vector<std::string_view>& w);

    SeasonFile& out_;
    // These point into the vectors of out_, and a push_back may move what they point to. So each
    // is taken anew right after its push_back, and those below it are set to null.
    LeagueSeason* league_ = nullptr;
    Season* season_ = nullptr;
    Week* week_ = nullptr;
};

SeasonError Parser::run(std::string_view text) {
    int line_number = 0;
    size_t i = 0;
    while (i < text.size()) {
        ++line_number;
        const size_t end = text.find('\n', i);
        // Every line must end in a newline, the last one too. This tells a file cut in the middle
        // of a line, where "game 12 3" might have been "game 12 34".
        if (end == std::string_view::npos)
            return {line_number, "the last line has no end (the file was cut short)"};
        const std::string_view line = text.substr(i, end - i);
        i = end + 1;
        if (line_number == 1) {
            // substr gives what there is of a shorter line, which then compares as different.
            if (line.substr(0, std::string_view(header_word).size()) != header_word)
                return {1, "not a season file (its first line is not \"teamdisk season 1\")"};
            int version = 0;
            const std::string_view v = line.substr(std::string_view(header_word).size());
            if (!number_in(v, 1, 99999, version))
                return {1, "not a season file (its first line is not \"teamdisk season 1\")"};
            // A well-formed number that is not this version gets its own message, so the user
            // learns that the file is a season file of another kind.
            if (version != season_file_version)
                return {1, "season file version " + std::string(v) +
                               " is not one this program reads (it reads version 1)"};
            continue;
        }
        if (std::string message = line_error(line); !message.empty())
            return {line_number, std::move(message)};
    }
    // The loop does not run for an empty text, so without this an empty file would pass as a
    // season with no leagues.
    if (line_number == 0) return {1, "the file is empty"};
    return {};
}

std::string Parser::line_error(std::string_view line) {
    // Bytes above 127 are refused whether char is signed or not: they come out negative in one
    // case and above '~' in the other. A carriage return is refused here too.
    for (const char c : line)
        if (c < ' ' || c > '~') return "a character that is no printable ASCII";
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty() || std::any_of(w.begin(), w.end(), [](auto s) { return s.empty(); }))
        return "a blank line, or words not one blank apart";
    const std::string_view kind = w[0];
    int n = 0;
    if (kind == "league") {
        if (w.size() != 2 || !number_in(w[1], 1, league_count, n))
            return "\"league N\" needs a league number from 1 to 6";
        // Strictly rising numbers refuse repeats and keep the order that SeasonFile::league
        // searches by. Gaps are allowed.
        if (!out_.leagues.empty() && out_.leagues.back().league >= n - 1)
            return "league " + std::to_string(n) + " is out of order or given twice";
        out_.leagues.push_back({n - 1, {}});
        league_ = &out_.leagues.back();
        // Without this a "week" line right after "league 2" would go into league 1's last season.
        season_ = nullptr;
        week_ = nullptr;
        return "";
    }
    if (kind == "season") {
        if (!league_) return "a season before its league";
        if (w.size() != 2 || !number_in(w[1], 1, season_number_limit, n))
            return "\"season N\" needs a season number from 1 to 9999";
        // Rising order also makes the last season the one with the highest number, which current()
        // relies on.
        if (!league_->seasons.empty() && league_->seasons.back().number >= n)
            return "season " + std::to_string(n) + " is out of order or given twice";
        league_->seasons.push_back({n, {}});
        season_ = &league_->seasons.back();
        week_ = nullptr;
        return "";
    }
    if (kind == "week") {
        if (!season_) return "a week before its season";
        if (w.size() != 2 || !number_in(w[1], 1, season_week_limit, n))
            return "\"week N\" needs a week number from 1 to 99";
        if (!season_->weeks.empty() && season_->weeks.back().number >= n)
            return "week " + std::to_string(n) + " is out of order or given twice";
        season_->weeks.push_back({});
        week_ = &season_->weeks.back();
        week_->number = n;
        return "";
    }
    // The lines of a week have an order: its games, then "entered", then its "before" lines.
    if (kind == "game") return game(w);
    if (kind == "entered") {
        if (!week_) return "\"entered\" before its week";
        if (w.size() != 1) return "\"entered\" takes nothing after it";
        if (week_->entered) return "the week is entered twice";
        week_->entered = true;
        return "";
    }
    if (kind == "before") return before(w);
    return "unknown line \"" + std::string(kind.substr(0, 20)) + "\"";
}

// The number of words decides the form: 3 is a game not played, 5 has scores, 6 has scores and
// "added". Four words, with one score alone, are refused.
std::string Parser::game(const std::vector<std::string_view>& w) {
    if (!week_) return "a game before its week";
    // The "entered" line closes the list of games.
    if (week_->entered) return "a game after the week's \"entered\" line";
    if (w.size() != 3 && w.size() != 5 && w.size() != 6)
        return "\"game HOME AWAY [HOME-SCORE AWAY-SCORE [added]]\" expected";
    Game g;
    if (!number_in(w[1], 1, max_tslots, g.home) || !number_in(w[2], 1, max_tslots, g.away))
        return "a team must be a tslot from 1 to 150";
    if (g.home == g.away) return "team " + std::to_string(g.home) + " plays itself";
    // The game is not in the week yet, so has_team sees earlier games and not this one. The test
    // for a team against itself above is therefore needed separately.
    for (const int t : {g.home, g.away})
        if (week_->has_team(t))
            return "team " + std::to_string(t) + " plays twice in week " +
                   std::to_string(week_->number);
    if (w.size() >= 5) {
        // Read into plain ints first, because the game's scores are optional and stay unset in a
        // game not played.
        int hs = 0, as = 0;
        if (!number_in(w[3], 0, 255, hs) || !number_in(w[4], 0, 255, as))
            return "a score must be a whole number from 0 to 255";
        g.home_score = hs;
        g.away_score = as;
    }
    if (w.size() == 6) {
        if (w[5] != "added") return "\"added\" or nothing expected after the scores";
        g.added = true;
    }
    week_->games.push_back(g);
    return "";
}

// Reads one division's places, each with a tslot and its totals. The line is taken just after
// "entered", because a week without results has nothing to go back to.
std::string Parser::before(const std::vector<std::string_view>& w) {
    if (!week_ || !week_->entered) return "\"before\" outside an entered week";
    // The kind, the conference and the division make three words, and the places follow.
    if (w.size() != 3 + places_per_division)
        return "\"before CONFERENCE DIVISION\" and eight places expected";
    DivisionBefore d;
    if (!number_in(w[1], 1, conferences_per_league, d.conference) ||
        !number_in(w[2], 1, divisions_per_conference, d.division))
        return "a conference from 1 to 2 and a division from 1 to 4 expected";
    // The file counts from 1 and memory from 0, so "before 2 4" is kept as conference 1, division
    // 3. format_season adds the one back.
    --d.conference;
    --d.division;
    for (const DivisionBefore& other : week_->before)
        if (other.conference == d.conference && other.division == d.division)
            return "the same division twice in one week";
    for (int p = 0; p < places_per_division; ++p) {
        const std::string_view place = w[3 + static_cast<size_t>(p)];
        PlaceBefore b;
        // Splits at each slash and keeps empty parts: "12/3/1/0" gives four, while "12/3/1" gives
        // three and is refused below.
        const std::vector<std::string_view> parts = [&] {
            std::vector<std::string_view> out;
            size_t i = 0;
            for (size_t j; (j = place.find('/', i)) != std::string_view::npos; i = j + 1)
                out.push_back(place.substr(i, j - i));
            out.push_back(place.substr(i));
            return out;
        }();
        // Unlike in a game line, tslot 0 is allowed here.
        if (parts.size() != 4 || !number_in(parts[0], 0, max_tslots, b.tslot) ||
            !number_in(parts[1], 0, 99, b.won) || !number_in(parts[2], 0, 99, b.lost) ||
            !number_in(parts[3], 0, 99, b.tied))
            return "a place must be TSLOT/WON/LOST/TIED (a tslot 0-150, totals 0-99)";
        d.places.push_back(b);
    }
    week_->before.push_back(std::move(d));
    return "";
}

}  // namespace

bool Week::has_team(int tslot) const {
    return std::any_of(games.begin(), games.end(),
                       [&](const Game& g) { return g.home == tslot || g.away == tslot; });
}

// Searches by the week's number and not its index, since numbers may have gaps. Null when there is
// no such week.
Week* Season::week(int number) {
    for (Week& w : weeks)
        if (w.number == number) return &w;
    return nullptr;
}
const Week* Season::week(int number) const {
    // The cast lets both forms share one search, which changes nothing itself.
    return const_cast<Season*>(this)->week(number);
}
// One played game in any week is enough, whether or not the week is marked entered.
bool Season::any_score() const {
    for (const Week& w : weeks)
        for (const Game& g : w.games)
            if (g.played()) return true;
    return false;
}

// Creates season 1 when there is none, so asking changes the league. The const form below answers
// null instead.
Season& LeagueSeason::current() {
    if (seasons.empty()) seasons.push_back({1, {}});
    return seasons.back();
}
const Season* LeagueSeason::current() const {
    return seasons.empty() ? nullptr : &seasons.back();
}

// Finds the league or inserts it where its number belongs, so the list stays in the order the
// parser demands. An insertion can move the other leagues, so references and pointers taken
// earlier must not be used after it.
LeagueSeason& SeasonFile::league(int league) {
    auto at = std::lower_bound(leagues.begin(), leagues.end(), league,
                               [](const LeagueSeason& s, int l) { return s.league < l; });
    if (at != leagues.end() && at->league == league) return *at;
    return *leagues.insert(at, LeagueSeason{league, {}});
}
// Never adds a league: null means that the file has nothing for it.
const LeagueSeason* SeasonFile::find(int league) const {
    for (const LeagueSeason& s : leagues)
        if (s.league == league) return &s;
    return nullptr;
}

std::string season_file_name() {
    return disk_file_name(season_file_base);
}

// The season is emptied at the start and again after an error, so the lines before a bad one do
// not stay behind as if they were the whole file.
SeasonError parse_season(std::string_view text, SeasonFile& season) {
    season = {};
    Parser parser(season);
    SeasonError error = parser.run(text);
    if (!error.ok()) season = {};
    return error;
}

// Writes in the order the parser needs and adds one to the 0-based numbers. Home 12 and away 7,
// played 21 to 14, become "game 12 7 21 14".
std::string format_season(const SeasonFile& season) {
    std::string out = std::string(header_word) + std::to_string(season_file_version) + "\n";
    auto add = [&](const std::string& line) { out += line + "\n"; };
    for (const LeagueSeason& league : season.leagues) {
        add("league " + std::to_string(league.league + 1));
        for (const Season& s : league.seasons) {
            add("season " + std::to_string(s.number));
            for (const Week& w : s.weeks) {
                add("week " + std::to_string(w.number));
                for (const Game& g : w.games) {
                    std::string line =
                        "game " + std::to_string(g.home) + " " + std::to_string(g.away);
                    if (g.played()) {
                        line += " " + std::to_string(*g.home_score) + " " +
                                std::to_string(g.away_score.value_or(0));
                        // Stands inside the scores' branch because the parser takes "added" as the
                        // sixth word, after both scores.
                        if (g.added) line += " added";
                    }
                    add(line);
                }
                // The parser refuses "before" lines in a week that is not entered, so they are
                // left out with it.
                if (!w.entered) continue;
                add("entered");
                for (const DivisionBefore& d : w.before) {
                    std::string line = "before " + std::to_string(d.conference + 1) + " " +
                                       std::to_string(d.division + 1);
                    for (const PlaceBefore& p : d.places)
                        line += " " + std::to_string(p.tslot) + "/" + std::to_string(p.won) + "/" +
                                std::to_string(p.lost) + "/" + std::to_string(p.tied);
                    add(line);
                }
            }
        }
    }
    return out;
}

SeasonError load_season_file(SeasonFile& season) {
    season = {};
    const std::string name = season_file_name();
    std::vector<uint8_t> bytes;
    dos::FileError error = dos::FileError::none;
    const std::optional<std::string> found = dos::find_file(name);
    // No file is a good answer: the season stays empty and the first save makes the file.
    if (!found) return {};
    // One byte more than the limit is asked for, so that a file above the limit can be told from
    // one exactly at it.
    if (!read_whole_file(*found, bytes, &error, season_file_most_bytes + 1)) {
        // The file may go away between finding and reading it, which counts as having none.
        if (error == dos::FileError::missing) return {};
        return {0, error == dos::FileError::not_regular ? "not a regular file"
                                                        : "the file cannot be read"};
    }
    if (bytes.size() > season_file_most_bytes) return {0, "the file is too large to be a season"};
    return parse_season(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        season);
}

std::string season_error_line(const SeasonError& error) {
    std::string line = season_file_name();
    if (error.line > 0) line += ":" + std::to_string(error.line);
    return line + ": " + error.message;
}

// The file is formatted whole and rewritten whole. It opens no journal itself: the callers in
// season_changes.cpp do that around it.
void save_season_file(const SeasonFile& season) {
    const std::string text = format_season(season);
    rewrite_disk_file(season_file_base, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace td
