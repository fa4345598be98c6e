/*
 * Works out terminal choices purely from the strings and numbers passed in; nothing here reads the
 * environment or touches a terminal. A terminal name is cut to its family, the family is looked up
 * in a table, and only a name found there gets a list of richer entries to try.
 */
#include "platform/terminal_setup.h"

#include <algorithm>
#include <cctype>

namespace td {

bool locale_wants_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    // The first non-empty value decides alone: LC_ALL "C" with LANG "en_US.UTF-8" gives false.
    for (const char* v : {lc_all, lc_ctype, lang}) {
        if (v && *v) {
            name = v;
            break;
        }
    }
    if (!name) return false;
    std::string lower;
    for (const char* p = name; *p; ++p)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

namespace {
std::string_view family_of(std::string_view term) {
    // With neither mark in the name both finds give npos, the largest value, and substr keeps it
    // whole.
    return term.substr(0, std::min(term.find('-'), term.find('.')));
}
}  // namespace

bool xterm_kin(std::string_view term) {
    static constexpr std::string_view families[] = {
        "xterm", "screen", "tmux",  "rxvt",      "putty", "gnome", "konsole", "vte",
        "Eterm", "eterm",  "kitty", "alacritty", "foot",  "st",    "mlterm",  "terminator",
    };
    const std::string_view family = family_of(term);
    return std::find(std::begin(families), std::end(families), family) != std::end(families);
}

std::vector<std::string> sixteen_colour_entries(std::string_view term) {
    std::vector<std::string> names;
    if (!xterm_kin(term)) return names;
    auto add = [&](std::string name) {
        // Skips the entry already in use and repeats: "screen" yields screen-256color,
        // screen-16color and xterm-256color, as its whole name and its family are the same.
        if (name != term && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    };
    const std::string whole(term);
    const std::string family(family_of(term));
    add(whole + "-256color");
    add(whole + "-16color");
    add(family + "-256color");
    add(family + "-16color");
    add("xterm-256color");  // what every emulator of this kind understands
    return names;
}

ColourSupport colour_support(int colours) {
    if (colours >= 16) return ColourSupport::sixteen;
    if (colours >= 8) return ColourSupport::eight;
    return ColourSupport::none;
}

std::string strip_padding(std::string_view cap) {
    std::string out;
    for (size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
            const size_t close = cap.find('>', i + 2);
            if (close != std::string_view::npos) {
                // Lands on the '>' so that the loop's ++i steps past it; a "$<" that is never
                // closed is copied as ordinary text.
                i = close;
                continue;
            }
        }
        out.push_back(cap[i]);
    }
    return out;
}

}  // namespace td
