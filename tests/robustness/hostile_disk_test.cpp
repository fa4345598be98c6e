// Hostile team disks: damaged demo disks and random ones, driven through every screen of
// the main menu with random keys. Nothing may crash, hang or touch memory outside a
// buffer (the sanitizer build checks the last); ending through the program's own fatal
// error or end is fine, with status 1 and its message both on the screen and on standard
// error.
//
// TEAMDISK_ROBUSTNESS_RUNS sets the runs of each test (a longer hunt), and
// TEAMDISK_ROBUSTNESS_SEED the first seed. A failing run names its seed and damage; when
// a sanitizer ends the process first, TEAMDISK_ROBUSTNESS_VERBOSE names each run before
// it starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "disk/league_table.h"
#include "disk/player_record.h"
#include "disk/team_slots.h"
#include "support/repair_property.h"
#include "support/session.h"
#include "upkeep/disk_check.h"
#include "upkeep/disk_repair.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace td::test {
namespace {

using Bytes = std::vector<uint8_t>;
using DiskImage = std::map<std::string, Bytes>;
using Random = std::mt19937_64;

int env_number(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int runs() {
    return env_number("TEAMDISK_ROBUSTNESS_RUNS", 250);
}

// What the run being made is, for the report when a sanitizer ends the process.
std::string current_case;

#if defined(__SANITIZE_ADDRESS__)
void name_the_case() {
    std::fprintf(stderr, "\nhostile disk run: %s\n", current_case.c_str());
}
#endif

DiskImage read_disk(const Session& s) {
    DiskImage image;
    for (const DiskFileSpec& f : team_disk_files()) image[f.base] = s.file(f.base);
    return image;
}

void write_disk(const Session& s, const DiskImage& image) {
    for (const auto& [base, bytes] : image) s.write_file(base, bytes);
}

// Every file of a demo disk, made once.
const DiskImage& demo_disk() {
    static const DiskImage image = [] {
        Session s;
        fill_demo_disk({7, demo_default_players});
        return read_disk(s);
    }();
    return image;
}

int pick(Random& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// A field of a record file that a damaged disk likes to get wrong.
struct Field {
    const char* base;
    int record_size;
    int offset;
    int width;  // 1 or 2 bytes, little-endian
    std::vector<int> values;
};

// Length bytes at 255, counts and tslots out of range, roster places past PLAYERS,
// references to records that do not exist.
std::vector<Field> fields(int players) {
    const int past = players + 1;
    std::vector<Field> f = {
        {"PLAYERS", player_record_size, 0, 1, {255, 15}},
        {"PLAYERS", player_record_size, 15, 1, {255, 11}},
        {"PLAYERS", player_record_size, PlayerRecord::position_count_offset, 1, {5, 255}},
        {"PLAYERS", player_record_size, PlayerRecord::specialty_count_offset, 1, {5, 255}},
        {"TEAMS", team_record_size, 0, 1, {255}},
        {"TEAMS", team_record_size, 15, 1, {255}},
        {"TEAMS", team_record_size, TeamRecord::tslot_offset, 1, {0, 151, 255}},
        {"TEAMS", team_record_size, TeamRecord::roster_count_offset, 1, {45, 255}},
        {"TSLOTS", 1, 0, 1, {2, 255}},
        {"LOCATORS", 4, 0, 1, {45, 255}},
        {"LOCATORS", 4, 3, 1, {45, 255}},
    };
    for (int i = 0; i < position_entries + 1; ++i)
        f.push_back({"PLAYERS",
                     player_record_size,
                     PlayerRecord::position_entries_offset + 2 * i,
                     1,
                     {0, 16, 255}});
    for (int i = 0; i < specialty_entries; ++i)
        f.push_back({"PLAYERS",
                     player_record_size,
                     PlayerRecord::specialty_entries_offset + 2 * i,
                     1,
                     {0, 12, 255}});
    for (int i = 0; i < rpkcol_rows; ++i)
        f.push_back({"PLAYERS",
                     player_record_size,
                     PlayerRecord::rpkcol_refs_offset + 2 * i,
                     2,
                     {0, -1, 32767, 65535}});
    for (int i = 0; i < stat_kinds; ++i)
        f.push_back({"PLAYERS",
                     player_record_size,
                     PlayerRecord::stat_refs_offset + 2 * i,
                     2,
                     {0, -1, 32767, 65535}});
    for (int k = 0; k < roster_places; ++k)
        f.push_back({"TEAMS",
                     team_record_size,
                     TeamRecord::roster_players_offset + 2 * k,
                     2,
                     {0, past, past + 100, 32767, 65535}});
    for (int i = 0; i < TeamRecord::locator_blocks_offset - TeamRecord::unit_table_offset; i += 7)
        f.push_back({"TEAMS", team_record_size, TeamRecord::unit_table_offset + i, 1, {45, 255}});
    for (int i = 0; i < TeamRecord::roster_players_offset - TeamRecord::locator_blocks_offset;
         i += 5)
        f.push_back(
            {"TEAMS", team_record_size, TeamRecord::locator_blocks_offset + i, 1, {45, 255}});
    for (int l = 0; l < league_count; ++l) {
        f.push_back({"LEAGUE", league_file_size, league_entry_size * l + 1, 1, {3, 255}});
        f.push_back({"LEAGUE", league_file_size, league_entry_size * l + 2, 1, {255}});
        for (int c = 0; c < conferences_per_league; ++c) {
            f.push_back({"LEAGUE", league_file_size, conference_offset(l, c) + 1, 1, {5, 255}});
            f.push_back({"LEAGUE", league_file_size, conference_offset(l, c) + 2, 1, {255}});
            for (int d = 0; d < divisions_per_conference; ++d) {
                f.push_back(
                    {"LEAGUE", league_file_size, division_offset(l, c, d) + 1, 1, {9, 255}});
                f.push_back({"LEAGUE", league_file_size, division_offset(l, c, d) + 2, 1, {255}});
                for (int p = 0; p < places_per_division; ++p)
                    f.push_back({"LEAGUE",
                                 league_file_size,
                                 team_place_offset(l, c, d, p),
                                 2,
                                 {0, 151, 255, 32767, 65535}});
            }
        }
    }
    return f;
}

void set_field(Bytes& b, size_t at, int width, int value) {
    if (at + static_cast<size_t>(width) > b.size()) return;
    b[at] = static_cast<uint8_t>(value & 0xFF);
    if (width == 2) b[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

std::string sort_file(Random& rng) {
    std::vector<std::string> names;
    for (const DiskFileSpec& f : team_disk_files())
        if (std::string(f.base).rfind("SRT_", 0) == 0) names.push_back(f.base);
    return names[static_cast<size_t>(pick(rng, 0, static_cast<int>(names.size()) - 1))];
}

std::string any_file(Random& rng) {
    const auto& files = team_disk_files();
    return files[static_cast<size_t>(pick(rng, 0, static_cast<int>(files.size()) - 1))].base;
}

// One to four kinds of damage to a disk image; returns what was done.
std::string damage(DiskImage& disk, Random& rng) {
    const int players = static_cast<int>(disk["PLAYERS"].size() / player_record_size);
    static const std::vector<Field> all = fields(demo_default_players);
    std::string done;
    for (int n = pick(rng, 1, 4); n > 0; --n) {
        switch (pick(rng, 0, 5)) {
            case 0: {  // a field of one record, or of every record
                const Field& f = all[static_cast<size_t>(pick(rng, 0, int(all.size()) - 1))];
                Bytes& b = disk[f.base];
                const int records = static_cast<int>(b.size()) / f.record_size;
                if (records == 0) break;
                int value = f.values[static_cast<size_t>(pick(rng, 0, int(f.values.size()) - 1))];
                if (value == demo_default_players + 1) value = players + 1;
                const bool every = pick(rng, 0, 3) == 0;
                const int r = pick(rng, 0, records - 1);
                for (int i = every ? 0 : r; i < (every ? records : r + 1); ++i)
                    set_field(b, static_cast<size_t>(i) * f.record_size + f.offset, f.width, value);
                done += std::string(" ") + f.base + "@" + std::to_string(f.offset) + "=" +
                        std::to_string(value) + (every ? "(all)" : "");
                break;
            }
            case 1: {  // index entries of 0 and 65,535
                const std::string base = sort_file(rng);
                Bytes& b = disk[base];
                for (int k = pick(rng, 1, 8); k > 0 && b.size() >= 2; --k)
                    set_field(b, static_cast<size_t>(pick(rng, 0, int(b.size()) / 2 - 1)) * 2, 2,
                              pick(rng, 0, 1) ? 0 : 65535);
                done += " " + base + " entries 0/65535";
                break;
            }
            case 2: {  // a short file
                const std::string base = any_file(rng);
                Bytes& b = disk[base];
                if (b.empty()) break;
                b.resize(static_cast<size_t>(pick(rng, 0, int(b.size()) - 1)));
                done += " " + base + " cut to " + std::to_string(b.size());
                break;
            }
            case 3: {  // a file a little too long, by a part of a record
                const std::string base = any_file(rng);
                for (int k = pick(rng, 1, 37); k > 0; --k)
                    disk[base].push_back(static_cast<uint8_t>(pick(rng, 0, 255)));
                done += " " + base + " lengthened";
                break;
            }
            default: {  // random bytes anywhere
                const std::string base = any_file(rng);
                Bytes& b = disk[base];
                if (b.empty()) break;
                for (int k = pick(rng, 1, 64); k > 0; --k)
                    b[static_cast<size_t>(pick(rng, 0, int(b.size()) - 1))] =
                        static_cast<uint8_t>(pick(rng, 0, 255));
                done += " " + base + " flipped";
                break;
            }
        }
    }
    return done;
}

// A disk of random files of random lengths, around the sizes the records have.
DiskImage random_disk(Random& rng) {
    DiskImage disk;
    for (const DiskFileSpec& f : team_disk_files()) {
        const int length = pick(rng, 0, 3) == 0 ? f.blank_size : pick(rng, 0, 8000);
        Bytes b(static_cast<size_t>(length));
        const int fill = pick(rng, 0, 2);  // zeros, all 255, random
        for (uint8_t& c : b)
            c = fill == 0 ? 0 : fill == 1 ? 255 : static_cast<uint8_t>(pick(rng, 0, 255));
        disk[f.base] = b;
    }
    return disk;
}

// Random keys after a way into one menu item: mostly the keys its screens answer to.
std::vector<Keystroke> random_keys(Random& rng, int item) {
    static const std::vector<Keystroke> keys = {
        Enter,         Enter,         Enter,         Esc,           Up,
        Down,          Down,          PgUp,          PgDn,          Home,
        End,           Left,          Right,         Space,         Backspace,
        F(1),          char_key('y'), char_key('n'), char_key('1'), char_key('2'),
        char_key('9'), char_key('0'),
    };
    static const std::string letters = "ARSFTEDXCUBMQWLOV";
    // A key for the title, then the item.
    std::vector<Keystroke> script = {Space, char_key(static_cast<uint8_t>('0' + item))};
    if (item == 6 && pick(rng, 0, 1)) {  // FROM the other damaged disk, in B
        script.push_back(char_key('B'));
        script.push_back(Enter);
    }
    for (int i = pick(rng, 0, 4); i > 0; --i) script.push_back(Enter);
    for (int i = pick(rng, 10, 120); i > 0; --i) {
        if (pick(rng, 0, 2) == 0)
            script.push_back(char_key(static_cast<uint8_t>(
                letters[static_cast<size_t>(pick(rng, 0, int(letters.size()) - 1))])));
        else
            script.push_back(keys[static_cast<size_t>(pick(rng, 0, int(keys.size()) - 1))]);
    }
    return script;
}

// Runs the code with standard error going to a file; what was written there.
RunResult with_stderr_taken(const std::function<RunResult()>& code, std::string& taken) {
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    if (file) dup2(fileno(file), STDERR_FILENO);
    const RunResult r = code();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    if (!file) return r;
    std::rewind(file);
    char buffer[512];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file)) taken.append(buffer, n);
    std::fclose(file);
    return r;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Runs the program on the disk with random keys, a second damaged disk in B for merges.
void drive(const DiskImage& disk, const DiskImage& other, Random& rng, const std::string& what) {
    Session s;
    write_disk(s, disk);
    const std::string b = s.dir() + "/B";
    std::filesystem::create_directory(b);
    std::string error;
    ASSERT_TRUE(create_blank_disk(b, 1002, error)) << error;
    for (const auto& [base, bytes] : other) {
        FILE* f = std::fopen((b + "/" + disk_file_name(base.c_str(), 1002)).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Now and then a data file is missing as well: the run ends through the fatal path.
    std::string removed;
    if (pick(rng, 0, 5) == 0) {
        removed = disk_file_name(any_file(rng).c_str(), s.disk_number());
        std::filesystem::remove(s.dir() + "/" + removed);
        removed = "; " + removed + " missing";
    }
    const int item = pick(rng, 1, 6);
    current_case = what + removed + "; menu item " + std::to_string(item);
    SCOPED_TRACE(current_case);
    if (std::getenv("TEAMDISK_ROBUSTNESS_VERBOSE"))
        std::fprintf(stderr, "%s\n", current_case.c_str());
    const std::vector<Keystroke> keys = random_keys(rng, item);
    for (const Keystroke& k : keys) s.keys({k});
    std::string reported;
    const RunResult r = with_stderr_taken([&] { return s.run_program(); }, reported);
    // A run ends normally with status 0; one that ends through a failure ends with
    // status 1 and says why, on standard error and on the screen (the fatal window, or
    // the plain output at the cursor).
    if (r.outcome != Outcome::script_ended && r.status != 0) {
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> said = words_of(reported);
        EXPECT_FALSE(said.empty()) << "a failure without a message\n" << s.screen_dump();
        std::string screen;
        for (int row = 1; row <= 25; ++row) screen += s.text(row, 1, 80) + "\n";
        for (const std::string& w : said)
            EXPECT_NE(screen.find(w), std::string::npos)
                << "\"" << w << "\" of \"" << reported << "\" is not on the screen\n"
                << s.screen_dump();
    }
}

class HostileDisk : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(name_the_case);
#endif
        demo_disk();
    }
    void TearDown() override {
        current_case.clear();
    }
    uint64_t first_seed() const {
        return static_cast<uint64_t>(env_number("TEAMDISK_ROBUSTNESS_SEED", 1));
    }
};

TEST_F(HostileDisk, DamagedDemoDisksThroughEveryScreen) {
    for (int run = 0; run < runs(); ++run) {
        const uint64_t seed = first_seed() + static_cast<uint64_t>(run);
        Random rng(seed);
        DiskImage disk = demo_disk();
        DiskImage other = demo_disk();
        const std::string what = "damaged demo disk, seed " + std::to_string(seed) + ":" +
                                 damage(disk, rng) + " / B:" + damage(other, rng);
        drive(disk, other, rng, what);
        if (HasFatalFailure()) return;
    }
}

TEST_F(HostileDisk, RandomDisksThroughEveryScreen) {
    for (int run = 0; run < runs(); ++run) {
        const uint64_t seed = first_seed() + 100000 + static_cast<uint64_t>(run);
        Random rng(seed);
        const DiskImage disk = random_disk(rng);
        DiskImage other = demo_disk();
        const std::string what = "random disk, seed " + std::to_string(seed);
        drive(disk, pick(rng, 0, 1) ? random_disk(rng) : other, rng, what);
        if (HasFatalFailure()) return;
    }
}

// Repair never makes a damaged demo disk, or a random one, worse: it never ends through the
// program's fatal paths, no team record that the check found sound before it differs after it, no
// tslot in use that a place names is free after it, what it leaves is what the check
// then finds, and a second repair has nothing to mend. A fifth of the runs of the other
// tests, each a check, a repair, a check and a repair.
TEST_F(HostileDisk, RepairNeverMakesADamagedDiskWorse) {
    const int repair_runs = std::max(1, runs() / 5);
    for (int run = 0; run < repair_runs; ++run) {
        const uint64_t seed = first_seed() + 200000 + static_cast<uint64_t>(run);
        Random rng(seed);
        // Every fourth a disk of random files.
        const bool random = run % 4 == 3;
        DiskImage disk = random ? random_disk(rng) : demo_disk();
        current_case = random ? "repair of a random disk, seed " + std::to_string(seed)
                              : "repair of a damaged demo disk, seed " + std::to_string(seed) +
                                    ":" + damage(disk, rng);
        SCOPED_TRACE(current_case);
        if (std::getenv("TEAMDISK_ROBUSTNESS_VERBOSE"))
            std::fprintf(stderr, "%s\n", current_case.c_str());
        Session s;
        write_disk(s, disk);
        std::vector<Finding> found;
        ASSERT_EQ(s.run([&] { found = check_disk(); }).outcome, Outcome::returned);
        RepairReport report;
        ASSERT_EQ(s.run([&] { report = repair_disk(); }).outcome, Outcome::returned);
        EXPECT_EQ(report.failed, std::vector<std::string>{});
        const DiskImage repaired = read_disk(s);
        EXPECT_EQ(repair_harm(disk, found, repaired), "");

        std::vector<Finding> after;
        ASSERT_EQ(s.run([&] { after = check_disk(); }).outcome, Outcome::returned);
        std::string left, errors;
        for (const Finding& f : report.left) left += finding_line(f) + "\n";
        for (const Finding& f : after)
            if (f.severity == Severity::error) errors += finding_line(f) + "\n";
        EXPECT_EQ(errors, left);

        RepairReport again;
        ASSERT_EQ(s.run([&] { again = repair_disk(); }).outcome, Outcome::returned);
        std::string done;
        for (const std::string& line : again.done) done += line + "\n";
        EXPECT_EQ(done, "");
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace td::test
