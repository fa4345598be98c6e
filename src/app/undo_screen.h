// The main menu's U: the disk's last change taken back, once the user has seen what it was.
#pragma once

namespace td {

// Shows what undo would take back and asks Y/N; Y undoes it and says so. A change that
// cannot be undone is told in a message box, with nothing written.
void undo_from_menu();

}  // namespace td
