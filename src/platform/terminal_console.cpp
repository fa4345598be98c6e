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
#include <array>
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
    // The program's own modes and the text that takes the full screen again, for a
    // return from Ctrl-Z.
    struct termios program_mode {};
    bool have_program_mode = false;
    char resume_text[128] = {};
    size_t resume_length = 0;
};
RestoreData restore_data;
volatile sig_atomic_t restore_which = 0;
volatile sig_atomic_t restore_armed = 0;
// Set on a return from Ctrl-Z: the terminal showed the shell meanwhile, so the screen is
// drawn again whole.
volatile sig_atomic_t resumed = 0;

void write_all(const char* p, size_t left) {
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void restore_terminal_from_signal() {
    if (!restore_armed) return;
    const int w = restore_which;
    write_all(restore_data.text[w], restore_data.length[w]);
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

// Ctrl-Z: the terminal handed back as at the end, the program stopped, and on its return
// the full screen taken again. Ours rather than the library's, which would draw its own
// idea of the screen on return: a blank one, as the screen is drawn here.
void on_stop(int) {
    const int saved_errno = errno;
    const bool armed = restore_armed != 0;
    restore_terminal_from_signal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    kill(getpid(), SIGTSTP);  // stops here until fg
    sigaction(SIGTSTP, &ours, nullptr);
    if (armed) {
        if (restore_data.have_program_mode)
            tcsetattr(STDIN_FILENO, TCSANOW, &restore_data.program_mode);
        write_all(restore_data.resume_text, restore_data.resume_length);
        restore_armed = 1;
        resumed = 1;
    }
    errno = saved_errno;
}

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int handled_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGABRT, SIGTSTP};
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

// Each present is sent as one write: the library sends a screen in many small writes
// (one at every jump of the cursor), and each wakes the terminal. The present is drawn
// here from the difference with what the terminal shows, in the terminal's own sequences,
// into one buffer; the library keeps the terminal's modes, its input and its resizes, and
// draws only the message of a terminal that is too small.
struct Output {
    std::string text;  // what the present being drawn sends
    // The terminal's sequences, read once it is taken.
    std::string cup, clear, sgr0, bold, blink, underline, reverse, setaf, setab, smacs, rmacs;
    bool skip_last_cell = false;  // writing the bottom-right cell would scroll the screen
    // What the terminal is known to be at: -1 for a cursor or style not known.
    int row = -1, col = -1;
    bool style_known = false;
    TerminalStyle style;
    bool in_acs = false;

    void read_capabilities() {
        cup = capability("cup");
        clear = capability("clear");
        sgr0 = capability("sgr0");
        bold = capability("bold");
        blink = capability("blink");
        underline = capability("smul");
        reverse = capability("rev");
        setaf = capability("setaf");
        setab = capability("setab");
        smacs = capability("smacs");
        rmacs = capability("rmacs");
        skip_last_cell = tigetflag("am") == 1 && tigetflag("xenl") != 1;
        // acsc pairs each line-drawing letter with what the terminal takes for it in its
        // line-drawing set; a letter it lacks is shown as the library shows it, in ASCII.
        acs_char.fill(0);
        const std::string acsc = capability("acsc");
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            acs_char[static_cast<unsigned char>(acsc[i]) & 0x7F] = acsc[i + 1];
    }
    static char ascii_for_letter(char letter) {
        switch (letter) {
            case 'q':
                return '-';
            case 'x':
                return '|';
            case '-':
                return '^';
            case '.':
                return 'v';
            case ',':
                return '<';
            case '+':
                return '>';
            case 'a':
                return ':';
            case 'f':
                return '\'';
            case '~':
                return 'o';
            case '0':
            case 'g':
            case 'h':
            case 'i':
                return '#';
            default:
                return '+';  // corners, tees, crossings and the rest
        }
    }
    std::array<char, 128> acs_char{};  // by letter: the terminal's character, 0 for none
    void put(const std::string& sequence) {
        if (sequence.empty()) return;
        buffer_for_put = &text;
        tputs(sequence.c_str(), 1, append_char);
    }
    void move_to(int r, int c) {
        if (r == row && c == col) return;
        if (const char* s = tiparm(cup.c_str(), r, c)) put(s);
        row = r;
        col = c;
    }
    void set_style(const TerminalStyle& s) {
        if (style_known && s == style) return;
        put(sgr0);  // every attribute and colour off, the line-drawing set too
        in_acs = false;
        if (s.bold) put(bold);
        if (s.blink) put(blink);
        if (s.underline) put(underline);
        if (s.reverse) put(reverse);
        if (s.fg >= 0 && !setaf.empty())
            if (const char* q = tiparm(setaf.c_str(), s.fg)) put(q);
        if (s.bg >= 0 && !setab.empty())
            if (const char* q = tiparm(setab.c_str(), s.bg)) put(q);
        style = s;
        style_known = true;
    }
    void set_acs(bool on) {
        if (on == in_acs) return;
        put(on ? smacs : rmacs);
        in_acs = on;
    }
    void put_utf8(uint32_t u) {
        if (u < 0x80) {
            text += static_cast<char>(u);
        } else if (u < 0x800) {
            text += static_cast<char>(0xC0 | u >> 6);
            text += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | u >> 12);
            text += static_cast<char>(0x80 | (u >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    // After a glyph: the cursor moved on, and past the last column it is not known where.
    void advance() {
        if (++col >= TextScreen::cols) row = col = -1;
    }
    // Sends what was drawn in one write (more only when the terminal takes part of it).
    void send() {
        write_all(text.data(), text.size());
        text.clear();
    }
    void forget() {
        row = col = -1;
        style_known = false;
        in_acs = false;
    }

    static inline std::string* buffer_for_put = nullptr;
    static int append_char(int ch) {
        *buffer_for_put += static_cast<char>(ch);
        return ch;
    }
};

}  // namespace

struct TerminalConsole::Impl {
    SCREEN* screen = nullptr;
    bool started = false;
    bool utf8 = false;
    bool line_drawing = false;  // the terminal has line-drawing characters
    ColourSupport colours = ColourSupport::none;
    KeyDecoder decoder;
    TextScreen shown;          // what the terminal shows
    bool shown_valid = false;  // false: the next drawing clears and sends every cell
    Output out;                // the escape sequences drawing uses, and what one sends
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
    void hand_screen_over();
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
        } else if (sig == SIGTSTP) {
            // Without SA_RESTART: the wait for a key ends, and the screen is drawn again.
            sa.sa_handler = on_stop;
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
    hand_screen_over();
}

void TerminalConsole::Impl::after_resize() {
    update_restore_text();
    if (too_small()) wait_until_big_enough();
    hand_screen_over();
    if (presented) {
        const TextScreen copy = shown;
        draw(copy);
    }
}

// The library's screen made blank and the terminal cleared by it, so that it has nothing
// left to send at the next key read: from here on the screen is drawn by draw().
void TerminalConsole::Impl::hand_screen_over() {
    erase();
    clearok(curscr, TRUE);
    refresh();
    out.forget();
    shown_valid = false;
}

void TerminalConsole::Impl::draw(const TextScreen& screen) {
    if (!shown_valid) {
        out.put(out.sgr0);
        out.put(out.clear);  // blank, the cursor at the top left
        out.forget();
        if (!out.clear.empty()) out.row = out.col = 0;
    }
    for (int r = 0; r < TextScreen::rows; ++r) {
        for (int c = 0; c < TextScreen::cols; ++c) {
            const Cell& cell = screen.at(r, c);
            if (shown_valid && cell == shown.at(r, c)) continue;
            if (out.skip_last_cell && r == TextScreen::rows - 1 && c == TextScreen::cols - 1)
                continue;
            out.move_to(r, c);
            out.set_style(terminal_style(cell.attr, colours));
            if (utf8) {
                out.put_utf8(cp437_to_unicode(cell.ch));
            } else {
                const char letter = line_drawing ? cp437_line_drawing(cell.ch) : 0;
                const char acs =
                    letter ? out.acs_char[static_cast<unsigned char>(letter) & 0x7F] : 0;
                out.set_acs(acs != 0);
                out.text += acs      ? acs
                            : letter ? Output::ascii_for_letter(letter)
                                     : cp437_to_ascii(cell.ch);
            }
            out.advance();
        }
    }
    out.set_acs(false);
    shown = screen;
    shown_valid = true;
    out.move_to(std::clamp(screen.cursor_row(), 0, TextScreen::rows - 1),
                std::clamp(screen.cursor_col(), 0, TextScreen::cols - 1));
    out.send();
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
    restore_data.have_program_mode = tcgetattr(STDIN_FILENO, &restore_data.program_mode) == 0;
    {
        const std::string resume = strip_padding(capability("smcup"));
        restore_data.resume_length = std::min(resume.size(), sizeof restore_data.resume_text);
        std::memcpy(restore_data.resume_text, resume.data(), restore_data.resume_length);
    }
    curs_set(1);

    m.colours = has_colors() ? colour_support(tigetnum("colors")) : ColourSupport::none;
    if (m.colours != ColourSupport::none && start_color() != OK) m.colours = ColourSupport::none;
    m.line_drawing = !capability("acsc").empty();
    m.out.read_capabilities();
    // Colours are set by number, as terminals of 8 or more colours take them.
    if (m.out.setaf.empty() || m.out.setab.empty()) m.colours = ColourSupport::none;

    m.decoder = KeyDecoder(m.utf8);
    for (const char* name : terminfo_key_names()) {
        const std::string bytes = capability(name);
        if (!bytes.empty()) m.decoder.add_sequence(bytes, terminfo_key(name));
    }

    m.update_restore_text();
    restore_armed = 1;
    m.started = true;
    m.presented = false;
    m.hand_screen_over();
    return true;
}

void TerminalConsole::stop() {
    Impl& m = *impl_;
    if (!m.started) return;
    flushinp();  // keys typed ahead are not left for the shell
    // Plain colours before the library hands the terminal back: it does not know the ones
    // the last present left.
    m.out.put(m.out.sgr0);
    m.out.send();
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
        if (resumed) {
            resumed = 0;
            m.after_resize();
        }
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
        if (resumed) {
            resumed = 0;
            m.after_resize();
        }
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
