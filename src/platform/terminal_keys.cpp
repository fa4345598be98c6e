#include "platform/terminal_keys.h"

#include <cstring>

#include "platform/cp437.h"

namespace td {

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t f11 = 0x85;  // the PC's F11 and F12 lie apart from F1-F10
constexpr uint8_t f12 = 0x86;
constexpr Keystroke none{0, 0};
constexpr Keystroke back_tab{0, 0x0F};
constexpr size_t longest_sequence = 32;  // longer is garbage, not a key

Keystroke f_key(int n) {
    if (n == 11) return extended_key(f11);
    if (n == 12) return extended_key(f12);
    return extended_key(static_cast<uint8_t>(scan::f1 + n - 1));
}

struct NamedKey {
    const char* name;
    Keystroke key;
};
const NamedKey named_keys[] = {
    {"kcuu1", extended_key(scan::up)},
    {"kcud1", extended_key(scan::down)},
    {"kcub1", extended_key(scan::left)},
    {"kcuf1", extended_key(scan::right)},
    {"khome", extended_key(scan::home)},
    {"kend", extended_key(scan::end)},
    {"kpp", extended_key(scan::page_up)},
    {"knp", extended_key(scan::page_down)},
    {"kich1", extended_key(scan::insert)},
    {"kdch1", extended_key(scan::del)},
    {"kf1", f_key(1)},
    {"kf2", f_key(2)},
    {"kf3", f_key(3)},
    {"kf4", f_key(4)},
    {"kf5", f_key(5)},
    {"kf6", f_key(6)},
    {"kf7", f_key(7)},
    {"kf8", f_key(8)},
    {"kf9", f_key(9)},
    {"kf10", f_key(10)},
    {"kf11", f_key(11)},
    {"kf12", f_key(12)},
    {"kent", Keystroke{13, 0x1C}},
    {"kcbt", back_tab},
};

// The cursor keys, whose final letter is the same in CSI and SS3 form.
Keystroke cursor_key(uint8_t final) {
    switch (final) {
        case 'A':
            return extended_key(scan::up);
        case 'B':
            return extended_key(scan::down);
        case 'C':
            return extended_key(scan::right);
        case 'D':
            return extended_key(scan::left);
        case 'H':
            return extended_key(scan::home);
        case 'F':
            return extended_key(scan::end);
        default:
            return none;
    }
}

// CSI keys: ESC [ params final. The first parameter picks the key of "~"; modifiers
// (the second parameter) are left out, so Shift+Up is Up.
Keystroke csi_key(const std::string& params, uint8_t final) {
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return none;  // private
    int first = 0;
    bool given = false;
    for (char c : params) {
        if (c == ';') break;
        if (c < '0' || c > '9') return none;
        first = first * 10 + (c - '0');
        given = true;
        if (first > 1000) return none;
    }
    if (!given) first = 1;
    if (const Keystroke k = cursor_key(final); k != none) return k;
    switch (final) {
        case 'Z':
            return back_tab;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            // With a first parameter other than 1 this is a report, not a key.
            return first == 1 ? f_key(final - 'P' + 1) : none;
        case '~':
            switch (first) {
                case 1:
                case 7:
                    return extended_key(scan::home);
                case 2:
                    return extended_key(scan::insert);
                case 3:
                    return extended_key(scan::del);
                case 4:
                case 8:
                    return extended_key(scan::end);
                case 5:
                    return extended_key(scan::page_up);
                case 6:
                    return extended_key(scan::page_down);
                case 11:
                case 12:
                case 13:
                case 14:
                case 15:
                    return f_key(first - 10);
                case 17:
                case 18:
                case 19:
                case 20:
                case 21:
                    return f_key(first - 11);
                case 23:
                case 24:
                    return f_key(first - 12);
                default:
                    return none;
            }
        default:
            return none;
    }
}

// SS3 keys: ESC O final, sent by terminals in their application modes.
Keystroke ss3_key(uint8_t final) {
    if (const Keystroke k = cursor_key(final); k != none) return k;
    switch (final) {
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return f_key(final - 'P' + 1);
        case 'M':
            return char_key(13);
        default:
            break;
    }
    // The numeric keypad: ESC O j .. ESC O y are * + , - . / 0-9.
    static constexpr char keypad[] = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y') return char_key(static_cast<uint8_t>(keypad[final - 'j']));
    if (final == 'X') return char_key('=');
    return none;
}

bool csi_param(uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
bool csi_intermediate(uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}
bool csi_final(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

}  // namespace

Keystroke terminfo_key(const char* name) {
    for (const NamedKey& k : named_keys)
        if (std::strcmp(k.name, name) == 0) return k.key;
    return none;
}

const std::vector<const char*>& terminfo_key_names() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> v;
        for (const NamedKey& k : named_keys) v.push_back(k.name);
        return v;
    }();
    return names;
}

void KeyDecoder::add_sequence(const std::string& bytes, Keystroke key) {
    // Only escape sequences: single bytes are decoded the same way everywhere.
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != esc || key == none) return;
    sequences_.emplace_back(bytes, key);
}

