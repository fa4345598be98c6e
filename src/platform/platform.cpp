#include "platform/platform.h"

namespace td {

PlatformState platform_state;

void reset_platform_state() {
    // The console outlives a reset; everything else returns to its defaults, including a half-read
    // extended key and the display hold.
    Console* console = platform_state.console;
    platform_state = PlatformState{};
    platform_state.console = console;
}

void set_console(Console* console) {
    platform_state.console = console;
}

void present_now() {
    if (platform_state.console) platform_state.console->present(platform_state.screen);
    platform_state.last_present = std::chrono::steady_clock::now();
}

void present_last() {
    if (platform_state.console) platform_state.console->show_last(platform_state.screen);
    platform_state.last_present = std::chrono::steady_clock::now();
}

void present_soon() {
    // Held back, or within 40 ms of the last present, the call does nothing and schedules nothing:
    // the change shows at a later present.
    if (platform_state.display_hold > 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - platform_state.last_present >= std::chrono::milliseconds(40)) present_now();
}

Keystroke bios_read_keystroke() {
    present_now();
    if (!platform_state.console) return Keystroke{13, 0x1C};
    const Keystroke key = platform_state.console->wait_key();
    // The key's work is shown when it next waits for a key; only work that takes longer
    // than a present's interval shows how far it has come before that, so that a key's
    // half-drawn screen is not sent to the terminal as a refresh of its own.
    platform_state.last_present = std::chrono::steady_clock::now();
    return key;
}

int dos_read_char() {
    if (platform_state.dos_pending >= 0) {
        int ch = platform_state.dos_pending;
        platform_state.dos_pending = -1;
        return ch;
    }
    Keystroke k = bios_read_keystroke();
    if (k.ch == 0) {
        // F1 gives 0 now and 3Bh (59) on the next call, which reads no key.
        platform_state.dos_pending = k.scan;
        return 0;
    }
    return k.ch;
}

int dos_read_char_echo() {
    int ch = dos_read_char();
    if (ch != 0) {
        char c = static_cast<char>(ch);
        tty_output(std::string_view(&c, 1));
    }
    return ch;
}

void tty_output(std::string_view text) {
    TextScreen& s = platform_state.screen;
    int row = s.cursor_row();
    int col = s.cursor_col();
    auto new_line = [&] {
        if (row < TextScreen::rows - 1) {
            ++row;
        } else {
            // On the bottom row the cursor stays and the text moves up. Both callers have set col
            // to 0, so the attribute comes from that row's first cell.
            s.scroll_up(0, 0, TextScreen::rows - 1, TextScreen::cols - 1, 1, s.at(row, col).attr);
        }
    };
    for (char c : text) {
        switch (c) {
            case '\r':
                col = 0;
                break;
            case '\n':  // text-mode output: a line feed goes out as CR LF
                col = 0;
                new_line();
                break;
            case '\b':
                if (col > 0) --col;
                break;
            case '\a':
                break;
            default:
                s.at(row, col).ch = static_cast<uint8_t>(c);
                if (++col == TextScreen::cols) {
                    col = 0;
                    new_line();
                }
        }
    }
    s.set_cursor(row, col);
}

}  // namespace td
