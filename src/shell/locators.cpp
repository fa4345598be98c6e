/*
 * Keeps the shared locator state and opens locator files through open_disk_file.
 */
#include "shell/locators.h"

namespace td {
LocatorState locator_state;
void reset_locator_state() { locator_state = LocatorState{}; }
DiskFile open_locator_file(const char* base) { return open_disk_file(base); }
}  // namespace td