Keystroke KeyDecoder::take() {
    Keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

void KeyDecoder::clear() {
    keys_.clear();
    pending_.clear();
    utf8_left_ = 0;
}

void KeyDecoder::feed(uint8_t byte) {
    if (!pending_.empty()) {
        pending_.push_back(static_cast<char>(byte));
        escape_sequence();
        return;
    }
    if (utf8_step(byte)) return;
    if (byte == esc) {
        pending_.push_back(static_cast<char>(byte));
        return;
    }
    if (byte >= 0x80) {
        character(byte);  // Latin-1
        return;
    }
    plain(byte);
}

void KeyDecoder::timeout() {
    if (pending_.size() == 1) {
        emit(char_key(esc));
    } else if (pending_.size() == 2) {
        alt(static_cast<uint8_t>(pending_[1]));  // Alt+[ or Alt+O
    }
    // A longer sequence cut short is garbage, not keys.
    pending_.clear();
}

bool KeyDecoder::utf8_step(uint8_t byte) {
    if (utf8_left_ > 0) {
        if ((byte & 0xC0) == 0x80) {
            utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
            if (--utf8_left_ == 0) character(utf8_code_);
            return true;
        }
        utf8_left_ = 0;  // cut short: what came so far is dropped
    }
    if (!utf8_ || byte < 0x80) return false;
    if (byte >= 0xC2 && byte <= 0xDF) {
        utf8_code_ = byte & 0x1F;
        utf8_left_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8_code_ = byte & 0x0F;
        utf8_left_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8_code_ = byte & 0x07;
        utf8_left_ = 3;
    }
    return true;  // a lead byte, or a stray byte that is dropped
}

void KeyDecoder::plain(uint8_t byte) {
    switch (byte) {
        case 8:
        case 127:
            emit(Keystroke{8, 0x0E});
            return;
        case 10:
        case 13:
            emit(Keystroke{13, 0x1C});
            return;
        case 0:
            return;  // Ctrl+Space: no PC key of its own
        default:
            emit(char_key(byte));
    }
}

void KeyDecoder::character(char32_t c) {
    if (c < 0x80) return;  // overlong forms of ASCII are not characters
    const int ch = unicode_to_cp437(c);
    if (ch >= 0x80) emit(Keystroke{static_cast<uint8_t>(ch), 0});
}

void KeyDecoder::alt(uint8_t byte) {
    if (byte >= '1' && byte <= '9') {
        emit(extended_key(static_cast<uint8_t>(0x78 + byte - '1')));  // Alt+1 .. Alt+9
    } else if (byte == '0') {
        emit(extended_key(0x81));
    } else if (byte == '-') {
        emit(extended_key(0x82));
    } else if (byte == '=') {
        emit(extended_key(0x83));
    } else if (const uint8_t code = scan_code_of_char(byte); code != 0) {
        emit(extended_key(code));
    }
}

void KeyDecoder::escape_sequence() {
    for (const auto& [bytes, key] : sequences_) {
        if (bytes == pending_) {
            emit(key);
            pending_.clear();
            return;
        }
    }
    const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
    const size_t n = pending_.size();
    const uint8_t last = p[n - 1];

    // Drops what was begun and takes its last byte afresh.
    auto broken = [&] {
        for (const auto& entry : sequences_)
            if (entry.first.compare(0, n, pending_) == 0) return;  // a longer named one may follow
        pending_.clear();
        feed(last);
    };
    auto done = [&](Keystroke key) {
        pending_.clear();
        if (!(key == none)) emit(key);
    };

    if (n > longest_sequence) return broken();
    if (p[1] == esc) {  // Esc, then a new sequence begins
        emit(char_key(esc));
        pending_.erase(0, 1);
        return;
    }
    if (p[1] == '[') {
        if (n == 2) return;
        if (p[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A .. E
            if (n == 3) return;
            return done(last >= 'A' && last <= 'E' ? f_key(last - 'A' + 1) : none);
        }
        size_t i = 2;
        while (i < n && csi_param(p[i])) ++i;
        while (i < n && csi_intermediate(p[i])) ++i;
        if (i == n) return;  // not finished yet
        if (i == n - 1 && csi_final(last)) {
            size_t params_end = 2;
            while (params_end < n && csi_param(p[params_end])) ++params_end;
            return done(csi_key(pending_.substr(2, params_end - 2), last));
        }
        return broken();
    }
    if (p[1] == 'O') {
        if (n == 2) return;
        size_t i = 2;
        while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;  // modifiers
        if (i == n) return;
        if (i == n - 1 && csi_final(last)) return done(ss3_key(last));
        return broken();
    }
    if (p[1] >= 0x80) {  // not a sequence: Esc, then the character
        pending_.clear();
        emit(char_key(esc));
        feed(last);
        return;
    }
    pending_.clear();
    alt(p[1]);
}

}  // namespace td
