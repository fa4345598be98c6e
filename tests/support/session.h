// Headless sessions: a team disk in a temporary directory, program state reset, keys from
// a script, and the text screen and files read back.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_console.h"

namespace td::test {

// One item of a key script: a text (each character one keystroke) or one keystroke.
struct KeyItem {
    KeyItem(const char* text);  // NOLINT: scripts read as "1" Down "Bears" Enter
    KeyItem(Keystroke key) : keys{key} {}
    std::vector<Keystroke> keys;
};

std::vector<Keystroke> key_script(std::initializer_list<KeyItem> items);

inline const Keystroke Enter{13, 0x1C};
inline const Keystroke Esc{27, 0x01};
inline const Keystroke Backspace{8, 0x0E};
inline const Keystroke Space{32, 0x39};
inline const Keystroke Up = extended_key(scan::up);
inline const Keystroke Down = extended_key(scan::down);
inline const Keystroke Left = extended_key(scan::left);
inline const Keystroke Right = extended_key(scan::right);
inline const Keystroke Home = extended_key(scan::home);
inline const Keystroke End = extended_key(scan::end);
inline const Keystroke PgUp = extended_key(scan::page_up);
inline const Keystroke PgDn = extended_key(scan::page_down);
inline Keystroke F(int n) {
    return extended_key(static_cast<uint8_t>(scan::f1 + n - 1));
}

enum class Outcome { returned, script_ended, program_ended };

struct RunResult {
    Outcome outcome;
    int status = 0;  // exit status when the program ended
};

class Session {
public:
    // A blank team disk with this number in a fresh temporary directory, made current.
    explicit Session(int disk_number = 1001);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void keys(std::initializer_list<KeyItem> items);
    size_t keys_left() const { return console_.keys_left(); }
    // Runs the code until it returns, the script is used up, or the program ends.
    RunResult run(const std::function<void()>& code);
    // Runs the whole program with these command-line arguments; when it returns, the
    // result's status is its exit status.
    RunResult run_program(std::vector<const char*> args = {});

    // The text screen, 1-based rows and columns.
    std::string text(int row, int column, int length) const;
    std::string row_text(int row) const;  // all 80 columns
    uint8_t attr(int row, int column) const;
    int fg(int row, int column) const { return attr(row, column) & 0x0F; }
    int bg(int row, int column) const { return (attr(row, column) >> 4) & 0x0F; }
    // True when all cells of the run have this (foreground, background).
    bool colours(int row, int column, int length, int foreground, int background) const;
    // Row and column (1-based) of the first place the text stands on the screen; {0, 0} if nowhere.
    std::pair<int, int> find(const std::string& text) const;
    std::string screen_dump() const;  // for failure messages

    const std::string& dir() const { return dir_; }
    int disk_number() const { return disk_number_; }
    // Bytes of a data file of this disk by base name, e.g. file("LEAGUE").
    std::vector<uint8_t> file(const std::string& base) const;
    void write_file(const std::string& base, const std::vector<uint8_t>& bytes) const;
    std::string path(const std::string& base) const;  // directory + BASE.NNN

private:
    std::string dir_;
    std::string old_dir_;
    int disk_number_;
    ScriptedConsole console_;
};

// Little-endian reads for checking file bytes.
inline int le16_at(const std::vector<uint8_t>& b, size_t offset) {
    return static_cast<int16_t>(b.at(offset) | (b.at(offset + 1) << 8));
}

}  // namespace td::test
