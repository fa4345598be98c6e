#include "platform/terminal_colours.h"

#include <algorithm>
#include <array>

namespace td {

int ansi_colour(int pc_colour) {
    static constexpr std::array<int, 8> ansi = {0, 4, 2, 6, 1, 5, 3, 7};
    // PC 12 has low bits 4, which map to 1; adding the bright bit 8 gives 9.
    return ansi[pc_colour & 7] + (pc_colour & 8);
}

TerminalStyle terminal_style(uint8_t attr, ColourSupport support) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    TerminalStyle s;
    s.blink = (attr & 0x80) != 0;
    switch (support) {
        case ColourSupport::sixteen:
            s.fg = ansi_colour(fg);
            s.bg = ansi_colour(bg);
            break;
        case ColourSupport::eight:
            s.fg = ansi_colour(fg & 7);
            s.bg = ansi_colour(bg);
            s.bold = (fg & 8) != 0;
            break;
        case ColourSupport::none:
            s.bold = (fg & 8) != 0;
            s.underline = (fg & 7) == 1;
            // Brown is the background of every highlight, and light grey that of the
            // standings' highlight and the title: both are reversed, so that the chosen
            // line of a list stands out where nothing else can show it.
            s.reverse = bg == 7 || bg == 6;
            break;
    }
    return s;
}

// Slot 0 is spare so that pair numbers index directly. With fewer than two pairs none is usable,
// and each combination stays at pair 0.
ColourPairs::ColourPairs(int pairs)
    : usable_(std::clamp(pairs - 1, 0, combinations)),
      pair_of_(combinations, 0),
      defined_(usable_ + 1, -1),
      in_use_(usable_ + 1, false) {}

std::vector<ColourPairs::Definition> ColourPairs::prepare(const std::bitset<combinations>& needed) {
    // Releasing comes first so these pairs can be reused below; defined_ keeps their old colours,
    // which lets a returning combination skip redefinition.
    for (int c = 0; c < combinations; ++c) {
        if (pair_of_[c] != 0 && !needed[c]) {
            in_use_[pair_of_[c]] = false;
            pair_of_[c] = 0;
        }
    }
    // A free pair that is still defined as a needed combination serves it as it is.
    for (int p = 1; p <= usable_; ++p) {
        const int c = defined_[p];
        if (!in_use_[p] && c >= 0 && needed[c] && pair_of_[c] == 0) {
            in_use_[p] = true;
            pair_of_[c] = p;
        }
    }
    std::vector<Definition> changes;
    // Nothing is released in this loop, so the search never has to step back.
    int next_free = 1;
    for (int c = 0; c < combinations; ++c) {
        if (!needed[c] || pair_of_[c] != 0) continue;
        while (next_free <= usable_ && in_use_[next_free]) ++next_free;
        if (next_free > usable_) break;  // too few pairs: the rest show in the default colours
        in_use_[next_free] = true;
        defined_[next_free] = c;
        pair_of_[c] = next_free;
        // Combination 148 splits into foreground 9 and background 4.
        changes.push_back({next_free, c / 16, c % 16});
    }
    return changes;
}

}  // namespace td
