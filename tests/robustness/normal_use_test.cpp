// Random sessions of normal use: the program's own screens, driven headless with the keys
// a user presses, from a demo disk and from a blank one: leagues, conferences, divisions
// and teams created, renamed and dropped, standings and years edited, players drafted and
// removed (each batch settled), units filled with F, both duplications, and merges of a
// team from a second demo disk. After every menu item the check must find no error on
// the disk: a disk that only the program's own functions have changed is sound.
//
// TEAMDISK_NORMAL_USE_RUNS sets the sessions of each test and TEAMDISK_NORMAL_USE_SEED
// the first seed; TEAMDISK_NORMAL_USE_VERBOSE names each menu item before it runs. A
// failing item names its seed, its step and its keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "demo/demo_disk.h"
#include "disk/blank_disk.h"
#include "disk/disk_files.h"
#include "screen/video.h"
#include "support/session.h"
#include "upkeep/disk_check.h"

namespace td::test {
namespace {

using Bytes = std::vector<uint8_t>;
using DiskImage = std::map<std::string, Bytes>;
using Random = std::mt19937_64;
using Keys = std::vector<Keystroke>;

int env_number(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int pick(Random& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool chance(Random& rng, int percent) {
    return pick(rng, 1, 100) <= percent;
}

void add(Keys& keys, const Keystroke& k, int times = 1) {
    for (int i = 0; i < times; ++i) keys.push_back(k);
}

void type(Keys& keys, const std::string& text) {
    for (char ch : text) keys.push_back(char_key(static_cast<uint8_t>(ch)));
}

Keystroke digit(int n) {
    return char_key(static_cast<uint8_t>('0' + n));
}

// A name of one to `longest` letters (a blank now and then), after a few backspaces
// into what the editor starts from; then Enter.
void name(Keys& keys, Random& rng, int longest) {
    add(keys, Backspace, pick(rng, 0, 6));
    const int length = pick(rng, 1, longest);
    std::string text;
    for (int i = 0; i < length; ++i)
        text.push_back(i > 0 && chance(rng, 10) ? ' ' : static_cast<char>('A' + pick(rng, 0, 25)));
    type(keys, text);
    add(keys, Enter);
}

// What exists in a LEAGUE file, read at its offsets, so that the keys can go where there
// is something to work on most of the time.
struct View {
    bool league[6] = {};
    bool conference[6][2] = {};
    bool division[6][2][4] = {};
    int teams[6][2][4] = {};
    int teams_in(int l, int c) const {
        int n = 0;
        for (int d = 0; d < 4; ++d) n += division[l][c][d] ? teams[l][c][d] : 0;
        return n;
    }
};

View view_of(const Bytes& league) {
    View v;
    if (league.size() < 6168) return v;
    for (int l = 0; l < 6; ++l) {
        v.league[l] = league[static_cast<size_t>(1028 * l)] == 1;
        for (int c = 0; c < 2; ++c) {
            v.conference[l][c] =
                v.league[l] && league[static_cast<size_t>(1028 * l + 500 * c + 28)] == 1;
            for (int d = 0; d < 4; ++d) {
                const size_t at = static_cast<size_t>(1028 * l + 500 * c + 118 * d + 56);
                v.division[l][c][d] = v.conference[l][c] && league[at] == 1;
                v.teams[l][c][d] = league[at + 1];
            }
        }
    }
    return v;
}

// One of `count` places (0-based): mostly one for which `wanted` holds, when there is one.
template <typename Wanted>
int choose(Random& rng, int count, Wanted wanted, int percent = 85) {
    std::vector<int> good;
    for (int i = 0; i < count; ++i)
        if (wanted(i)) good.push_back(i);
    if (!good.empty() && chance(rng, percent))
        return good[static_cast<size_t>(pick(rng, 0, static_cast<int>(good.size()) - 1))];
    return pick(rng, 0, count - 1);
}

// Back to the main menu from any list, message box or warning, and out of the program.
void leave_program(Keys& keys) {
    for (int round = 0; round < 2; ++round) {
        add(keys, Esc, 6);
        add(keys, Space);
        type(keys, "7");
    }
}

// The team picker of items 2, 3, 5 and 6: a league, maybe the other conference, a team;
// mostly a league and conference that hold teams.
void pick_a_team(Keys& keys, Random& rng, const View& v) {
    const int l = choose(rng, 6, [&](int i) { return v.teams_in(i, 0) + v.teams_in(i, 1) > 0; });
    const int c = choose(rng, 2, [&](int i) { return v.teams_in(l, i) > 0; });
    add(keys, digit(l + 1));
    add(keys, Enter);
    if (c == 1) add(keys, Space);
    add(keys, Enter);
    add(keys, Down, pick(rng, 0, std::max(0, v.teams_in(l, c) - 1)));
    add(keys, Enter);
}

// Item 1: down to a league, conference, division or team list, creating on the way now
// and then, and one command there.
std::string create_rename_drop(Keys& keys, Random& rng, const View& v, bool new_team) {
    type(keys, " 1");
    static const int places[4] = {6, 2, 4, 8};
    static const int name_limits[3] = {24, 24, 18};
    const int depth = new_team ? 3 : pick(rng, 0, 3);
    int at[3] = {};
    const int command = new_team ? 0 : pick(rng, 0, depth == 3 ? 5 : 2);
    for (int level = 0; level <= depth; ++level) {
        // Mostly an entry that exists; for a create at the last level mostly an empty one.
        auto exists = [&](int i) {
            switch (level) {
                case 0:
                    return v.league[i];
                case 1:
                    return v.conference[at[0]][i];
                case 2:
                    return v.division[at[0]][at[1]][i];
                default:
                    return i < v.teams[at[0]][at[1]][at[2]];
            }
        };
        const bool creating = level == depth && command == 0;
        const int i = choose(
            rng, places[level], [&](int k) { return exists(k) != creating; },
            level == depth ? 70 : 85);
        if (level < 3) at[level] = i;
        add(keys, digit(i + 1));
        if (level == depth) break;
        if (!exists(i)) {
            type(keys, "C");
            name(keys, rng, name_limits[level]);
        }
        add(keys, Enter);
    }
    std::string what = "level " + std::to_string(depth) + " ";
    switch (command) {
        case 0:
        case 1:
            what += command == 0 ? "create" : "rename";
            type(keys, command == 0 ? "C" : "R");
            if (depth == 3) {
                name(keys, rng, 14);  // city
                name(keys, rng, 14);  // nickname
            } else {
                name(keys, rng, name_limits[depth]);
            }
            break;
        case 2:
            what += "drop";
            type(keys, "D");
            type(keys, chance(rng, 75) ? "y" : "n");
            break;
        case 3:
        case 4: {
            what += "standings";
            for (int i = pick(rng, 1, 3); i > 0; --i) {
                type(keys, std::string(1, "WLT"[pick(rng, 0, 2)]));
                type(keys, std::to_string(pick(rng, 0, 99)));
                add(keys, Enter);
            }
            break;
        }
        default:
            what += "year";
            type(keys, "Y");
            add(keys, Backspace, 4);
            type(keys, std::to_string(pick(rng, 1950, 2030)));
            add(keys, Enter);
            break;
    }
    // Enter leaves the team list with its standings sorted; Esc the lists above it.
    if (depth == 3 && chance(rng, 50)) add(keys, Enter);
    return what;
}

// Item 2: players added with the pool cursor moving only forward, places removed now and
// then; every change of mode and the Esc at the end settle the batch.
std::string draft(Keys& keys, Random& rng, const View& v) {
    type(keys, " 2");
    pick_a_team(keys, rng, v);
    for (int i = pick(rng, 1, 8); i > 0; --i) {
        if (chance(rng, 75)) {
            if (chance(rng, 80))
                add(keys, Down, pick(rng, 1, 15));
            else
                add(keys, PgDn, pick(rng, 1, 2));
            type(keys, "A");
        } else {
            type(keys, "R");
            type(keys, std::to_string(pick(rng, 1, 44)));
            add(keys, Enter);
        }
    }
    add(keys, Esc);
    return "draft";
}

// Item 3: a unit chosen, filled with F, slots dropped, other units chosen and filled.
std::string units(Keys& keys, Random& rng, const View& v) {
    type(keys, " 3");
    pick_a_team(keys, rng, v);
    type(keys, std::string(1, static_cast<char>('A' + pick(rng, 0, 12))));
    for (int i = pick(rng, 1, 8); i > 0; --i) {
        switch (pick(rng, 0, 4)) {
            case 0:
            case 1:
                type(keys, "F");
                break;
            case 2:
                type(keys, "C");
                type(keys, std::string(1, static_cast<char>('A' + pick(rng, 0, 12))));
                break;
            case 3:
                add(keys, Down, pick(rng, 0, 10));
                type(keys, "D");
                break;
            default:
                type(keys, "U");
                break;
        }
    }
    add(keys, Esc);
    return "units";
}

// Item 4: one league copied into another place.
std::string duplicate_league(Keys& keys, Random& rng, const View& v) {
    type(keys, " 4");
    add(keys, digit(choose(rng, 6, [&](int i) { return v.league[i]; }) + 1));
    add(keys, Enter);
    add(keys, digit(choose(rng, 6, [&](int i) { return !v.league[i]; }) + 1));
    add(keys, Enter);
    return "duplicate league";
}

// A division to put a team in: mostly one that exists and has room, by the digits of
// the selection lists.
void pick_a_division(Keys& keys, Random& rng, const View& v, bool space_for_second) {
    auto room = [&](int l, int c, int d) { return v.division[l][c][d] && v.teams[l][c][d] < 8; };
    const int l = choose(rng, 6, [&](int i) {
        for (int c = 0; c < 2; ++c)
            for (int d = 0; d < 4; ++d)
                if (room(i, c, d)) return true;
        return false;
    });
    const int c = choose(rng, 2, [&](int i) {
        for (int d = 0; d < 4; ++d)
            if (room(l, i, d)) return true;
        return false;
    });
    const int d = choose(rng, 4, [&](int i) { return room(l, c, i); });
    add(keys, digit(l + 1));
    add(keys, Enter);
    if (space_for_second) {
        if (c == 1) add(keys, Space);
    } else {
        add(keys, digit(c + 1));
    }
    add(keys, Enter);
    add(keys, digit(d + 1));
    if (!space_for_second) add(keys, Enter);
}

// Item 5: one team copied into a division.
std::string duplicate_team(Keys& keys, Random& rng, const View& v) {
    type(keys, " 5");
    // The team by the selection lists: league, conference, division, place.
    const int l = choose(rng, 6, [&](int i) { return v.teams_in(i, 0) + v.teams_in(i, 1) > 0; });
    const int c = choose(rng, 2, [&](int i) { return v.teams_in(l, i) > 0; });
    const int d =
        choose(rng, 4, [&](int i) { return v.division[l][c][i] && v.teams[l][c][i] > 0; });
    for (int n : {l, c, d, pick(rng, 0, std::max(0, std::min(v.teams[l][c][d], 8) - 1))}) {
        add(keys, digit(n + 1));
        add(keys, Enter);
    }
    pick_a_division(keys, rng, v, false);
    return "duplicate team";
}

// Item 6: a team of the other demo disk merged onto this one.
std::string merge(Keys& keys, Random& rng, const View& v, const View& from_view,
                  const std::string& from, const std::string& to) {
    type(keys, " 6");
    add(keys, Backspace, 40);
    type(keys, from);
    add(keys, Enter);
    add(keys, Backspace, 40);
    type(keys, to);
    add(keys, Enter);
    add(keys, Space);  // the FROM disk is in place
    pick_a_team(keys, rng, from_view);
    add(keys, Space);  // the TO disk is in place
    pick_a_division(keys, rng, v, true);
    return "merge";
}

DiskImage read_disk(const Session& s) {
    DiskImage image;
    for (const DiskFileSpec& f : team_disk_files()) image[f.base] = s.file(f.base);
    return image;
}

std::string key_text(const Keys& keys) {
    std::string text;
    for (const Keystroke& k : keys) {
        if (k.ch >= 32 && k.ch < 127)
            text.push_back(static_cast<char>(k.ch));
        else if (k.ch == 13)
            text += "<Enter>";
        else if (k.ch == 27)
            text += "<Esc>";
        else if (k.ch == 8)
            text += "<BS>";
        else
            text += "<" + std::to_string(k.scan) + ">";
    }
    return text;
}

// The errors the check finds on the disk in the current directory, one line each.
std::vector<Finding> errors_on_disk(Session& s) {
    std::vector<Finding> found, errors;
    EXPECT_EQ(s.run([&] { found = check_disk(); }).outcome, Outcome::returned);
    for (const Finding& f : found)
        if (f.severity == Severity::error) errors.push_back(f);
    return errors;
}

struct Tally {
    int items = 0;
};

// One session: `steps` menu items on the disk of the session, which starts as a demo disk
// or a blank one; a demo disk of number 1002 in B is the FROM disk of the merges.
void run_session(uint64_t seed, bool demo, int steps, Tally& tally) {
    Random rng(seed);
    Session s;
    const std::string home = s.dir();
    const std::string b = home + "/B";
    std::filesystem::create_directory(b);
    std::string error;
    ASSERT_TRUE(create_blank_disk(b, 1002, error)) << error;
    std::filesystem::current_path(b);
    ASSERT_EQ(s.run([&] { fill_demo_disk({seed + 1, 960}); }).outcome, Outcome::returned);
    View from_view;
    {
        std::vector<uint8_t> league;
        read_whole_file("LEAGUE.002", league);  // in B, the current directory
        from_view = view_of(league);
    }
    std::filesystem::current_path(home);
    if (demo) {
        ASSERT_EQ(s.run([&] { fill_demo_disk({seed, 960}); }).outcome, Outcome::returned);
    }
    ASSERT_TRUE(errors_on_disk(s).empty());

    for (int step = 0; step < steps; ++step) {
        Keys keys;
        std::string what;
        const View v = view_of(s.file("LEAGUE"));
        int teams = 0;
        for (int l = 0; l < 6; ++l) teams += v.teams_in(l, 0) + v.teams_in(l, 1);
        // A disk with few teams gets teams first, made or merged.
        int kind = pick(rng, 0, 99);
        if (teams < 4 && kind >= 30) kind = chance(rng, 50) ? 200 : 95;
        if (kind == 200)
            what = create_rename_drop(keys, rng, v, true);
        else if (kind < 30)
            what = create_rename_drop(keys, rng, v, false);
        else if (kind < 52)
            what = draft(keys, rng, v);
        else if (kind < 67)
            what = units(keys, rng, v);
        else if (kind < 75)
            what = duplicate_league(keys, rng, v);
        else if (kind < 87)
            what = duplicate_team(keys, rng, v);
        else
            what = merge(keys, rng, v, from_view, b, home);
        leave_program(keys);
        const std::string name = std::string(demo ? "demo" : "blank") + " disk, seed " +
                                 std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                                 what + "; keys " + key_text(keys);
        SCOPED_TRACE(name);
        if (std::getenv("TEAMDISK_NORMAL_USE_VERBOSE")) std::fprintf(stderr, "%s\n", name.c_str());

        const DiskImage before = read_disk(s);
        reset_program_state();  // each item as in a program started afresh
        for (const Keystroke& k : keys) s.keys({k});
        const RunResult r = s.run_program();
        // A merge leaves the program where it ended; every item starts on this disk.
        std::filesystem::current_path(home);
        // The keys the item did not need go with it.
        s.run([&] {
            while (s.keys_left() > 0) read_key();
        });
        ASSERT_EQ(r.outcome, Outcome::returned) << s.screen_dump();
        ASSERT_EQ(r.status, 0) << s.screen_dump();
        ++tally.items;

        if (std::getenv("TEAMDISK_NORMAL_USE_VERBOSE")) {
            const DiskImage after = read_disk(s);
            std::string changed;
            for (const auto& [base, bytes] : after)
                if (before.at(base) != bytes) changed += " " + base;
            std::fprintf(stderr, "  changed:%s\n", changed.empty() ? " nothing" : changed.c_str());
        }
        const std::vector<Finding> errors = errors_on_disk(s);
        std::string lines;
        for (const Finding& f : errors) lines += finding_line(f) + "\n";
        ASSERT_EQ(lines, "");
    }
}

TEST(NormalUse, RandomSessionsLeaveNoErrorOnTheDisk) {
    const int runs = env_number("TEAMDISK_NORMAL_USE_RUNS", 4);
    const uint64_t first = static_cast<uint64_t>(env_number("TEAMDISK_NORMAL_USE_SEED", 1));
    Tally tally;
    for (int run = 0; run < runs; ++run) {
        const uint64_t seed = first + static_cast<uint64_t>(run);
        run_session(seed, run % 2 == 0, 20, tally);
        if (HasFatalFailure()) return;
    }
    // Most items must have run and counted.
    EXPECT_GT(tally.items, runs * 10);
    if (std::getenv("TEAMDISK_NORMAL_USE_VERBOSE")) std::fprintf(stderr, "%d items\n", tally.items);
}

}  // namespace
}  // namespace td::test
