/*
 * Turns one flat fuzz input into the files of a real team disk, so that the program's own readers
 * can be run on arbitrary bytes. A target names its files, load_input cuts the input by that list
 * and writes each piece into the temporary disk, and run then executes the code under test. The
 * disk directory and the console are shared by the whole process, so each input overwrites its
 * target's files from the one before.
 */
#include "fuzz_disk.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/program_state.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/scripted_console.h"

namespace td::fuzz {

const std::vector<Target>& targets() {
    // The order of names is part of the input format: moving or inserting one sends the bytes of
    // existing inputs to other files.
    static const std::vector<Target> all = {
        {"players", {"PLAYERS"}},
        {"sort_index", {"PLAYERS", "SRT_ALP", "SRT_QB", "SRT_KO"}},
        {"league", {"LEAGUE"}},
        {"teams", {"TSLOTS", "TEAMS"}},
        {"locators", {"TEAMS", "LOCATORS"}},
        {"stats",
         {"PLAYERS", "RPKCOL", "ST_RUSH", "ST_REC", "ST_PASS", "ST_PRET", "ST_KRET", "ST_INT",
          "ST_PUNT", "ST_PK"}},
        {"units", {"TEAMS", "PLAYERS"}},
        // The season file, and a week's results (RESULTS_TEXT) checked against it.
        {"season", {"LEAGUE", "TSLOTS", "TEAMS", "SEASON", "RESULTS_TEXT"}},
        // A file to import (IMPORT_TEXT) onto a pool.
        {"import",
         {"PLAYERS", "LOCATORS", "RPKCOL", "ST_RUSH", "ST_REC", "ST_PASS", "ST_PRET", "ST_KRET",
          "ST_INT", "ST_PUNT", "ST_PK", "IMPORT_TEXT"}},
        // A disk that is dumped and loaded back, and a document to load (DUMP_TEXT).
        {"load",
         {"LEAGUE", "TSLOTS", "TEAMS", "PLAYERS", "LOCATORS", "RPKCOL", "ST_PASS", "DUMP_TEXT"}},
        // The log and the undo history, with a file their changes name.
        {"history", {"TEAMS", "LOG", "UNDO"}},
    };
    return all;
}

const Target& target(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return t;
    std::abort();
}

std::vector<Bytes> split(const uint8_t* data, size_t size, size_t files) {
    std::vector<Bytes> out(files);
    size_t at = 0;
    for (size_t i = 0; i < files && at < size; ++i) {
        size_t length = size - at;
        if (i + 1 < files) {
            // Too few bytes for a length: they are dropped, and this file and those after it stay
            // empty.
            if (size - at < 4) break;
            length = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8 |
                     static_cast<size_t>(data[at + 2]) << 16 |
                     static_cast<size_t>(data[at + 3]) << 24;
            at += 4;
            // Capped by what is left, so the copy ends within data however large the length. For
            // two files, 02 00 00 00 41 42 43 gives 41 42 and then 43.
            if (length > size - at) length = size - at;
        }
        out[i].assign(data + at, data + at + length);
        at += length;
    }
    return out;
}

Bytes join(const std::vector<Bytes>& files) {
    Bytes out;
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t n = files[i].size();
        // The last file gets no length, as split gives it the remainder; a first file of 300 bytes
        // starts with 2C 01 00 00.
        if (i + 1 < files.size())
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back(static_cast<uint8_t>((n >> shift) & 0xFF));
        out.insert(out.end(), files[i].begin(), files[i].end());
    }
    return out;
}

namespace {
ScriptedConsole console;  // no keys: the first key read ends the run
}

void prepare_disk() {
    static bool done = false;
    if (done) return;
    done = true;
    char pattern[] = "/tmp/teamdisk-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    std::string error;
    if (!dir || !create_blank_disk(dir, 1001, error)) {
        std::fprintf(stderr, "fuzz: no team disk: %s\n", error.c_str());
        std::abort();
    }
    std::filesystem::current_path(dir);
    // The directory goes when the fuzzer ends.
    static const std::string keep = dir;
    // The handler can capture nothing, so it reads the path from a static, which was constructed
    // before this registration and so outlives the call.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(keep, ec);
    });
    set_console(&console);
}

void load_input(const Target& t, const uint8_t* data, size_t size) {
    prepare_disk();
    const std::vector<Bytes> files = split(data, size, t.files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        // Opening with "wb" empties the file even when its piece has no bytes, so nothing of the
        // previous input remains.
        FILE* f = std::fopen(disk_file_name(t.files[i].c_str(), 1001).c_str(), "wb");
        if (!f) std::abort();
        if (!files[i].empty()) std::fwrite(files[i].data(), 1, files[i].size(), f);
        std::fclose(f);
    }
    reset_program_state();
}

// Just these two endings count as normal; another exception passes on to the caller.
void run(const std::function<void()>& code) {
    try {
        code();
    } catch (const ProgramEnd&) {
    } catch (const ScriptEnd&) {
    }
}

}  // namespace td::fuzz
