// The trade screen: the current team's roster on the left and another team's, chosen with
// the team picker, on the right. Space marks players on either side, the bottom shows what
// each roster would be after the trade, and Y makes it.
#pragma once

namespace td {

// What W on the draft screen opens, with the current team settled and saved: the picker for
// the other team (starting at the current team's league, conference and division), then the
// screen until the trade is made or Esc. The current team is left as TEAMS holds it.
void trade_screen();

// The screen for the current team and the team of the tslot; returns when the trade is made
// (true) or on Esc (false).
bool trade_with(int other_tslot);

}  // namespace td
