/*
 * Turns the player on the card into a page of text, one block for each kind of record his
 * references lead to. The card's player is loaded first, by load_card; stats_page then has
 * card_stat_blocks read the records, and draw_stat_block prints each with a header, a label and a
 * line of values. The kind number ties everything together: it selects the file, the texts and the
 * formatter, so these must keep one order. Rates are computed as whole tenths and become text only
 * in format_tenths, apart from the passer rating, which is a float.
 */
#include "draft/player_stats.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "disk/disk_files.h"
#include "draft/player_card.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"

namespace td {

// The sign is printed on its own because division drops it for small values: -7 / 10 is 0, and the
// result would read as positive. So -7 gives "- 0.7", -123 gives "-12.3" and 123 gives " 12.3".
// Zero returns early and is not padded, so it is two characters shorter than these.
std::string format_tenths(int32_t tenths) {
    if (tenths == 0) return "0.0";
    char text[16];
    std::snprintf(text, sizeof text, "%c%2d.%d", tenths < 0 ? '-' : ' ', std::abs(tenths / 10),
                  std::abs(tenths % 10));
    return text;
}

// The multiplication comes before the division, which keeps the one decimal: 10 yards on 3 carries
// give 100 / 3 = 33, shown as " 3.3". A loss is cut toward zero as well, so -10 on 3 gives -33.
int32_t tenths_average(int32_t amount, int32_t divisor) {
    return divisor == 0 ? 0 : amount * 10 / divisor;
}

namespace {
// The percentage and the average share this sum, so both count an interception as a throw on top
// of the attempts. passer_rating divides by the attempts alone.
int32_t pass_divisor(const StatRecord& pass) {
    return pass.word(pass_fields::attempts) + pass.word(pass_fields::interceptions);
}
}  // namespace

// The factor is 1000 and not 100 because the result is in tenths of a percent, ready for
// format_tenths: 15 completions on 24 attempts and 1 interception give 15000 / 25 = 600, shown as
// " 60.0".
int32_t passing_percentage(const StatRecord& pass) {
    const int32_t divisor = pass_divisor(pass);
    return divisor == 0 ? 0 : pass.word(pass_fields::completions) * 1000 / divisor;
}

int32_t passing_average(const StatRecord& pass) {
    return tenths_average(pass.word(pass_fields::yards), pass_divisor(pass));
}

// In tenths of a percent, cut and not rounded: 7 of 9 gives 7000 / 9 = 777, shown as " 77.7".
int32_t field_goal_percentage(const StatRecord& kick) {
    const int32_t attempted = kick.word(kick_fields::field_goals_attempted);
    return attempted <= 0 ? 0 : kick.word(kick_fields::field_goals_made) * 1000 / attempted;
}

// Three points for a field goal and one for an extra point: 20 and 30 of them make 90.
int32_t total_points(const StatRecord& kick) {
    return 3 * kick.word(kick_fields::field_goals_made) + kick.word(kick_fields::extra_made);
}

namespace {
float clamp_rating_part(float v, float high) {
    return v < 0.0f ? 0.0f : v > high ? high : v;
}
}  // namespace

// Four parts, each held between 0 and 2.375, are added and divided by 0.06, so the highest rating
// is 9.5 / 0.06, about 158.3. For 20 of 30 with 300 yards, 2 touchdowns and 1 interception the
// parts are 1.833, 1.333, 1.542 and 1.75, together 6.458, which gives about 107.6.
float passer_rating(const StatRecord& pass) {
    const float att = static_cast<float>(pass.word(pass_fields::attempts));
    if (att == 0.0f) return 0.0f;
    const float comp = static_cast<float>(pass.word(pass_fields::completions));
    const float ints = static_cast<float>(pass.word(pass_fields::interceptions));
    const float yards = static_cast<float>(pass.word(pass_fields::yards));
    const float td = static_cast<float>(pass.word(pass_fields::touchdowns));
    constexpr float most = 2.375f;
    const float a = clamp_rating_part(comp / att * 5.0f - 1.5f, most);
    const float b = clamp_rating_part(td / att * 20.0f, most);
    // This part starts at the limit and interceptions only lower it, so just the lower bound has
    // to be checked.
    float c = most - ints / att * 25.0f;
    if (c < 0.0f) c = 0.0f;
    const float d = clamp_rating_part(yards / att * 0.25f - 0.75f, most);
    const float sum = a + b + c + d;
    const float rate = sum / 0.06f;
    return rate;
}

// The kind is checked before it indexes stat_files, and a reference below 1 is turned away before
// a file is opened. Kind 8 succeeds with the caller's record untouched; after a failed read the
// record has already been replaced and must not be used.
bool read_stat_record(int kind, int stat_ref, StatRecord& record) {
    if (kind == stat_kinds) return true;
    if (kind < 0 || kind > stat_kinds || stat_ref < 1) return false;
    // The record must be made for its kind before the read, since its size is both the length
    // asked for and the length a whole record has to reach.
    record = StatRecord(kind);
    DiskFile file = open_disk_file(stat_files[static_cast<size_t>(kind)].base, Access::read);
    return file.read_record(stat_ref, record.bytes.data(), record.size()) == record.size();
}

namespace {

struct BlockText {
    const char* header;
    const char* label;
};
// Indexed by kind. A header is printed from column 1 above the label and the values together, so
// its leading blanks cover the label's width. A column name must hold no blank inside it, because
// stat_block_columns splits the header at blanks.
constexpr std::array<BlockText, stat_block_kinds> block_texts = {{
    {"                      Att    Yards    TD     Lg      Avg", "Rushing               "},
    {"                      Num    Yards    TD     Lg      Avg", "Receiving             "},
    {"                      Att  Comp  Int   Pct  Yards  Avg  Lg  TD   Tk/Yl    Rate",
     "Passing               "},
    {"                      Num    Yards    TD     Lg    FC      Avg", "Punt Returns          "},
    {"                      Num    Yards    TD     Lg      Avg", "Kickoff Returns       "},
    {"                      Num    Yards    TD     Lg      Avg", "Interceptions         "},
    {"                      Att    Yards    TB    Lg    Blk  in20     Avg",
     "Punting               "},
    {"            1-19  20-29  30-39  40-49  50+++  lg   Pct fga  fgm  xpa  xpm  tot",
     "Field Goals"},
    {"                      Num", "Sacks                 "},
}};

// The values line of each block, formatted as the page prints it.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 159 characters is cut, not overrun. The format attribute on the declaration lets the
// compiler check each call's arguments against its format.
std::string formatted(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Rushing, receiving, kickoff returns and interceptions share their layout and format.
std::string yards_values(const StatRecord& r) {
    using namespace return_fields;
    // The string format_tenths returns is a temporary that lives until the whole call is finished,
    // so its c_str() stays valid while the line is formatted. The other formatters rely on this
    // too.
    return formatted("%3d    %5d    %2d     %2d    %s", r.word(count), r.word(yards),
                     r.word(touchdowns), r.word(longest),
                     format_tenths(tenths_average(r.word(yards), r.word(count))).c_str());
}

std::string pass_values(const StatRecord& r) {
    using namespace pass_fields;
    // Sacks and yards lost are joined by a slash with no blank between, the first flush right and
    // the second flush left. The slash thus stays in its column, and the pair counts as one figure
    // under Tk/Yl.
    return formatted("%3d  %4d  %2d  %s %5d %s  %2d  %2d  %3d/%-3d  %5.1f", r.word(attempts),
                     r.word(completions), r.word(interceptions),
                     format_tenths(passing_percentage(r)).c_str(), r.word(yards),
                     format_tenths(passing_average(r)).c_str(), r.word(longest), r.word(touchdowns),
                     r.word(sacked), r.word(sack_yards), static_cast<double>(passer_rating(r)));
}

std::string punt_return_values(const StatRecord& r) {
    using namespace punt_return_fields;
    return formatted("%3d    %5d    %2d     %2d    %2d    %s", r.word(returns), r.word(yards),
                     r.word(touchdowns), r.word(longest), r.word(fair_catches),
                     format_tenths(tenths_average(r.word(yards), r.word(returns))).c_str());
}

std::string punt_values(const StatRecord& r) {
    using namespace punt_fields;
    return formatted("%3d    %5d    %2d    %2d    %2d    %2d    %s", r.word(punts), r.word(yards),
                     r.word(touchbacks), r.word(longest), r.word(blocked), r.word(inside_20),
                     format_tenths(tenths_average(r.word(yards), r.word(punts))).c_str());
}

std::string kick_values(const StatRecord& r) {
    using namespace kick_fields;
    auto made = [&](int range) { return r.word(range_made(range)); };
    auto attempted = [&](int range) { return r.word(range_attempted(range)); };
    // Each distance range prints as made-attempted, so 3 of 5 reads " 3-5 ". The five pairs follow
    // the header's ranges from 1-19 up to 50+++, and attempts come before successes in the totals
    // after them.
    return formatted(
        "%2d-%-2d  %2d-%-2d  %2d-%-2d  %2d-%-2d  %2d-%-2d  %2d %s %3d  %3d  %3d  %3d  %3d", made(0),
        attempted(0), made(1), attempted(1), made(2), attempted(2), made(3), attempted(3), made(4),
        attempted(4), r.word(longest), format_tenths(field_goal_percentage(r)).c_str(),
        r.word(field_goals_attempted), r.word(field_goals_made), r.word(extra_attempted),
        r.word(extra_made), total_points(r));
}

// The stored value is the number of half sacks plus one: 1 gives 0 halves and prints " 0 ", while
// 8 gives 7 halves and prints " 3" followed by the one-half sign.
std::string sack_values(int sacks_value) {
    const int half_sacks = sacks_value - 1;
    constexpr int one_half = 171;
    return formatted("%2d%c", half_sacks / 2, half_sacks % 2 != 0 ? one_half : ' ');
}

}  // namespace

// A kind outside the table gives an empty text, from which stat_block_columns makes an empty list.
const char* stat_block_header(int kind) {
    if (kind < 0 || kind >= stat_block_kinds) return "";
    return block_texts[static_cast<size_t>(kind)].header;
}

const char* stat_block_label(int kind) {
    if (kind < 0 || kind >= stat_block_kinds) return "";
    return block_texts[static_cast<size_t>(kind)].label;
}

std::string stat_block_values(int kind, const StatRecord& record, int sacks_value) {
    switch (kind) {
        case 0:
        case 1:
        case 4:
        case 5:
            return yards_values(record);
        case 2:
            return pass_values(record);
        case 3:
            return punt_return_values(record);
        case 6:
            return punt_values(record);
        case 7:
            return kick_values(record);
        case 8:
            return sack_values(sacks_value);
        default:
            return "";
    }
}

namespace {
// Runs of blanks count as one separator, and blanks at either end yield no word. The last word has
// no blank after it, so find returns npos and the minimum brings that back to the end of the text.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}
}  // namespace

std::vector<std::string> stat_block_columns(int kind) {
    return words_of(stat_block_header(kind));
}

std::vector<std::string> stat_block_figures(int kind, const StatRecord& record, int sacks_value) {
    std::vector<std::string> figures;
    for (std::string& word : words_of(stat_block_values(kind, record, sacks_value))) {
        // A negative tenths figure is printed as "- 0.7": the sign belongs to the next word.
        if (!figures.empty() && figures.back() == "-")
            figures.back() += " " + word;
        else
            figures.push_back(std::move(word));
    }
    return figures;
}

namespace {
// A reference of 0 or less means the player has no record of that kind. Sacks have no file, so
// their own value is tested instead.
bool entry_present(const PlayerRecord& player, int kind) {
    return (kind < stat_kinds ? player.stat_ref(kind) : player.sacks_value()) > 0;
}

// The values get no cursor position of their own: they go on where the label ended, so the label's
// padding decides where they line up under the header.
void draw_stat_block(const StatBlock& block, int line, int sacks_value) {
    set_cursor(3 * line, 1);
    set_colour(shell_state.normal_colour, 0);
    screen_printf("%s", stat_block_header(block.kind));
    set_cursor(3 * line + 1, 1);
    set_colour(shell_state.normal_colour, 0);
    screen_printf("%s", stat_block_label(block.kind));
    set_colour(15, 0);
    screen_printf("%s", stat_block_values(block.kind, block.record, sacks_value).c_str());
}
}  // namespace

bool stat_block(int kind, int line) {
    if (kind < 0 || kind >= stat_block_kinds) return false;
    const PlayerRecord& player = player_card_state.player;
    StatBlock block{kind, StatRecord{}};
    // Reading comes before drawing, so a missing record leaves the screen as it was.
    if (kind < stat_kinds && !read_stat_record(kind, player.stat_ref(kind), block.record))
        return false;
    draw_stat_block(block, line, player.sacks_value());
    return true;
}

std::vector<StatBlock> card_stat_blocks(const PlayerRecord& player) {
    // The first six kinds that hold a record are shown; the files of later kinds are
    // never opened. A reference past the end of its file holds no record.
    constexpr size_t shown = 6;
    std::vector<StatBlock> blocks;
    // A kind that is absent or cannot be read takes up no place, so a later kind moves up into the
    // six.
    for (int kind = 0; kind < stat_block_kinds && blocks.size() < shown; ++kind) {
        if (!entry_present(player, kind)) continue;
        StatBlock block{kind, StatRecord{}};
        if (kind < stat_kinds && !read_stat_record(kind, player.stat_ref(kind), block.record))
            continue;
        blocks.push_back(block);
    }
    return blocks;
}

// Draws on the window that is already open; player_card opens and closes it around this call.
void stats_page() {
    const PlayerRecord& player = player_card_state.player;
    char title[64];
    std::snprintf(title, sizeof title, "%d %s %s", player.display_number(),
                  std::string(player.first_name()).c_str(),
                  std::string(player.last_name()).c_str());
    set_colour(15, 1);
    centre_text(4, title);
    int line = 2;
    for (const StatBlock& block : card_stat_blocks(player))
        draw_stat_block(block, line++, player.sacks_value());
    prompt_line(15, 1, 25, 1);
    screen_printf("[T]oggle to show player ratings  [ESC] to draft screen");
}

}  // namespace td
