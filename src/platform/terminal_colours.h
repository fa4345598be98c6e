// PC text attributes as terminal colours and styles, and the terminal's colour pairs.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

namespace td {

enum class ColourSupport { none, eight, sixteen };

// How one attribute byte is shown. Colours are terminal colour numbers (ANSI order:
// black, red, green, yellow, blue, magenta, cyan, white, then the bright ones); -1 when
// the terminal shows no colours.
struct TerminalStyle {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool operator==(const TerminalStyle&) const = default;
};

// The terminal colour number of a PC colour 0-15 (PC order: black, blue, green, cyan,
// red, magenta, brown, light grey, then the bright ones).
int ansi_colour(int pc_colour);

// Attribute bits 0-3 foreground, 4-6 background, 7 blink. With 8 colours a bright
// foreground shows as bold; with none, bright is bold, foreground 1 underlined and
// background 7 reversed, as on a monochrome display, and background 6 (the highlight's
// brown) reversed too.
TerminalStyle terminal_style(uint8_t attr, ColourSupport support);

// The terminal's colour pairs for (foreground, background) combinations, given out as
// the screen needs them: a terminal may have fewer pairs than 16 x 8 combinations.
// Pair 0 is the terminal's own default colours and is never given out.
class ColourPairs {
public:
    static constexpr int combinations = 256;  // foreground 0-15 x background 0-15
    static int combination(int fg, int bg) { return (fg & 15) * 16 + (bg & 15); }

    // Pairs 1 .. pairs-1 may be used.
    explicit ColourPairs(int pairs);

    struct Definition {
        int pair;
        int fg;
        int bg;
        bool operator==(const Definition&) const = default;
    };
    // Gives every combination the screen needs a pair, keeping the pairs of those it
    // still shows, and reuses the pairs of those it no longer shows. Returns the pairs
    // that must be (re)defined on the terminal.
    std::vector<Definition> prepare(const std::bitset<combinations>& needed);
    // The pair of a combination after prepare; 0 (the default colours) when the
    // terminal has too few pairs for everything the screen shows at once.
    int pair_of(int fg, int bg) const { return pair_of_[combination(fg, bg)]; }

private:
    int usable_;
    std::vector<int> pair_of_;  // by combination
    std::vector<int> defined_;  // combination a pair is defined as on the terminal, -1 none
    std::vector<bool> in_use_;  // by pair
};

}  // namespace td
