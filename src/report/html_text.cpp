/*
 * Makes text fit for a page one byte at a time: both entry points send the five markup characters
 * through the same switch, and the code page 437 one also translates the bytes outside printable
 * ASCII.
 */
#include "report/html_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace td {

namespace {
void append_escaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
            break;
    }
}
}  // namespace

std::string html_escape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // A byte of a multi-byte UTF-8 sequence is 0x80 or above, matches no case and is copied as it
    // is, so the sequence stays whole.
    for (const char c : utf8) append_escaped(out, c);
    return out;
}

std::string html_text(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) {
        const auto b = static_cast<uint8_t>(c);
        if (b == 0) break;
        // Control codes are glyphs on the PC's screen, and have no place in a page.
        if (b >= 0x20 && b < 0x7F)
            append_escaped(out, c);
        else
            out += cp437_to_utf8(b);
    }
    return out;
}

}  // namespace td
