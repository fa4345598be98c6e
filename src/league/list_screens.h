// The list screens of the league editor, drawn in their editor form (display 0) or in
// the selection form without the editing prompt (display 1) that the team picker and
// the duplication lists use.
#pragma once

namespace td {

// Each draws its level for the current league_state selection: mode banner, headings,
// frame, places and (editor form) prompt. None clears the screen first, so that a
// caller can put a title above the list.
void draw_league_list(int display);
void draw_conference_list(int display);
void draw_division_list(int display);
void draw_team_list(int display);

}  // namespace td
