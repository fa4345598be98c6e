#include "draft/league_draft.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/sort_index.h"
#include "disk/team_file.h"
#include "draft/pool_list.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/screen_state.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

LeagueDraftState league_draft_state;
void reset_league_draft_state() {
    league_draft_state = LeagueDraftState{};
}

namespace {

constexpr int mark_column = 15;  // the blank between a pool line's name and its first column
constexpr int view_title_column = 3;
constexpr const char* view_title = " FREE AGENTS ";
constexpr int view_title_width = 13;
constexpr int scope_title_row = 24;  // the pool frame's bottom edge
constexpr const char* league_title = " THIS LEAGUE ";
constexpr const char* all_leagues_title = " ALL LEAGUES ";
constexpr int card_owner_row = 22;  // a row the ratings page leaves empty

LeagueDraftState& st() {
    return league_draft_state;
}

bool names_player(int pindex) {
    return pindex >= 1 && pindex <= pool_size();
}

// The saved records of the teams counted, in league order; a record TEAMS does not hold
// whole is left out.
std::vector<TeamRecord> saved_teams(const std::vector<int>& tslots) {
    std::vector<TeamRecord> teams;
    DiskFile file = open_disk_file("TEAMS", Access::read);
    for (const int tslot : tslots) {
        TeamRecord record;
        if (file.read_record(tslot, record.bytes.data(), team_record_size) == team_record_size)
            teams.push_back(record);
    }
    return teams;
}

// The teams placed in the leagues the current team is placed in (all of them when it is
// placed in none, as a team on a damaged LEAGUE may be), or in every league.
std::vector<int> league_tslots(bool all_leagues) {
    const std::vector<PlaceOfTeam> places = existing_places();
    const int current = current_team().tslot();
    std::array<bool, league_count> counted{};
    bool placed = false;
    for (const PlaceOfTeam& place : places)
        if (place.standing.tslot() == current)
            counted[static_cast<size_t>(place.league)] = placed = true;
    std::vector<int> tslots;
    for (const PlaceOfTeam& place : places) {
        const int tslot = place.standing.tslot();
        if (!valid_tslot(tslot)) continue;
        if (!all_leagues && placed && !counted[static_cast<size_t>(place.league)]) continue;
        if (std::find(tslots.begin(), tslots.end(), tslot) == tslots.end()) tslots.push_back(tslot);
    }
    return tslots;
}

std::string team_text(const TeamRecord& team) {
    return std::string(team.city()) + " " + std::string(team.nickname());
}

bool is_free_agent(int pindex) {
    if (!names_player(pindex) || on_current_roster(pindex)) return false;
    const auto& held = st().held_elsewhere;
    return static_cast<size_t>(pindex) >= held.size() || held[static_cast<size_t>(pindex)] == 0;
}

// Where a position of the whole index stands among the positions shown: on its own line
// when it is shown, else on the line of the next one after it.
int shown_position(const std::vector<int>& positions, int full_position) {
    for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k] >= full_position) return static_cast<int>(k);
    return static_cast<int>(positions.size()) - 1;
}

// Shows the part of the index (or the whole, when free agents are off), keeping the
// cursor on the player under it, or on the line he left, and its distance from the top.
void show_view() {
    SortIndexState& index = sort_index_state;
    PoolListState& pool = pool_list_state;
    const auto& full = st().full_index;
    const int last_full = static_cast<int>(full.size()) - 1;

    // The cursor's player and his position in the whole index.
    const int cursor_pindex = index_entry(pool.pool_cursor);
    int full_position = 1;
    if (cursor_pindex != 0) {
        for (int k = 1; k <= last_full; ++k)
            if (full[static_cast<size_t>(k)] == cursor_pindex) {
                full_position = k;
                break;
            }
    }
    const int offset = std::max(pool.pool_cursor - pool.pool_top, 0);

    std::vector<int> positions(1);  // positions in the whole index, from entry 1
    for (int k = 1; k <= last_full; ++k)
        if (!st().free_agents || is_free_agent(full[static_cast<size_t>(k)]))
            positions.push_back(k);
    std::vector<uint16_t> entries(1);
    for (size_t k = 1; k < positions.size(); ++k)
        entries.push_back(full[static_cast<size_t>(positions[k])]);

    const int cursor = std::max(shown_position(positions, full_position), 1);
    index.entries = std::move(entries);
    index.index_first = 1;
    index.index_last = static_cast<int>(index.entries.size()) - 1;

    const int first = index.index_first, last = index.index_last;
    pool.pool_cursor = std::min(cursor, std::max(last, first));
    int top = pool.pool_cursor - std::min(offset, 18);
    top = std::min(top, std::max(last - 18, first));
    pool.pool_top = std::max(top, first);
}

