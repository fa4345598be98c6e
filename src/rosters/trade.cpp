/*
 * Checks a trade between two teams on copies of their records, then settles and saves both.
 * load_trade_team takes the copies, and make_trade runs its tests on them before it opens the
 * journal. The settling itself works on shared state: the current team record, the roster records,
 * the place map and the vacancy flag. Because of that, settle_side fills this state from a copy
 * before it starts, and its result is kept aside until both sides are done. On the way out,
 * load_first puts the first team back into the shared state.
 */
#include "rosters/trade.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/locators.h"
#include "disk/roster.h"
#include "disk/team_file.h"

namespace td {

namespace {

// The places that name a player of the team, each once, in the order given.
std::vector<int> leaving_places(const TeamRecord& team, const std::vector<int>& places) {
    std::vector<int> kept;
    // With places 2 and 5 filled, {5, 2, 5, 99} gives {5, 2}. The range is tested before
    // roster_player is asked, and dropping repeats keeps the size of the list equal to the number
    // of players who go.
    for (const int place : places) {
        if (place < 1 || place > roster_places || team.roster_player(place) == 0) continue;
        if (std::find(kept.begin(), kept.end(), place) == kept.end()) kept.push_back(place);
    }
    return kept;
}

// Counts filled places instead of looking for the last one, so gaps in a record don't raise the
// figure.
int players_on(const TeamRecord& team) {
    int count = 0;
    for (int p = 1; p <= roster_places; ++p)
        if (team.roster_player(p) != 0) ++count;
    return count;
}

bool leaves(const std::vector<int>& leaving, int place) {
    return std::find(leaving.begin(), leaving.end(), place) != leaving.end();
}

// The first player who would stand on the team twice after the trade, or none.
const PlayerRecord* arrives_twice(const TradeTeam& team, const std::vector<int>& leaving,
                                  const TradeTeam& other, const std::vector<int>& arriving) {
    // Holds player numbers, starting with those who stay. A player on both teams may therefore be
    // swapped for himself: he is left out here as leaving, and then arrives once.
    std::vector<int> after;
    for (int p = 1; p <= roster_places; ++p)
        if (team.team.roster_player(p) != 0 && !leaves(leaving, p))
            after.push_back(team.team.roster_player(p));
    for (const int place : arriving) {
        const int pindex = other.team.roster_player(place);
        if (std::find(after.begin(), after.end(), pindex) != after.end())
            return &other.records[static_cast<size_t>(place - 1)];
        // Adding each arrival to the list also catches a player who stands at two of the arriving
        // places. The pointer returned above points into other.records and lasts as long as that
        // team does.
        after.push_back(pindex);
    }
    return nullptr;
}

// One side settled as a draft batch is, from its record as read: the leaving places empty,
// the roster closed up, the arriving players added and the whole sorted with the unit slots
// following; then its locator summaries. Works on the current team record.
TeamRecord settle_side(const TradeTeam& side, const std::vector<int>& leaving,
                       const std::vector<int>& arriving, bool& vacancy) {
    // A reference to the shared record: the roster calls below take no team and work on this one,
    // so the record and its player records must both be set first.
    TeamRecord& team = current_team();
    team = side.team;
    roster_state.roster_records = side.records;
    // A damaged record may have gaps: the map tells each player's place as read.
    for (int p = 1; p <= roster_places; ++p)
        place_map(p) = static_cast<int16_t>(team.roster_player(p) != 0 ? p : 0);
    // The place is emptied in the map and in the roster together, so the two agree before the
    // roster is closed up.
    for (const int place : leaving) {
        place_map(place) = 0;
        team.set_roster_player(place, 0);
    }
    count_roster_places();
    compact_roster();
    // Loaded again once the roster is closed up, because players may now stand at other places
    // than in side.records. The arrivals are added after that.
    load_roster();
    for (const int pindex : arriving) add_to_roster(pindex);
    // Cleared just before the sort, so the value read after it belongs to this side and not to the
    // draft or to the side settled earlier.
    roster_state.vacancy_caution = false;
    sort_roster();
    vacancy = roster_state.vacancy_caution;
    // Comes last, after the sort has given the players their final places. The record is then
    // returned by value, because settling the other side overwrites the current one.
    redo_locators();
    return team;
}

// The roster is loaded for the team just read, so load_team goes first. Resetting the map drops
// the moves that settle_side left in it.
void load_first(int tslot) {
    load_team(tslot);
    load_roster();
    reset_place_map();
}

}  // namespace

std::string trade_team_name(const TeamRecord& team) {
    return std::string(team.city()) + " " + std::string(team.nickname());
}

std::string trade_team_heading(const TeamRecord& team) {
    return std::to_string(team.year()) + " " + trade_team_name(team);
}

std::string trade_player_name(const PlayerRecord& record) {
    std::string name(record.last_name());
    // An initial of 0 means there is none, and the name then ends without a trailing blank.
    if (record.initial() != 0) name += std::string(" ") + static_cast<char>(record.initial());
    return name;
}

TradeTeam load_trade_team(int tslot) {
    // The shared record and roster are copied here and put back at the end on both paths, so a
    // caller can load a team without losing the one it has open.
    const TeamRecord current = current_team();
    const auto records = roster_state.roster_records;
    TradeTeam side;
    // An invalid tslot fails first and the file is not opened. Slots count from 1, so a file of 28
    // records holds tslot 28 but not 29.
    side.whole = valid_tslot(tslot) &&
                 open_disk_file("TEAMS", Access::read).record_count(team_record_size) >= tslot;
    if (side.whole) {
        // Starts from a blank record, so that nothing of the team that was current is carried into
        // this one.
        current_team() = TeamRecord{};
        current_team().set_tslot(tslot);
        load_team(tslot);
        // A record is saved at the tslot its own byte names: one naming another team's would
        // be written over that team.
        side.whole = current_team().tslot() == tslot;
        // Runs even when the slot byte disagreed, so team and records may be filled while whole is
        // false. Callers have to test whole before they use either.
        load_roster();
        side.team = current_team();
        side.records = roster_state.roster_records;
    }
    current_team() = current;
    roster_state.roster_records = records;
    return side;
}

std::vector<PlayerRecord> players_after(const TradeTeam& team, const std::vector<int>& leaving,
                                        const TradeTeam& other, const std::vector<int>& arriving) {
    std::vector<PlayerRecord> players;
    // Walks filled places alone, so the leaving list needs no filtering here; the arriving one
    // does, and goes through leaving_places. The result is not sorted, which is enough for
    // counting.
    for (int p = 1; p <= roster_places; ++p)
        if (team.team.roster_player(p) != 0 && !leaves(leaving, p))
            players.push_back(team.records[static_cast<size_t>(p - 1)]);
    for (const int place : leaving_places(other.team, arriving))
        players.push_back(other.records[static_cast<size_t>(place - 1)]);
    return players;
}

// Each case reads just the fields that make_trade or the trade screen sets for that refusal. The
// buffer bounds the text: a longer message is cut off.
std::string trade_refusal_text(const TradeResult& result) {
    char text[160];
    switch (result.refusal) {
        case TradeRefusal::none:
            std::snprintf(text, sizeof text, " Traded: %d to %s, %d to %s ", result.to_first,
                          result.team.c_str(), result.to_second, result.other.c_str());
            break;
        case TradeRefusal::nothing_marked:
            std::snprintf(text, sizeof text, " No player is marked: mark them with Space ");
            break;
        case TradeRefusal::same_team:
            std::snprintf(text, sizeof text, " %s cannot trade with itself ", result.team.c_str());
            break;
        case TradeRefusal::no_record:
            std::snprintf(text, sizeof text, " That team has no record in TEAMS: no trade ");
            break;
        case TradeRefusal::past_limit:
            // The 44 in the text is roster_places written out, so it must follow that constant.
            std::snprintf(text, sizeof text, " %s would have %d players: 44 is the most ",
                          result.team.c_str(), result.count);
            break;
        case TradeRefusal::twice:
            std::snprintf(text, sizeof text, " %s would be on %s twice ", result.player.c_str(),
                          result.team.c_str());
            break;
    }
    return text;
}

TradeResult make_trade(const TradeOffer& offer) {
    TradeResult result;
    const int first_tslot = offer.first.tslot;
    const TradeTeam first = load_trade_team(first_tslot);
    const TradeTeam second = load_trade_team(offer.second.tslot);
    // Returns a copy of result, so the team, count or player of a refusal must be set before the
    // call. A first team that isn't whole is not loaded, and the current record stays as it was.
    const auto refuse = [&](TradeRefusal why) {
        result.refusal = why;
        if (first.whole) load_first(first_tslot);
        return result;
    };
    // Comes before the other tests because they read the records, which mean nothing for a team
    // that isn't whole.
    if (!first.whole || !second.whole) return refuse(TradeRefusal::no_record);
    if (first_tslot == offer.second.tslot) {
        result.team = trade_team_name(first.team);
        return refuse(TradeRefusal::same_team);
    }
    const std::vector<int> out_first = leaving_places(first.team, offer.first.places);
    const std::vector<int> out_second = leaving_places(second.team, offer.second.places);
    // One empty side is allowed: players may go one way with nobody coming back.
    if (out_first.empty() && out_second.empty()) return refuse(TradeRefusal::nothing_marked);

    // A team of 43 that gives 1 and takes 3 ends at 45 and is refused. The sum holds because
    // leaving_places has dropped empty and repeated places.
    const auto size_after = [](const TradeTeam& team, const std::vector<int>& out,
                               const std::vector<int>& in) {
        return players_on(team.team) - static_cast<int>(out.size()) + static_cast<int>(in.size());
    };
    // The ties hold references, so no roster is copied. The first team is tested first and is the
    // one named if both would fail.
    for (const auto& [team, out, in] :
         {std::tie(first, out_first, out_second), std::tie(second, out_second, out_first)}) {
        const int count = size_after(team, out, in);
        if (count <= roster_places) continue;
        result.team = trade_team_name(team.team);
        result.count = count;
        return refuse(TradeRefusal::past_limit);
    }
    for (const auto& [team, out, other, in] : {std::tie(first, out_first, second, out_second),
                                               std::tie(second, out_second, first, out_first)}) {
        const PlayerRecord* twice = arrives_twice(team, out, other, in);
        if (!twice) continue;
        result.team = trade_team_name(team.team);
        result.player = trade_player_name(*twice);
        return refuse(TradeRefusal::twice);
    }

    // Places are turned into player numbers now, from the copies, because closing up and sorting
    // give the places to other players.
    std::vector<int> to_first, to_second;
    for (const int place : out_second) to_first.push_back(second.team.roster_player(place));
    for (const int place : out_first) to_second.push_back(first.team.roster_player(place));

    // The log's words: "traded ADAMS B (player 837) from Riverton Otters to Lakeside Herons; ..."
    std::string words;
    // The first list to add anything opens with "traded " and a later one with "; ", so a one-way
    // trade reads properly whichever side is empty.
    auto list = [&](const std::vector<int>& players, const TeamRecord& from, const TeamRecord& to) {
        if (players.empty()) return;
        std::string names;
        for (const int pindex : players) {
            PlayerRecord record;
            read_player(pindex, record);
            names += (names.empty() ? "" : ", ") + trade_player_name(record) + " (player " +
                     std::to_string(pindex) + ")";
        }
        words += (words.empty() ? "traded " : "; ") + names + " from " + trade_team_name(from) +
                 " to " + trade_team_name(to);
    };
    list(to_second, first.team, second.team);
    list(to_first, second.team, first.team);
    Journal journal("trade");
    journal.keeps("TEAMS").says(words);
    // Both saves must fall between begin and commit, as the journal is what makes them one change.
    journal.begin();
    // settle_side clears this flag for each team, so the earlier value is kept here and joined
    // again after the commit.
    const bool caution = roster_state.vacancy_caution;
    bool first_vacancy = false, second_vacancy = false;
    // Both sides are settled before either is saved, each from the copy read at the start, so
    // neither sees the other's changes.
    const TeamRecord first_after = settle_side(first, out_first, to_first, first_vacancy);
    const TeamRecord second_after = settle_side(second, out_second, to_second, second_vacancy);
    // save_team writes the current record, which by now holds the second team, so each result is
    // put back before its save.
    current_team() = first_after;
    save_team();
    current_team() = second_after;
    save_team();
    journal.commit();

    // The draft cautions about the team it has open when it is left.
    roster_state.vacancy_caution = caution || first_vacancy;
    // Covers both teams, while the flag above leaves the second team out.
    result.vacancies = first_vacancy || second_vacancy;
    result.to_first = static_cast<int>(to_first.size());
    result.to_second = static_cast<int>(to_second.size());
    result.team = trade_team_name(first.team);
    result.other = trade_team_name(second.team);
    // Needed after success too: the shared roster and place map still belong to the second team.
    load_first(first_tslot);
    return result;
}

}  // namespace td
