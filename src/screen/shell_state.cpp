/*
 * Holds the shell's shared state and resets it to its defaults.
 */
#include "screen/shell_state.h"

namespace td {

ShellState shell_state;

void reset_shell_state() {
    shell_state = ShellState{};
}

}  // namespace td
