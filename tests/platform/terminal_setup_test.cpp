/*
 * Checks the decisions made from the environment and the terminal description before drawing
 * starts: whether text is UTF-8, which richer terminal entries to try, how many colours to use and
 * what to strip from capability strings. Each function is tested alone, with plain values in place
 * of a real terminal.
 */
#include "platform/terminal_setup.h"

#include <gtest/gtest.h>

namespace td {
namespace {

// LC_ALL goes before LC_CTYPE and LANG, and an empty value counts as unset. A set "C" therefore
// decides against UTF-8 even when LANG names it.
TEST(TerminalSetup, Utf8IsWantedByTheFirstLocaleVariableThatIsSet) {
    const struct {
        const char *lc_all, *lc_ctype, *lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", true},
        {nullptr, nullptr, "de_DE.utf8", true},
        {"", "", "C.UTF-8", true},
        {"C", nullptr, "en_GB.UTF-8", false},
        {nullptr, "fr_FR.ISO-8859-1", "en_GB.UTF-8", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, nullptr, false},
    };
    // A null pointer must not be streamed as text, so unset variables print as a dash.
    for (const auto& c : cases)
        EXPECT_EQ(locale_wants_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(TerminalSetup, XtermKinGetsAnEntryWithSixteenColours) {
    using V = std::vector<std::string>;
    EXPECT_EQ(sixteen_colour_entries("xterm"), (V{"xterm-256color", "xterm-16color"}));
    EXPECT_EQ(sixteen_colour_entries("screen"),
              (V{"screen-256color", "screen-16color", "xterm-256color"}));
    // Candidates built on the terminal's own name come before the general xterm ones.
    EXPECT_EQ(
        sixteen_colour_entries("xterm-color"),
        (V{"xterm-color-256color", "xterm-color-16color", "xterm-256color", "xterm-16color"}));
    EXPECT_EQ(sixteen_colour_entries("screen.xterm-new").front(), "screen.xterm-new-256color");
    for (const char* kin : {"tmux", "rxvt-unicode", "putty", "gnome", "konsole", "vte", "st"})
        EXPECT_TRUE(xterm_kin(kin)) << kin;
    // The names sterm and xtermx merely begin like kin, which is not enough to match.
    for (const char* other : {"linux", "vt100", "ansi", "dumb", "cons25", "sterm", "xtermx"}) {
        EXPECT_FALSE(xterm_kin(other)) << other;
        EXPECT_TRUE(sixteen_colour_entries(other).empty()) << other;
    }
    EXPECT_EQ(colour_support(256), ColourSupport::sixteen);
    EXPECT_EQ(colour_support(16), ColourSupport::sixteen);
    EXPECT_EQ(colour_support(8), ColourSupport::eight);
    EXPECT_EQ(colour_support(2), ColourSupport::none);
    // Terminfo gives -1 for a number the terminal does not have.
    EXPECT_EQ(colour_support(-1), ColourSupport::none);
}

TEST(TerminalSetup, PaddingIsTakenOutOfCapabilities) {
    EXPECT_EQ(strip_padding("\x1b[H\x1b[2J$<50>"), "\x1b[H\x1b[2J");
    EXPECT_EQ(strip_padding("\x1b[m$<2*/>\x1b[?25h"), "\x1b[m\x1b[?25h");
    // A lone dollar sign or an unclosed "$<" is not padding and stays.
    EXPECT_EQ(strip_padding("a$b$<"), "a$b$<");
}

}  // namespace
}  // namespace td
