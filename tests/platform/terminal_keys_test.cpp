#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace td {
namespace {

const Keystroke Esc{27, 0x01}, Enter{13, 0x1C}, Backspace{8, 0x0E}, Tab{9, 0x0F};
const Keystroke Up = extended_key(scan::up), Down = extended_key(scan::down);
const Keystroke Left = extended_key(scan::left), Right = extended_key(scan::right);
const Keystroke Home = extended_key(scan::home), End = extended_key(scan::end);
const Keystroke PgUp = extended_key(scan::page_up), PgDn = extended_key(scan::page_down);
const Keystroke Ins = extended_key(scan::insert), Del = extended_key(scan::del);
Keystroke F(int n) {
    return extended_key(static_cast<uint8_t>(scan::f1 + n - 1));
}
Keystroke key(char c) {
    return char_key(static_cast<uint8_t>(c));
}

// Each part arrives at once; between parts (and after the last) the escape delay passes.
std::vector<Keystroke> decode(std::vector<std::string> parts, KeyDecoder decoder = KeyDecoder()) {
    std::vector<Keystroke> keys;
    for (const std::string& part : parts) {
        decoder.feed(part);
        if (decoder.waiting()) decoder.timeout();
        while (decoder.has_key()) keys.push_back(decoder.take());
    }
    return keys;
}

std::string show(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
        for (unsigned char c : p)
            s += (c < 0x20 || c >= 0x7F) ? "\\x" + std::to_string(c) : std::string(1, c);
        s += " | ";
    }
    return s;
}

TEST(TerminalKeys, KeysInTheFormsCommonTerminalsSend) {
    using V = std::vector<Keystroke>;
    const struct {
        std::vector<std::string> parts;
        V keys;
    } cases[] = {
        {{"a"}, {key('a')}},
        {{"Q7"}, {key('Q'), key('7')}},
        {{"\r"}, {Enter}},
        {{"\n"}, {Enter}},
        {{"\x7f"}, {Backspace}},
        {{"\b"}, {Backspace}},
        {{"\t"}, {Tab}},
        {{"\x1b"}, {Esc}},  // alone, it is Esc once the delay has passed
        {{"\x1b", "\x1b"}, {Esc, Esc}},
        {{"\x1b\x1b"}, {Esc, Esc}},
        {{"\x1b", "a"}, {Esc, key('a')}},
        // arrows: CSI and SS3, with modifiers left out
        {{"\x1b[A\x1b[B\x1b[C\x1b[D"}, {Up, Down, Right, Left}},
        {{"\x1bOA\x1bOB\x1bOC\x1bOD"}, {Up, Down, Right, Left}},
        {{"\x1b[1;5A\x1b[1;2D"}, {Up, Left}},
        // Home and End in all their forms
        {{"\x1b[H\x1b[F\x1bOH\x1bOF"}, {Home, End, Home, End}},
        {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, {Home, End, Home, End}},
        {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~"}, {Ins, Del, PgUp, PgDn, Del}},
        // function keys: xterm, rxvt and the Linux console
        {{"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~"}, {F(1), F(2), F(3), F(4), F(5)}},
        {{"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, {F(6), F(7), F(8), F(9), F(10)}},
        {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {F(1), F(2), F(3), F(4)}},
        {{"\x1b[[A\x1b[[B\x1b[[E"}, {F(1), F(2), F(5)}},
        {{"\x1b[1;2P"}, {F(1)}},
        // Alt+key: Esc and the key at once
        {{"\x1bx"}, {extended_key(0x2D)}},
        {{"\x1bX"}, {extended_key(0x2D)}},
        {{"\x1b"
          "1"},
         {extended_key(0x78)}},
        {{"\x1b["}, {extended_key(0x1A)}},  // Alt+[, nothing followed
        // what is no key is swallowed whole, not taken for Esc and characters
        {{"\x1b[99~x"}, {key('x')}},
        {{"\x1b[?1;2c"}, {}},
        {{"\x1b[25;80R"}, {}},
        {{"\x1b[1;", "a"}, {key('a')}},
        {{"\x1b[1\r"}, {Enter}},
        // characters typed beyond ASCII come in the PC character set
        {{"\xc3\xa9\xc3\x9f\xc2\xbd"},
         {Keystroke{0x82, 0}, Keystroke{0xE1, 0}, Keystroke{0xAB, 0}}},
        {{"\xe2\x82\xac", "z"}, {key('z')}},  // the euro sign has no PC glyph
        {{"\xc3", "\xa9"}, {Keystroke{0x82, 0}}},
        {{"\xc3"
          "a"},
         {key('a')}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.parts), c.keys) << show(c.parts);
}

TEST(TerminalKeys, WaitsOnlyWhileASequenceIsBegun) {
    KeyDecoder d;
    d.feed(0x1B);
    EXPECT_TRUE(d.waiting());
    EXPECT_FALSE(d.has_key());
    d.feed("[2");
    EXPECT_TRUE(d.waiting());
    d.feed('~');
    EXPECT_FALSE(d.waiting());
    ASSERT_TRUE(d.has_key());
    EXPECT_EQ(d.take(), Ins);
}

TEST(TerminalKeys, SequencesNamedByTheTerminalDescriptionComeFirst) {
    KeyDecoder d;
    d.add_sequence("\x1bOw", End);  // else the keypad's 7
    d.add_sequence("\x1b[Z", F(10));
    d.add_sequence("x", F(9));  // single bytes are no sequences
    EXPECT_EQ(decode({"\x1bOw\x1b[Zx"}, d), (std::vector<Keystroke>{End, F(10), key('x')}));
    EXPECT_EQ(decode({"\x1bOw"}), (std::vector<Keystroke>{key('7')}));
}

TEST(TerminalKeys, Latin1WhenTheLocaleIsNotUtf8) {
    EXPECT_EQ(decode({"\xe9"}, KeyDecoder(false)), (std::vector<Keystroke>{Keystroke{0x82, 0}}));
}

TEST(TerminalKeys, TerminfoNames) {
    EXPECT_EQ(terminfo_key("kcuu1"), Up);
    EXPECT_EQ(terminfo_key("knp"), PgDn);
    EXPECT_EQ(terminfo_key("kf10"), F(10));
    EXPECT_EQ(terminfo_key("kf12"), extended_key(0x86));
    EXPECT_EQ(terminfo_key("kent"), Enter);
    EXPECT_EQ(terminfo_key("kmous"), (Keystroke{0, 0}));
    for (const char* name : terminfo_key_names())
        EXPECT_FALSE(terminfo_key(name) == (Keystroke{0, 0})) << name;
}

}  // namespace
}  // namespace td
