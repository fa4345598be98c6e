// A trade: players of two teams change rosters at once, both teams settled as a batch of the
// draft is, in one change of the disk.
//
//     TradeOffer offer{{boise, {2, 5}}, {houston, {1}}};  // roster places leaving each team
//     const TradeResult result = make_trade(offer);
//     if (result.refusal != TradeRefusal::none) message_box(trade_refusal_text(result));
//
// make_trade reads both teams from TEAMS and checks the trade before anything is written: a
// refused trade writes nothing. A trade goes through when it moves at least one player, its
// two teams differ and TEAMS holds both records whole, neither roster ends past 44 places, and
// no player would be on his new team twice. Then each team loses the players marked on it,
// closes up, takes in the other side's, is sorted by name with its unit slots following their
// players (a slot whose player left becomes vacant), and has its locator summaries recomputed.
// Both records are written under one journal: a kill, a failed write or a full disk leaves
// both teams as they were or both as they are after the trade. Either way, the current team
// record is left as TEAMS holds the first team, with its roster loaded and its place map
// reset.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "disk/player_record.h"
#include "disk/team_slots.h"

namespace td {

struct TradeSide {
    int tslot = 0;
    std::vector<int> places;  // the roster places of the players who leave this team
};
struct TradeOffer {
    TradeSide first, second;
};

enum class TradeRefusal { none, nothing_marked, same_team, no_record, past_limit, twice };
struct TradeResult {
    TradeRefusal refusal = TradeRefusal::none;
    std::string team;    // the team the refusal names, or the first team (city and nickname)
    std::string other;   // the second team, once the trade is made
    std::string player;  // "ADAMS B": the player who would be on his new team twice
    int count = 0;       // the roster count past the limit
    int to_first = 0, to_second = 0;  // the players each team took in
    bool vacancies = false;           // a unit slot of either team lost its player
};
// The message for a refusal, or for the trade made.
std::string trade_refusal_text(const TradeResult& result);

// A team as the trade screen shows it: its record as TEAMS holds it and its players.
struct TradeTeam {
    TeamRecord team;
    std::array<PlayerRecord, roster_places> records{};  // place p at index p - 1
    bool whole = false;                                 // TEAMS holds the record whole
};
// Reads the team and its roster; the current team record and roster are left as they were.
TradeTeam load_trade_team(int tslot);
// "1991 Boise Bats" and "Boise Bats".
std::string trade_team_heading(const TeamRecord& team);
std::string trade_team_name(const TeamRecord& team);
// "ADAMS B": the last name by its length, a blank and the initial.
std::string trade_player_name(const PlayerRecord& record);
// The players a team has once the trade is made: its own less those leaving, and the
// other side's leaving players.
std::vector<PlayerRecord> players_after(const TradeTeam& team, const std::vector<int>& leaving,
                                        const TradeTeam& other, const std::vector<int>& arriving);

TradeResult make_trade(const TradeOffer& offer);

}  // namespace td
