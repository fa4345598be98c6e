// Text for the league's web pages: names from the disk's PC character set made UTF-8,
// and everything that goes into a page escaped, so that no name can add markup.
#pragma once

#include <string>
#include <string_view>

namespace td {

// The UTF-8 text with &, <, >, " and ' written as character references.
std::string html_escape(std::string_view utf8);
// Bytes of a name or screen text as the PC shows them (code page 437, control codes as
// their glyphs), in UTF-8 and escaped. The text ends at a NUL, as on the player card.
std::string html_text(std::string_view cp437);

}  // namespace td
