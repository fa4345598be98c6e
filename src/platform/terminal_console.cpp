// The terminal console on ncursesw. What can be decided without a terminal (glyphs,
// colours, keys, the choice of terminal description) lives in cp437, terminal_colours,
// terminal_keys and terminal_setup; this file only drives the library.
#include "platform/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/program_end.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_setup.h"
#include "platform/text_screen.h"

// The library last, as functions rather than macros (move, erase, timeout ...), and
// term.h after it: it defines macros with everyday names.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace td {

namespace {

// What the signal handlers need to hand the terminal back. They may only use
// async-signal-safe calls, so the text they write is made ready beforehand, in two
// buffers: one is rewritten while the other stays usable.
struct RestoreData {
    struct termios mode {};
    bool have_mode = false;
    char text[2][512] = {};
    size_t length[2] = {};
};
RestoreData restore_data;
volatile sig_atomic_t restore_which = 0;
volatile sig_atomic_t restore_armed = 0;

void restore_terminal_from_signal() {
    if (!restore_armed) return;
    const int w = restore_which;
    const char* p = restore_data.text[w];
    size_t left = restore_data.length[w];
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    if (restore_data.have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &restore_data.mode);
    restore_armed = 0;
}

void on_ending_signal(int sig) {
    restore_terminal_from_signal();
    _exit(128 + sig);
}

// Installed with SA_RESETHAND: after the terminal is back, the abort goes on as usual.
void on_abort(int) {
    restore_terminal_from_signal();
}

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int handled_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGABRT};
constexpr int handled_count = sizeof handled_signals / sizeof handled_signals[0];

std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

bool codeset_is_utf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs && (strcasecmp(cs, "UTF-8") == 0 || strcasecmp(cs, "utf8") == 0);
}

// The locale of the environment; when it asks for UTF-8 but the machine lacks it, the
// UTF-8 locale that every machine has.
bool choose_locale() {
    std::setlocale(LC_ALL, "");
    // Numbers on the screen and in the files keep their decimal point, whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
    if (!codeset_is_utf8() &&
        locale_wants_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) {
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
    }
    return codeset_is_utf8();
}

// Reads a terminal description without taking the terminal: its colours and whether it
// can place the cursor. False when there is no such description.
bool probe_entry(const std::string& name, int& colours, bool& can_place) {
    int err = 0;
    if (setupterm(name.c_str(), STDOUT_FILENO, &err) != OK) return false;
    colours = tigetnum("colors");
    can_place = !capability("cup").empty();
    del_curterm(cur_term);
    return true;
}

bool input_gone() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

struct TerminalConsole::Impl {
    SCREEN* screen = nullptr;
    bool started = false;
    bool utf8 = false;
    bool line_drawing = false;  // the terminal has line-drawing characters
    ColourSupport colours = ColourSupport::none;
    ColourPairs pairs{0};
    KeyDecoder decoder;
    TextScreen shown;          // what the terminal shows
    bool shown_valid = false;  // false: the next drawing sends every cell
    bool presented = false;
    struct sigaction old_actions[handled_count] = {};
    bool installed[handled_count] = {};

    void install_signal_handlers();
    void remove_signal_handlers();
    void update_restore_text();
    bool too_small() const { return LINES < TextScreen::rows || COLS < TextScreen::cols; }
    void wait_until_big_enough();
    void after_resize();
    void draw(const TextScreen& screen);
    void draw_cell(int row, int col, const Cell& cell);
};

