// The program-wide state of the shell: the colour of ordinary text and the active function.
#pragma once

namespace td {

struct ShellState {
    int normal_colour = 14;  // 6 (brown) with the command-line letter m or M
    int screen_mode = 0;     // 0 main menu, 1-6 the six functions, 7 the season
};

extern ShellState shell_state;
void reset_shell_state();

}  // namespace td