void print_mark(int line, char mark) {
    const int position = pool_list_state.pool_top + line - 1;
    set_cursor(line + 4, mark_column);
    if (position == pool_list_state.pool_cursor)
        set_colour(15, 6);
    else
        set_colour(shell_state.normal_colour, 0);
    screen_printf("%c", mark);
}

// The marks, or blanks where they stood.
void draw_marks(bool shown) {
    for (int line = 1; line <= pool_lines; ++line) {
        const int position = pool_list_state.pool_top + line - 1;
        if (position < sort_index_state.index_first || position > sort_index_state.index_last)
            continue;
        const int pindex = index_entry(position);
        if (!names_player(pindex)) continue;
        const char mark = shown ? owner_mark(pindex) : 0;
        print_mark(line, mark != 0 ? mark : ' ');
    }
}

}  // namespace

std::vector<int> counted_tslots() {
    return league_tslots(st().all_leagues);
}

void refresh_owners() {
    auto& held = st().held_elsewhere;
    held.assign(static_cast<size_t>(pool_size()) + 1, 0);
    const int current = current_team().tslot();
    for (const TeamRecord& team : saved_teams(counted_tslots())) {
        if (team.tslot() == current) continue;  // its roster is the one in memory
        for (int p = 1; p <= roster_places; ++p) {
            const int pindex = team.roster_player(p);
            if (!names_player(pindex)) continue;
            uint8_t& count = held[static_cast<size_t>(pindex)];
            if (count < 255) ++count;
        }
    }
}

bool on_current_roster(int pindex) {
    if (pindex == 0) return false;
    const TeamRecord& team = current_team();
    for (int p = 1; p <= roster_places; ++p)
        if (team.roster_player(p) == pindex) return true;
    return false;
}

char owner_mark(int pindex) {
    if (!names_player(pindex)) return 0;
    if (on_current_roster(pindex)) return '+';
    return is_free_agent(pindex) ? 0 : '*';
}

void pool_index_loaded() {
    st().full_index = sort_index_state.entries;
    if (st().full_index.empty()) st().full_index.assign(1, 0);
    // The whole index has no entries past index_last.
    st().full_index.resize(static_cast<size_t>(std::max(sort_index_state.index_last, 0)) + 1);
    if (st().free_agents) {
        show_view();
        start_pool_list();
    }
}

void refilter_pool() {
    if (st().free_agents) show_view();
}

// The frame's edge where a title stood.
void clear_title(int row) {
    set_colour(15, 0);
    set_cursor(row, view_title_column);
    put_row(view_title_width, 205);
}

void clear_scope_title_when_off() {
    if (!st().marks && !st().free_agents) clear_title(scope_title_row);
}

void toggle_free_agents() {
    st().free_agents = !st().free_agents;
    show_view();
    draw_pool_list();
    if (!st().free_agents) clear_title(4);
    clear_scope_title_when_off();
}

void toggle_marks() {
    st().marks = !st().marks;
    draw_marks(st().marks);
    clear_scope_title_when_off();
}

void toggle_league_scope() {
    st().all_leagues = !st().all_leagues;
    refresh_owners();
    if (!st().free_agents) return;  // the marks are drawn again after every key
    refilter_pool();
    draw_pool_list();
}

void draw_league_marks() {
    if (st().marks) draw_marks(true);
    if (st().free_agents) {
        set_colour(11, 0);
        set_cursor(4, view_title_column);
        screen_printf("%s", view_title);
    }
    if (st().marks || st().free_agents) {
        set_colour(11, 0);
        set_cursor(scope_title_row, view_title_column);
        screen_printf("%s", st().all_leagues ? all_leagues_title : league_title);
    }
}

std::optional<RosterHolder> same_league_holder(int pindex) {
    if (pindex == 0) return std::nullopt;
    const int current = current_team().tslot();
    for (const TeamRecord& team : saved_teams(league_tslots(false))) {
        if (team.tslot() == current) continue;
        for (int p = 1; p <= roster_places; ++p)
            if (team.roster_player(p) == pindex) return RosterHolder{team_text(team), p};
    }
    return std::nullopt;
}

