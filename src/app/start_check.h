// What keeps teamdisk from starting on the current directory, said on the plain terminal
// before the full screen starts.
#pragma once

#include <string>

namespace td {

// Empty when the current directory holds a team disk with a usable number; otherwise the
// line to print on standard error (no line break), naming the directory and, when there
// is no team disk at all, the commands that make one.
std::string start_problem();

}  // namespace td
