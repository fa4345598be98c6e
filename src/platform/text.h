// Text without what pads it: the screens' labels are padded to their columns with blanks,
// and the cells of a typed file with blanks, tabs and line ends.
#pragma once

#include <string>
#include <string_view>

namespace td {

// The text without the characters of `padding` at either end.
inline std::string trimmed(std::string_view text, std::string_view padding = " ") {
    const size_t first = text.find_first_not_of(padding);
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(padding);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace td
