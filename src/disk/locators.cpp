#include "disk/locators.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "disk/league_table.h"
#include "disk/player_record.h"
#include "disk/team_file.h"
#include "disk/team_slots.h"
#include "screen/video.h"

namespace td {

LocatorState locator_state;
void reset_locator_state() {
    locator_state = LocatorState{};
}

namespace {

constexpr int block_bytes = locator_categories * locator_block_size;

struct Candidate {
    int value;
    int place;  // roster place 1..44
};

// One category's summary: the contributing players' values in roster order.
void summarise(uint8_t* block, std::vector<Candidate> candidates) {
    // The total is taken before sorting: from the first contributors in roster order.
    int total = 0;
    for (size_t l = 0; l < candidates.size() && l < locator_pairs; ++l)
        total += candidates[l].value;
    block[0] = static_cast<uint8_t>(locator_band(total));
    block[1] = static_cast<uint8_t>(total & 0xFF);

    // Largest first; equal values keep their roster order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
    int running = 0;
    for (size_t l = 0; l < locator_pairs; ++l) {
        const bool used = l < candidates.size();
        if (used) running += candidates[l].value;
        block[2 + 2 * l] = static_cast<uint8_t>(running & 0xFF);
        block[3 + 2 * l] = static_cast<uint8_t>(used ? candidates[l].place : 0);
    }
}

}  // namespace

int locator_band(int total) {
    if (total <= 36) return 1;
    if (total >= 100) return 9;
    return 2 + (total - 37) / 9;
}

namespace {

// The table as a file in memory, for reading like the file it stands for.
DiskFile table_in_memory(const std::string& name, const std::vector<uint8_t>& table) {
    const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
    File file(fd, name);
    if (fd < 0 || file.write(table.data(), table.size()) != static_cast<int64_t>(table.size()))
        fatal_error(format_message("\ncould not open %s\n", name.c_str()));
    return DiskFile(std::move(file));
}

DiskFile kept_in_memory(const std::string& name) {
    return DiskFile(File(fcntl(locator_state.in_memory.fd(), F_DUPFD_CLOEXEC, 0), name));
}

}  // namespace

DiskFile open_locator_file(const char* base, Access access) {
    const std::string name = disk_file_name(base);
    if (access == Access::read && locator_state.in_memory.is_open() &&
        locator_state.in_memory.name() == name && !dos::find_file(name))
        return kept_in_memory(name);
    if (!dos::find_file(name)) return rebuild_locators(name, access);
    return open_disk_file_named(name, access);
}

namespace {

// The team's summaries from the entries of LOCATORS in `locators` (the file's bytes).
void summarise_team(TeamRecord& team, const std::vector<uint8_t>& locators) {
    // A damaged roster count still only covers the 44 places.
    const int count = std::min(team.roster_count(), roster_places);
    std::vector<std::array<uint8_t, locator_entry_size>> entries(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k) {
        const int pindex = team.roster_player(k);
        auto& entry = entries[static_cast<size_t>(k - 1)];
        entry.fill(0);  // an entry the file does not hold counts as zero
        if (pindex < 1) fatal_error(" redo_locators: lseek error ");
        const size_t at = static_cast<size_t>(pindex - 1) * locator_entry_size;
        if (at < locators.size())
            std::copy_n(locators.begin() + static_cast<ptrdiff_t>(at),
                        std::min(entry.size(), locators.size() - at), entry.begin());
    }

    for (int i = 0; i < locator_categories; ++i) {
        std::vector<Candidate> candidates;
        for (int k = 1; k <= count; ++k) {
            const int value =
                static_cast<int8_t>(entries[static_cast<size_t>(k - 1)][static_cast<size_t>(i)]);
            if (value > 0) candidates.push_back({value, k});
        }
        summarise(team.locator_block(i), std::move(candidates));
    }
}

}  // namespace

void redo_locators() {
    TeamRecord& team = current_team();
    std::memset(team.locator_block(0), 0, block_bytes);

    // Rebuilding a missing LOCATORS file loads every team and the league table; the team
    // being drafted, and the table the screens stand on, must come through it.
    const TeamRecord kept_team = team;
    const auto kept_table = league_state.league_table;
    DiskFile file = open_locator_file("LOCATORS", Access::read);
    team = kept_team;
    league_state.league_table = kept_table;

    // One read of the whole file rather than one per roster place.
    summarise_team(team, file.read_whole());
}

void redo_locators_from(const std::vector<uint8_t>& locators) {
    TeamRecord& team = current_team();
    std::memset(team.locator_block(0), 0, block_bytes);
    summarise_team(team, locators);
}

int fill_locator_values(const TeamRecord& team, std::vector<uint8_t>& table) {
    const size_t entries = table.size() / locator_entry_size;
    int unfit = 0;
    for (int i = 0; i < locator_categories; ++i) {
        const uint8_t* block =
            &team.bytes[static_cast<size_t>(TeamRecord::locator_blocks_offset + 32 * i)];
        uint8_t previous = 0;
        for (int j = 0; j < locator_pairs; ++j) {
            const int place = block[3 + 2 * j];
            if (place == 0) break;
            const uint8_t bound = block[2 + 2 * j];
            const auto value = static_cast<uint8_t>(bound - previous);
            previous = bound;
            const int pindex = place <= roster_places ? team.roster_player(place) : 0;
            if (pindex < 1 || static_cast<size_t>(pindex) > entries) {
                ++unfit;
                continue;
            }
            table[static_cast<size_t>(pindex - 1) * locator_entry_size + static_cast<size_t>(i)] =
                value;
        }
    }
    return unfit;
}

void fill_locator() {
    // Blocks that do not fit the disk mean the team records and PLAYERS disagree.
    if (fill_locator_values(current_team(), locator_state.locator_table) != 0)
        fatal_error(" fill_locator: pindex bad ");
}

DiskFile rebuild_locators(const std::string& full_name, Access access) {
    load_league_table();
    const int64_t teams = open_disk_file("TEAMS", Access::read).record_count(team_record_size);
    const int64_t players =
        open_disk_file("PLAYERS", Access::read).record_count(player_record_size);

    std::vector<uint8_t>& table = locator_state.locator_table;
    const int64_t bytes = players * locator_entry_size;
    // The table starts clear; the count shows the user that a long rebuild is running.
    table.assign(static_cast<size_t>(bytes), 0);
    for (int64_t n = 1; n <= bytes; ++n) screen_printf("\r %lld ", static_cast<long long>(n));
    screen_printf("\n OK \n");

    // Records past the last tslot belong to no team. A later team wins a player that
    // several teams name.
    const int64_t last = std::min<int64_t>(teams, max_tslots);
    for (int t = 1; t <= last; ++t) {
        load_team(t);
        fill_locator();
    }

    if (access == Access::read && disk_write_protected()) {
        locator_state.in_memory = std::move(table_in_memory(full_name, table).file());
        table.clear();
        table.shrink_to_fit();
        return kept_in_memory(full_name);
    }
    if (!file_is(full_name, table))
        rewrite_disk_file_named(full_name, table, " Could not FINISH LOCATERS file ");
    table.clear();
    table.shrink_to_fit();
    return open_disk_file_named(full_name, access);
}

}  // namespace td
