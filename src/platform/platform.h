// The program-wide state of the platform layer: the text screen, the keyboard and the
// console they are shown on.
#pragma once

#include <chrono>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/text_screen.h"

namespace td {

struct PlatformState {
    TextScreen screen;
    Console* console = nullptr;
    int dos_pending = -1;  // second character of an extended key, for the next DOS read
    int display_hold = 0;  // display_off without display_on yet: presenting is held back
    std::chrono::steady_clock::time_point last_present{};
    std::string kept_report;
};

extern PlatformState platform_state;

void reset_platform_state();
void set_console(Console* console);

// Keyboard. The BIOS read gives the whole keystroke; the DOS reads give its character,
// and for an extended key 0 first and the scan code on the next read.
Keystroke bios_read_keystroke();
int dos_read_char();
// DOS character input with echo: the character is also written at the cursor.
int dos_read_char_echo();

// Presenting: always before a key is awaited; during long work at most every few tens
// of milliseconds.
void present_now();
void present_soon();
// The screen the program ends on (a fatal error's window): presented and left readable
// for a moment before the terminal is handed back.
void present_last();

// Teletype output at the cursor, as DOS writes its console output: the character goes
// into the cell keeping the cell's attribute; CR, LF, BS and BEL act as controls.
void tty_output(std::string_view text);

}  // namespace td
