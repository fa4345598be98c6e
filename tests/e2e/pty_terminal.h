// teamdisk in a real pseudo-terminal, its screen read back through a terminal emulator.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "disk/blank_disk.h"
#include "platform/cp437.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"
#include "support/temp_dir.h"

extern char** environ;

namespace td::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the tests run in parallel on small machines and under the sanitizers.
constexpr auto deadline = 20s;

using td::test::TempDir;

struct Options {
    std::string dir;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    std::vector<std::string> args;
    int rows = 25;
    int cols = 80;
    bool stderr_to_pipe = false;            // else standard error is the terminal too
    std::string program = TEAMDISK_BINARY;  // what runs in the terminal
};

// PC colour of a terminal colour number; -1 for the terminal's default colour.
inline int pc_colour(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
    for (int pc = 0; pc < 16; ++pc)
        if (td::ansi_colour(pc) == c.indexed.idx) return pc;
    return -3;
}

// A pseudo-terminal with teamdisk running in it, and the screen it shows.
class Terminal {
public:
    explicit Terminal(const Options& o) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(o.rows);
        size.ws_col = static_cast<unsigned short>(o.cols);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return;
        }
        tcgetattr(slave_, &original_mode_);
        int err_pipe[2] = {-1, -1};
        if (o.stderr_to_pipe && pipe(err_pipe) != 0) ADD_FAILURE() << "pipe";

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("LINES=", 0) == 0 || v.rfind("COLUMNS=", 0) == 0 ||
                v.rfind("TERM=", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("LC_", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("TERM=" + o.term);
        env.push_back("LC_ALL=" + o.locale);
        std::vector<std::string> args = {o.program};
        args.insert(args.end(), o.args.begin(), o.args.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave_) != 0) _exit(126);
            if (err_pipe[1] >= 0) dup2(err_pipe[1], STDERR_FILENO);
            if (chdir(o.dir.c_str()) != 0) _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (err_pipe[1] >= 0) close(err_pipe[1]);
        err_ = err_pipe[0];
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (err_ >= 0) fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);

        vt_ = vterm_new(o.rows, o.cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
            auto* t = static_cast<Terminal*>(user);
            if (prop == VTERM_PROP_ALTSCREEN) t->altscreen_ = val->boolean;
            if (prop == VTERM_PROP_ALTSCREEN && val->boolean) t->full_screen_seen_ = true;
            if (prop == VTERM_PROP_CURSORVISIBLE) t->cursor_visible_ = val->boolean;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }

    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (vt_) vterm_free(vt_);
        for (int fd : {master_, slave_, err_})
            if (fd >= 0) close(fd);
    }

    void send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (errno != EAGAIN && errno != EINTR) {
                ADD_FAILURE() << "write to the terminal: " << std::strerror(errno);
                return;
            }
        }
    }

    // Sends Esc and lets the escape delay pass after the program has read it, so that
    // what is sent next is not taken for Alt with that key.
    void send_lone_escape() {
        send("\x1b");
        EXPECT_TRUE(wait_for([&] { return unread_input() == 0; })) << "Esc was not read";
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * td::escape_delay_ms));
    }

    void resize(int rows, int cols) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
        vterm_set_size(vt_, rows, cols);
    }

    // Reads what the program writes until the condition holds or the deadline passes.
    // A screen arrives in several pieces: once the condition holds, the rest is read
    // until the output pauses, and the condition must still hold then.
    bool wait_for(const std::function<bool()>& condition) {
        const auto end = Clock::now() + deadline;
        while (true) {
            pump(20);
            if (condition()) {
                while (pump(100) > 0 && Clock::now() < end) {
                }
                if (condition()) return true;
            }
            if (Clock::now() > end) return false;
            if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
                exited_ = true;
                pump(0);
                return condition();
            }
            if (exited_) return false;
        }
    }

    bool wait_text(int row, int col, const std::string& text) {
        return wait_for([&] { return this->text(row, col, count_chars(text)) == text; });
    }

    // Waits for the program to end; its raw wait status.
    int wait_exit() {
        const auto end = Clock::now() + deadline;
        while (!exited_ && Clock::now() < end) {
            pump(20);
            if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        }
        pump(0);
        if (!exited_) {
            ADD_FAILURE() << "teamdisk did not end\n" << dump();
            return -1;
        }
        return status_;
    }

    std::string text(int row, int col, int length) const {
        std::string s;
        for (int c = col; c < col + length; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
            const uint32_t ch = cell.chars[0];
            s += ch == 0 ? std::string(" ") : td::utf8_encode(ch);
        }
        return s;
    }
    int fg(int row, int col) const { return pc_colour(cell(row, col).fg, true); }
    int bg(int row, int col) const { return pc_colour(cell(row, col).bg, false); }
    bool bold(int row, int col) const { return cell(row, col).attrs.bold; }
    bool reverse(int row, int col) const { return cell(row, col).attrs.reverse; }
    // True when every cell of the run has this PC foreground and background.
    bool colours(int row, int col, int length, int foreground, int background) const {
        for (int c = col; c < col + length; ++c)
            if (fg(row, c) != foreground || bg(row, c) != background) return false;
        return true;
    }
    bool shows(const std::string& needle) const {
        for (int r = 1; r <= rows(); ++r)
            if (text(r, 1, cols()).find(needle) != std::string::npos) return true;
        return false;
    }
    std::string dump() const {
        std::string s;
        for (int r = 1; r <= rows(); ++r) s += text(r, 1, cols()) + "\n";
        return s;
    }

    // The cursor's row and column, from 1.
    std::pair<int, int> cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.row + 1, pos.col + 1};
    }
    bool altscreen() const { return altscreen_; }
    // True once the program has taken the full screen, even if it has given it back.
    bool full_screen_seen() const { return full_screen_seen_; }
    bool cursor_visible() const { return cursor_visible_; }
    const std::string& error_output() const { return err_text_; }
    // The terminal's modes are as they were before the program started.
    bool modes_restored() const {
        termios now{};
        if (tcgetattr(slave_, &now) != 0) return false;
        return now.c_iflag == original_mode_.c_iflag && now.c_oflag == original_mode_.c_oflag &&
               now.c_lflag == original_mode_.c_lflag && now.c_cflag == original_mode_.c_cflag;
    }
    pid_t pid() const { return pid_; }
    int unread_input() const {
        int n = -1;
        ioctl(slave_, FIONREAD, &n);
        return n;
    }