void TerminalConsole::Impl::install_signal_handlers() {
    for (int i = 0; i < handled_count; ++i) {
        const int sig = handled_signals[i];
        installed[i] = false;
        if (sigaction(sig, nullptr, &old_actions[i]) != 0) continue;
        // A signal the program was started to ignore stays ignored.
        if (old_actions[i].sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        for (int s : ending_signals) sigaddset(&sa.sa_mask, s);
        if (sig == SIGABRT) {
            sa.sa_handler = on_abort;
            sa.sa_flags = SA_RESETHAND;
        } else {
            sa.sa_handler = on_ending_signal;
        }
        installed[i] = sigaction(sig, &sa, nullptr) == 0;
    }
}

void TerminalConsole::Impl::remove_signal_handlers() {
    for (int i = 0; i < handled_count; ++i) {
        if (installed[i]) sigaction(handled_signals[i], &old_actions[i], nullptr);
        installed[i] = false;
    }
}

// The text a signal handler writes: plain colours, the cursor shown at the bottom left
// and the terminal's own screen back, as the library does when it ends.
void TerminalConsole::Impl::update_restore_text() {
    std::string text = strip_padding(capability("sgr0"));
    const std::string cup = capability("cup");
    if (!cup.empty()) {
        const char* moved = tiparm(cup.c_str(), LINES - 1, 0);
        if (moved) text += strip_padding(moved);
    }
    text += strip_padding(capability("cnorm"));
    text += strip_padding(capability("rmcup"));
    const int next = 1 - restore_which;
    const size_t n = std::min(text.size(), sizeof restore_data.text[next]);
    std::memcpy(restore_data.text[next], text.data(), n);
    restore_data.length[next] = n;
    restore_which = next;
}

void TerminalConsole::Impl::wait_until_big_enough() {
    while (too_small()) {
        erase();
        attrset(A_NORMAL);
        // Short lines, so that even a narrow terminal shows them whole.
        mvprintw(0, 0,
                 "Please make the terminal larger:\nteamdisk needs %d columns and %d lines,\n",
                 TextScreen::cols, TextScreen::rows);
        printw("this one has %d columns and %d lines.", COLS, LINES);
        refresh();
        wtimeout(stdscr, -1);
        errno = 0;
        const int c = wgetch(stdscr);
        if (c == ERR && errno != EINTR && input_gone()) end_program(128 + SIGHUP);
        // Keys pressed meanwhile are dropped: the screen they would act on cannot be seen.
    }
    decoder.clear();
    erase();
    clearok(curscr, TRUE);
    shown_valid = false;
}

void TerminalConsole::Impl::after_resize() {
    update_restore_text();
    if (too_small()) wait_until_big_enough();
    erase();
    clearok(curscr, TRUE);
    shown_valid = false;
    if (presented) {
        const TextScreen copy = shown;
        draw(copy);
    }
}

void TerminalConsole::Impl::draw_cell(int row, int col, const Cell& cell) {
    const TerminalStyle style = terminal_style(cell.attr, colours);
    attr_t a = A_NORMAL;
    if (style.bold) a |= A_BOLD;
    if (style.blink) a |= A_BLINK;
    if (style.underline) a |= A_UNDERLINE;
    if (style.reverse) a |= A_REVERSE;
    const short pair =
        colours == ColourSupport::none ? 0 : static_cast<short>(pairs.pair_of(style.fg, style.bg));
    if (utf8) {
        const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
        cchar_t cc;
        setcchar(&cc, glyph, a, pair, nullptr);
        mvadd_wch(row, col, &cc);  // the bottom-right cell reports an error, yet is drawn
    } else {
        const char letter = line_drawing ? cp437_line_drawing(cell.ch) : 0;
        const chtype ch =
            letter ? NCURSES_ACS(letter)
                   : static_cast<chtype>(static_cast<unsigned char>(cp437_to_ascii(cell.ch)));
        mvaddch(row, col, ch | a | COLOR_PAIR(pair));
    }
}

void TerminalConsole::Impl::draw(const TextScreen& screen) {
    if (colours != ColourSupport::none) {
        std::bitset<ColourPairs::combinations> needed;
        for (int r = 0; r < TextScreen::rows; ++r) {
            for (int c = 0; c < TextScreen::cols; ++c) {
                const TerminalStyle s = terminal_style(screen.at(r, c).attr, colours);
                needed.set(ColourPairs::combination(s.fg, s.bg));
            }
        }
        for (const ColourPairs::Definition& d : pairs.prepare(needed))
            init_pair(static_cast<short>(d.pair), static_cast<short>(d.fg),
                      static_cast<short>(d.bg));
    }
    for (int r = 0; r < TextScreen::rows; ++r) {
        for (int c = 0; c < TextScreen::cols; ++c) {
            const Cell& cell = screen.at(r, c);
            if (!shown_valid || !(cell == shown.at(r, c))) draw_cell(r, c, cell);
        }
    }
    shown = screen;
    shown_valid = true;
    move(std::clamp(screen.cursor_row(), 0, TextScreen::rows - 1),
         std::clamp(screen.cursor_col(), 0, TextScreen::cols - 1));
    wnoutrefresh(stdscr);
    doupdate();
}

TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}

TerminalConsole::~TerminalConsole() {
    stop();
}

