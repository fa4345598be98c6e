// The team picker: from the six leagues through a conference overview to the standings
// of the conference's four divisions, where the user highlights and confirms a team.
#pragma once

namespace td {

// The .PCT column of a team: a lead character and three digits, shown as "%c.%3s".
struct WinPct {
    char lead = ' ';
    char text[4] = "000";
};
WinPct win_pct(int won, int lost, int tied);

// The tslot of the chosen team (1..150), 0 when the highlighted place holds no team, -1
// when the user left the league list with Esc. The selection indexes are left at the
// choice.
int pick_team();

// The league list in its selection form. 0 when an existing league was confirmed (it is
// current_league), -1 on Esc.
int pick_league();
// The names of the league's conferences with their divisions and the teams' cities.
void conference_overview(int league);
// 0 on Enter (the choice is current_conference), -1 on Esc.
int choose_conference();
// The conference step of a league: the overview, with the highlight on a conference the
// league has whenever it has one, then choose_conference. 0 on Enter, -1 on Esc.
int pick_conference(int league);
// Banner, headings and the standings block of one division (indexes 0-based).
void standings_view(int league, int conference, int division);

}  // namespace td
