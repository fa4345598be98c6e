// The season in the terminal, behind the main menu's S: a league chosen from the league
// list, its current season's weeks (played, to play), a week's games with their two scores
// typed, and the division standings as they stand.
//
//     season_screen();   // from the main menu; back to it on Esc from the league list
//
// A week's scores go in as results does it: every game checked against the schedule and
// the league (check_results), then, when all are sound and the user says Y, entered
// (enter_results) and LEAGUE and SEASON.NNN written in one journalled change. Esc while
// typing, N at the question, or a refused check writes nothing. A disk on which the two
// files cannot be written is refused before anything is typed; a season file that is not
// sound is refused with its line before anything is shown.
#pragma once

namespace td {

// The screen mode of the season screen, whose banner reads " Season ".
constexpr int season_screen_mode = 7;

void season_screen();

}  // namespace td
