// Main-menu item 4: a copy of a whole league, with a new team for every team in it.
#pragma once

namespace td {

void duplicate_league();

}  // namespace td
