// Terminal input bytes as PC keystrokes. Terminals send keys as bytes and escape
// sequences; the program reads keystrokes of a PC keyboard (character code and scan code).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"

namespace td {

// How long a lone Esc may wait for the rest of a sequence before it counts as the Esc key.
constexpr int escape_delay_ms = 25;

// The PC keystroke of a named terminal key (terminfo names: "kcuu1", "khome", "kf1",
// ...); {0, 0} for a name this program has no key for.
Keystroke terminfo_key(const char* name);
// The terminfo names the decoder asks the terminal's description about.
const std::vector<const char*>& terminfo_key_names();

class KeyDecoder {
public:
    // Bytes >= 80h are UTF-8 (else Latin-1); characters are turned into the PC
    // character set, and those it has no glyph for are dropped.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // An escape sequence that the terminal's description gives for a key; it is
    // matched before the common forms.
    void add_sequence(const std::string& bytes, Keystroke key);

    // Takes the next byte from the terminal.
    void feed(uint8_t byte);
    void feed(const std::string& bytes) {
        for (char c : bytes) feed(static_cast<uint8_t>(c));
    }
    // Nothing more arrived within the escape delay: what is pending is taken as it
    // stands (a lone Esc is the Esc key, Esc and one character Alt with that key).
    void timeout();
    // True while a sequence is incomplete: wait no longer than the escape delay.
    bool waiting() const { return !pending_.empty(); }

    bool has_key() const { return !keys_.empty(); }
    Keystroke take();
    void clear();

private:
    void emit(Keystroke k) { keys_.push_back(k); }
    void plain(uint8_t byte);
    void character(char32_t c);
    void alt(uint8_t byte);
    void escape_sequence();
    bool utf8_step(uint8_t byte);

    bool utf8_;
    std::vector<std::pair<std::string, Keystroke>> sequences_;
    std::string pending_;  // an escape sequence begun
    char32_t utf8_code_ = 0;
    int utf8_left_ = 0;
    std::deque<Keystroke> keys_;
};

}  // namespace td