bool TerminalConsole::start(std::string& error) {
    Impl& m = *impl_;
    if (m.started) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal: teamdisk is a full-screen program";
        return false;
    }
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        error = "TERM is not set, so the kind of terminal is not known";
        return false;
    }
    m.utf8 = choose_locale();

    int colours = -1;
    bool can_place = false;
    if (!probe_entry(term, colours, can_place)) {
        error =
            std::string("no description of the terminal type \"") + term + "\" (TERM) is installed";
        return false;
    }
    if (!can_place) {
        error = std::string("the terminal type \"") + term + "\" (TERM) cannot place the cursor";
        return false;
    }
    std::string entry = term;
    if (colours < 16) {
        for (const std::string& name : sixteen_colour_entries(term)) {
            int c = -1;
            bool place = false;
            if (probe_entry(name, c, place) && c >= 16 && place) {
                entry = name;
                break;
            }
        }
    }

    restore_data.have_mode = tcgetattr(STDIN_FILENO, &restore_data.mode) == 0;
    // Ours before the library's: it leaves alone the signals that already have a handler.
    m.install_signal_handlers();
    m.screen = newterm(entry.c_str(), stdout, stdin);
    if (!m.screen) {
        m.remove_signal_handlers();
        error = "could not take over the terminal (TERM=" + std::string(term) + ")";
        return false;
    }
    set_term(m.screen);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // keys are decoded here, in all the forms terminals send
    meta(stdscr, TRUE);
    typeahead(-1);  // every present is sent whole, even while keys are waiting
    // Ctrl-S and Ctrl-Q are keys like the others, not a stop of the output that would
    // look like a hang. Ctrl-C still ends the program.
    if (struct termios mode{}; tcgetattr(STDIN_FILENO, &mode) == 0) {
        mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        def_prog_mode();
    }
    curs_set(1);

    m.colours = has_colors() ? colour_support(tigetnum("colors")) : ColourSupport::none;
    if (m.colours != ColourSupport::none && start_color() != OK) m.colours = ColourSupport::none;
    if (m.colours != ColourSupport::none) m.pairs = ColourPairs(COLOR_PAIRS);
    m.line_drawing = !capability("acsc").empty();

    m.decoder = KeyDecoder(m.utf8);
    for (const char* name : terminfo_key_names()) {
        const std::string bytes = capability(name);
        if (!bytes.empty()) m.decoder.add_sequence(bytes, terminfo_key(name));
    }

    m.update_restore_text();
    restore_armed = 1;
    m.started = true;
    m.shown_valid = false;
    m.presented = false;
    erase();
    return true;
}

void TerminalConsole::stop() {
    Impl& m = *impl_;
    if (!m.started) return;
    flushinp();  // keys typed ahead are not left for the shell
    endwin();
    tcflush(STDIN_FILENO, TCIFLUSH);
    restore_armed = 0;
    m.remove_signal_handlers();
    delscreen(m.screen);
    m.screen = nullptr;
    m.started = false;
    m.decoder.clear();
}

void TerminalConsole::present(const TextScreen& screen) {
    Impl& m = *impl_;
    if (!m.started) return;
    if (m.too_small()) m.wait_until_big_enough();
    m.presented = true;
    m.draw(screen);
}

void TerminalConsole::show_last(const TextScreen& screen) {
    Impl& m = *impl_;
    if (!m.started) return;
    present(screen);
    // Long enough to read a line or two; any key ends it sooner. What the key sends is
    // dropped when the terminal is handed back.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        wtimeout(stdscr, static_cast<int>(left.count()));
        errno = 0;
        const int c = wgetch(stdscr);
        if (c == KEY_RESIZE) {
            m.after_resize();
            continue;
        }
        if (c != ERR) return;
        if (errno != EINTR && input_gone()) return;
    }
}

Keystroke TerminalConsole::wait_key() {
    Impl& m = *impl_;
    if (!m.started) end_program(1);
    for (;;) {
        if (m.decoder.has_key()) return m.decoder.take();
        wtimeout(stdscr, m.decoder.waiting() ? escape_delay_ms : -1);
        errno = 0;
        const int c = wgetch(stdscr);
        if (c == ERR) {
            if (m.decoder.waiting()) {
                m.decoder.timeout();
            } else if (errno != EINTR && input_gone()) {
                end_program(128 + SIGHUP);  // the terminal has gone
            } else if (errno != EINTR) {
                napms(10);
            }
            continue;
        }
        if (c == KEY_RESIZE) {
            m.after_resize();
            continue;
        }
        if (c >= 0 && c <= 0xFF) m.decoder.feed(static_cast<uint8_t>(c));
    }
}

}  // namespace td
