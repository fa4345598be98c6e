// What the benchmarks set up alike: a fresh directory, a demo disk in it made current, and
// keystrokes run through the headless console until its script is used up.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace td::bench {

// Where the benchmarks' disks go: TEAMDISK_BENCH_DIR, else the current directory.
inline std::string bench_root() {
    const char* dir = std::getenv("TEAMDISK_BENCH_DIR");
    return dir && *dir ? dir : std::filesystem::current_path().string();
}

// A fresh directory below the root, named from the prefix, removed at the end. The merge's
// paths are typed at its prompt, which takes short ones: a short prefix by default.
class BenchDir {
public:
    explicit BenchDir(const std::string& root = bench_root(), const std::string& prefix = "tdh") {
        std::string pattern = root + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(dir_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
};

// A demo disk of the number made in dir, which becomes the current directory.
inline void make_demo(const std::string& dir, int number = 1001, DemoSettings settings = {}) {
    std::string error;
    std::filesystem::create_directories(dir);
    if (!create_blank_disk(dir, number, error)) std::abort();
    std::filesystem::current_path(dir);
    reset_program_state();
    fill_demo_disk(settings);
    reset_program_state();
}

// Runs the screen on these keys until the script is used up; the program's end is a fault.
template <typename F>
void run_keys(ScriptedConsole& console, const std::vector<Keystroke>& keys, F screen) {
    console.push(keys);
    try {
        screen();
    } catch (const ScriptEnd&) {
    } catch (const ProgramEnd&) {
        std::abort();
    }
}

// A demo disk in a fresh directory under /tmp, made current, with the console set.
class DemoDiskBench {
public:
    DemoDiskBench() : dir_("/tmp", "teamdisk-bench") {
        make_demo(dir_.path());
        set_console(&console_);
    }
    ~DemoDiskBench() { set_console(nullptr); }

    template <typename F>
    void run(const std::vector<Keystroke>& k, F screen) {
        run_keys(console_, k, screen);
    }

private:
    BenchDir dir_;
    ScriptedConsole console_;
};

}  // namespace td::bench