private:
    static int count_chars(const std::string& utf8) {
        int n = 0;
        for (unsigned char c : utf8)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    }
    int rows() const {
        int r = 0, c = 0;
        vterm_get_size(vt_, &r, &c);
        return r;
    }
    int cols() const {
        int r = 0, c = 0;
        vterm_get_size(vt_, &r, &c);
        return c;
    }
    VTermScreenCell cell(int row, int col) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
        return c;
    }

    // Feeds the emulator what has arrived, holding back a UTF-8 sequence cut short.
    // Returns the number of bytes the program wrote.
    size_t pump(int wait_ms) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {err_, POLLIN, 0}};
        poll(fds, err_ >= 0 ? 2 : 1, wait_ms);
        char buffer[4096];
        size_t arrived = 0;
        while (true) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            held_.append(buffer, static_cast<size_t>(n));
            arrived += static_cast<size_t>(n);
        }
        size_t complete = held_.size();
        for (size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
            const auto c = static_cast<unsigned char>(held_[held_.size() - back]);
            if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (need > back) complete = held_.size() - back;
            break;
        }
        if (complete > 0) {
            vterm_input_write(vt_, held_.data(), complete);
            held_.erase(0, complete);
        }
        // Answers to the program's questions, if it asks any.
        while (size_t n = vterm_output_read(vt_, buffer, sizeof buffer))
            send(std::string(buffer, n));
        if (err_ >= 0) {
            while (true) {
                const ssize_t n = read(err_, buffer, sizeof buffer);
                if (n <= 0) break;
                err_text_.append(buffer, static_cast<size_t>(n));
            }
        }
        return arrived;
    }

    int master_ = -1, slave_ = -1, err_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    termios original_mode_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool altscreen_ = false;
    bool full_screen_seen_ = false;
    bool cursor_visible_ = true;
    std::string held_;
    std::string err_text_;
};

inline bool exited_with(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A blank team disk in a temporary directory.
struct Disk {
    TempDir tmp;
    Disk() {
        std::string error;
        if (!td::create_blank_disk(tmp.path.string(), 1001, error)) ADD_FAILURE() << error;
    }
};

// teamdisk-util run with the arguments: its exit status and what it wrote to standard
// output and standard error.
struct UtilResult {
    int status;
    std::string output;
};
// Runs a program with the arguments (and redirections) through the shell, without a
// terminal; its standard error is taken with its output.
inline UtilResult run_command(const std::string& binary, const std::string& args) {
    std::string command = binary;
    command.append(" ").append(args).append(" 2>&1");
    UtilResult r{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) r.output.append(buffer, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
inline UtilResult run_util(const std::string& args) {
    return run_command(TEAMDISK_UTIL_BINARY, args);
}

// The bytes of a file of a disk, and a signed 16-bit word of them, to look at what a key
// wrote.
inline std::vector<uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline int word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// A demo team disk made in the directory by teamdisk-util, with its options.
inline bool make_demo_disk(const fs::path& dir, const std::string& options = "") {
    std::string command = TEAMDISK_UTIL_BINARY;
    command.append(" demo ").append(dir.string()).append(" ").append(options);
    command.append(" >/dev/null 2>&1");
    return std::system(command.c_str()) == 0;
}

// From the league list to the highlighted team: Enter for the league, the conference and
// the team, each once its screen shows.
inline bool pick_highlighted_team(Terminal& t) {
    for (const char* shown : {"LEAGUES", "to leagues", ".PCT"}) {
        if (!t.wait_for([&] { return t.shows(shown); })) return false;
        t.send("\r");
    }
    return true;
}

}  // namespace td::e2e