bool ask_yes_no(const std::string& question) {
    const int row = cursor_row(), column = cursor_column();
    const uint8_t colour = screen_state.text_attribute;
    set_colour(15, 1);
    const int window = open_window(10, 10, 16, 70);
    double_frame(10, 10, 16, 70);
    window_print(window, fit_words(question, message_box_width).c_str());
    int answer;
    do {
        answer = upper_key(read_typed_key());
        if (is_help_key(answer))
            show_help("Question keys", {{"Y", "Yes"}, {"N", "No"}, {"F1 ?", "This help"}});
    } while (answer != 'Y' && answer != 'N');
    close_window(window);
    screen_state.text_attribute = colour;
    set_cursor(row, column);
    return answer == 'Y';
}

void start_picker_at(int tslot) {
    for (const PlaceOfTeam& place : existing_places()) {
        if (place.standing.tslot() != tslot) continue;
        league_state.current_league = place.league;
        league_state.current_conference = place.conference;
        league_state.current_division = place.division;
        league_state.current_place = place.place;
        return;
    }
}

std::string owner_line(int pindex, size_t width) {
    std::string text;
    const auto add = [&](const TeamRecord& team, int place) {
        text += text.empty() ? "On: " : ", ";
        text += team_text(team) + " (" + std::to_string(place) + ")";
    };
    const TeamRecord& current = current_team();
    for (int p = 1; p <= roster_places; ++p)
        if (current.roster_player(p) == pindex) add(current, p);
    for (const TeamRecord& team : saved_teams(counted_tslots())) {
        if (team.tslot() == current.tslot()) continue;
        for (int p = 1; p <= roster_places; ++p)
            if (team.roster_player(p) == pindex) add(team, p);
    }
    if (text.empty()) text = "Free agent";
    if (text.size() > width) text.resize(width);
    return text;
}

void draw_owner_row(int pindex) {
    if (!st().marks && !st().free_agents) return;
    set_colour(10, 0);
    set_cursor(card_owner_row, 1);
    screen_printf("%s", owner_line(pindex, 79).c_str());
}

std::vector<PositionCount> position_counts() {
    std::vector<PlayerRecord> players;
    const TeamRecord& team = current_team();
    for (int p = 1; p <= roster_places; ++p)
        if (team.roster_player(p) != 0) players.push_back(roster_record(p));
    return count_positions(players);
}

std::vector<PositionCount> count_positions(const std::vector<PlayerRecord>& players) {
    // Position codes in the window's order: QB HB FB WR TE T G C DE DT LB ML CB FS SS.
    static constexpr std::array<int, 15> order = {5, 3,  4,  1,  2,  6,  7, 8,
                                                  9, 10, 11, 12, 13, 14, 15};
    static constexpr std::array<const char*, 15> labels = {
        "QB", "HB", "FB", "WR/EB", "TE", "T", "G", "C", "DE", "DT", "LB", "ML", "CB", "FS", "SS"};
    std::vector<PositionCount> counts;
    for (size_t k = 0; k < order.size(); ++k) counts.push_back({labels[k], 0});
    counts.push_back({"K", 0});
    counts.push_back({"P", 0});
    for (const PlayerRecord& r : players) {
        if (r.position_count() >= 1) {
            for (size_t k = 0; k < order.size(); ++k)
                if (r.position_code(1) == order[k]) ++counts[k].count;
        }
        bool kicker = false, punter = false;
        const int specialties = std::min(r.specialty_count(), specialty_entries);
        for (int i = 1; i <= specialties; ++i) {
            const int code = r.specialty_code(i);
            if (code >= 1 && code <= 3) kicker = true;  // KO, KA, KB
            if (code == 4 || code == 5) punter = true;  // PA, PB
        }
        if (kicker) ++counts[15].count;
        if (punter) ++counts[16].count;
    }
    return counts;
}

void show_position_counts() {
    const int row = cursor_row(), column = cursor_column();
    const uint8_t colour = screen_state.text_attribute;
    set_colour(14, 1);
    const int window = open_window(6, 26, 19, 54);
    double_frame(6, 26, 19, 54);
    set_cursor(6, 31);
    screen_printf(" Roster by position ");
    set_colour(15, 1);
    const std::vector<PositionCount> counts = position_counts();
    for (size_t k = 0; k < counts.size(); ++k) {
        const int line = static_cast<int>(k % 9);
        set_cursor(8 + line, k < 9 ? 30 : 43);
        screen_printf("%-5s %2d", counts[k].label, counts[k].count);
    }
    set_cursor(18, 29);
    screen_printf("Players on the roster %2d", current_team().roster_count());
    read_key();
    close_window(window);
    screen_state.text_attribute = colour;
    set_cursor(row, column);
}

void save_moved_teams(const TeamRecord& joined, const TeamRecord& left) {
    current_team() = joined;
    save_team();
    current_team() = left;
    save_team();
}

