// Common first and last names from which the demo pool's players are named.
#pragma once

#include <span>

namespace td {

// At most 10 characters each (the first-name field).
std::span<const char* const> demo_first_names();
// At most 14 characters each (the last-name field); a few fill it.
std::span<const char* const> demo_last_names();

}  // namespace td
