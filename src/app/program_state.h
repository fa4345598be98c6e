// Puts every subsystem's program-wide state back to how it is at start-up.
#pragma once

namespace td {
void reset_program_state();
}