MoveResult move_player(int place, int target_tslot,
                       const std::function<bool(const MoveResult&)>& confirm) {
    MoveResult result;
    TeamRecord& team = current_team();
    const TeamRecord source = team;
    const int pindex = place >= 1 && place <= roster_places ? source.roster_player(place) : 0;
    if (pindex == 0) {
        result.refusal = MoveRefusal::no_player;
        return result;
    }
    result.player = std::string(roster_record(place).last_name());
    if (roster_record(place).initial() != 0)
        result.player += std::string(" ") + static_cast<char>(roster_record(place).initial());
    result.from = team_text(source);
    if (!valid_tslot(target_tslot)) {
        result.refusal = MoveRefusal::no_team;
        return result;
    }
    if (target_tslot == source.tslot()) {
        result.refusal = MoveRefusal::same_team;
        return result;
    }
    // A place naming a team TEAMS does not hold whole: no record to move him into.
    if (open_disk_file("TEAMS", Access::read).record_count(team_record_size) < target_tslot) {
        result.refusal = MoveRefusal::no_record;
        return result;
    }
    const auto source_records = roster_state.roster_records;

    // The team that takes him, as TEAMS holds it.
    team = TeamRecord{};
    team.set_tslot(target_tslot);
    load_team(target_tslot);
    result.to = team_text(team);
    // A record whose own tslot byte names another team would be saved over that team.
    if (team.tslot() != target_tslot) {
        result.refusal = MoveRefusal::no_record;
        team = source;
        roster_state.roster_records = source_records;
        return result;
    }
    count_roster_places();
    if (on_current_roster(pindex) || team.roster_count() >= roster_places) {
        result.refusal = on_current_roster(pindex) ? MoveRefusal::has_him : MoveRefusal::full;
        team = source;
        roster_state.roster_records = source_records;
        return result;
    }
    if (confirm) {
        // The question is asked over the source team's screen, with its roster in memory.
        const TeamRecord target = team;
        team = source;
        roster_state.roster_records = source_records;
        if (!confirm(result)) {
            result.refusal = MoveRefusal::declined;
            return result;
        }
        team = target;
    }
    // Both teams change as one: a crash or a failed write anywhere leaves both as they were.
    // Inside that, the taker is still saved first, so that even a disk whose journal was lost
    // never loses the player from both rosters.
    Journal journal("draft move");
    journal.keeps("TEAMS").says("moved " + result.player + " (player " + std::to_string(pindex) +
                                ") from " + result.from + " to " + result.to);
    journal.begin();

    // Gaps a damaged record may have are closed first, with the unit slots following.
    for (int p = 1; p <= roster_places; ++p)
        place_map(p) = static_cast<int16_t>(team.roster_player(p) != 0 ? p : 0);
    compact_roster();
    load_roster();
    add_to_roster(pindex);
    sort_roster();
    redo_locators();
    const TeamRecord joined = team;

    // The team he leaves: his place empties and the others close up behind it.
    team = source;
    roster_state.roster_records = source_records;
    reset_place_map();
    place_map(place) = 0;
    team.set_roster_player(place, 0);
    team.set_roster_count(std::max(team.roster_count() - 1, 0));
    compact_roster();
    remap_unit_slots();
    redo_locators();
    const TeamRecord left = team;

    save_moved_teams(joined, left);
    journal.commit();

    load_team(source.tslot());
    load_roster();
    reset_place_map();
    return result;
}

void show_draft_help() {
    show_help("Draft screen keys",
              {{"A", "Add the player under the pool cursor to the roster"},
               {"R", "Remove a player by roster place number"},
               {"S", "Sort the pool: choose one of the twenty orders"},
               {"D", "Display the card of the player under the pool cursor"},
               {"F", "Find a player by last name"},
               {"X", "Examine the card of a roster place by number"},
               {"T", "Toggle the roster columns: positions 1-2, 3-4, specialties"},
               {"E", "Expand or collapse the pool list"},
               {"Up Down", "Move the pool cursor one line"},
               {"PgUp PgDn", "Move the pool by a page"},
               {"Home End", "The start or the end of the pool"},
               {"O", "Owner marks on or off: + this team, * another team"},
               {"V", "View all players or the free agents only"},
               {"P", "Count the roster by position"},
               {"M", "Move a roster player to another team"},
               {"L", "Marks and free agents: this league or all leagues"},
               {"W", "Trade players with another team"},
               {"Esc", "Settle, save and go back to the main menu"},
               {"F1 ?", "This help"}});
}

}  // namespace td
