/*
 * Runs the program without a terminal: the constructor makes a blank disk, enters its directory,
 * resets program state and installs the scripted console, and the destructor takes this down
 * again. Keys are queued before a run, which turns the ways code can stop into a result. The
 * screen is read from the global platform state, and the working directory and console are
 * process-wide too, so sessions should not overlap.
 */
#include "support/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_menu.h"
#include "app/program_state.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "platform/platform.h"
#include "platform/program_end.h"

namespace td::test {

KeyItem::KeyItem(const char* text) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed. An empty text
    // adds no keys.
    for (const char* p = text; *p; ++p) keys.push_back(char_key(static_cast<uint8_t>(*p)));
}

std::vector<Keystroke> key_script(std::initializer_list<KeyItem> items) {
    std::vector<Keystroke> keys;
    for (const KeyItem& item : items) keys.insert(keys.end(), item.keys.begin(), item.keys.end());
    return keys;
}

Session::Session(int disk_number) : disk_number_(disk_number) {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/teamdisk-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    dir_ = made;
    // Saved before the directory changes, so that the destructor can go back.
    old_dir_ = std::filesystem::current_path().string();
    std::string error;
    if (!create_blank_disk(dir_, disk_number, error)) ADD_FAILURE() << error;
    std::filesystem::current_path(dir_);
    reset_program_state();
    set_console(&console_);
}

Session::~Session() {
    // The console is a member about to be destroyed, so it is detached first. The directory is
    // left before it is removed, and the error_code overloads report failure without throwing from
    // a destructor.
    set_console(nullptr);
    std::error_code ec;
    std::filesystem::current_path(old_dir_, ec);
    std::filesystem::remove_all(dir_, ec);
}

void Session::keys(std::initializer_list<KeyItem> items) {
    console_.push(key_script(items));
}

// Other exceptions pass through to the test.
RunResult Session::run(const std::function<void()>& code) {
    try {
        code();
        return {Outcome::returned, 0};
    } catch (const ScriptEnd&) {
        return {Outcome::script_ended, 0};
    } catch (const ProgramEnd& end) {
        return {Outcome::program_ended, end.status};
    }
}

RunResult Session::run_program(std::vector<const char*> args) {
    // The program name takes argv[0], so a call without arguments passes a count of 1.
    args.insert(args.begin(), "teamdisk");
    int status = -1;
    RunResult r =
        run([&] { status = td::run_program(static_cast<int>(args.size()), args.data()); });
    // A ProgramEnd already brought its own status, and status is still -1 in that case.
    if (r.outcome == Outcome::returned) r.status = status;
    return r;
}

std::string Session::text(int row, int column, int length) const {
    std::string s;
    // Stops at the right edge: text(1, 78, 10) returns three characters. The screen itself is
    // indexed from 0.
    for (int c = column; c < column + length && c <= 80; ++c)
        s.push_back(static_cast<char>(platform_state.screen.at(row - 1, c - 1).ch));
    return s;
}

std::string Session::row_text(int row) const {
    return text(row, 1, 80);
}

uint8_t Session::attr(int row, int column) const {
    return platform_state.screen.at(row - 1, column - 1).attr;
}

bool Session::colours(int row, int column, int length, int foreground, int background) const {
    for (int c = column; c < column + length; ++c)
        if (fg(row, c) != foreground || bg(row, c) != background) return false;
    return true;
}

std::pair<int, int> Session::find(const std::string& needle) const {
    for (int r = 1; r <= 25; ++r) {
        // Rows are searched one at a time, so text that wraps onto the next row isn't found.
        const size_t at = row_text(r).find(needle);
        if (at != std::string::npos) return {r, static_cast<int>(at) + 1};
    }
    return {0, 0};
}

std::string Session::screen_dump() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) {
        std::string line = row_text(r);
        for (char& ch : line)
            if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
                ch = '?';
        // The bar shows where the row ends, which makes trailing blanks visible.
        s += line + "|\n";
    }
    return s;
}

std::string Session::path(const std::string& base) const {
    return dir_ + "/" + disk_file_name(base.c_str(), disk_number_);
}

std::vector<uint8_t> Session::file(const std::string& base) const {
    std::ifstream in(path(base), std::ios::binary);
    // A file that can't be opened reads as empty, so a test can't tell it from one of zero length.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Session::write_file(const std::string& base, const std::vector<uint8_t>& bytes) const {
    // Replaces the whole file; shorter contents leave nothing of the old ones behind.
    std::ofstream out(path(base), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace td::test
