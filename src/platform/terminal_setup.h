// Choices made about the terminal before it is taken over: the character set, which
// terminal description to use, and the text that hands the terminal back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_colours.h"

namespace td {

// True when the locale the environment asks for (LC_ALL, else LC_CTYPE, else LANG,
// the first that is set and not empty) is a UTF-8 one, so that a machine that lacks
// that locale can still use the UTF-8 locale it has.
bool locale_wants_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Terminals of the xterm family (and the emulators that pass for one) show 16
// colours, whatever their terminfo entry says.
bool xterm_kin(std::string_view term);
// Terminfo entries that describe the same terminal with at least 16 colours, to use in
// place of the entry of a terminal of the xterm family that names only 8. Best first.
std::vector<std::string> sixteen_colour_entries(std::string_view term);
// What a terminal entry offers by its colour count (negative when it names none).
ColourSupport colour_support(int colours);

// A terminfo string without its padding ("$<5>", "$<2*/>"): the padding is for the
// library's output routine, and the text is written as it is.
std::string strip_padding(std::string_view capability);

}  // namespace td
