// The unit editor: a team's roster on the right, one unit's 11 slots on the left, the
// slots filled by roster place number.
#pragma once

namespace td {

struct UnitEditorState {
    int current_unit = 1;  // 1..13
    int current_slot = 1;  // 1..11
};
extern UnitEditorState unit_editor_state;
void reset_unit_editor_state();

// Main-menu item 3.
void unit_editor();

}  // namespace td
