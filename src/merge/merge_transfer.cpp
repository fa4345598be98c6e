#include "merge/merge_transfer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/index_rebuild.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/locators.h"
#include "disk/roster.h"
#include "league/team_picker.h"
#include "merge/merge_paths.h"
#include "platform/dos.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

MergeState merge_state;
void reset_merge_state() {
    merge_state = MergeState{};
}

namespace {

constexpr int pool_capacity = 1449;  // the players a team disk's pool holds
constexpr int rpkcol_block = 200;    // records of RPKCOL compared at a time

MergeSource& src() {
    return merge_state.source;
}

RatingColumnItem& item(int i, int row) {
    return src().items[static_cast<size_t>(3 * (i - 1) + row)];
}

std::string last_name_of(const PlayerRecord& r) {
    return std::string(r.last_name());
}

// A refusal: the message, and the merge ends with nothing written.
int refuse(const char* message) {
    fitted_message_box(message);
    return -1;
}

// The files of one disk that a step of the merge reads or writes, each opened once (and
// its name looked up once) however often the step comes back to them. A scope made while
// another is open joins it: each step opens one, and the merge one around the steps that
// work on the same files.
class OpenFiles {
public:
    OpenFiles() : outer_(current_) {
        if (!outer_) current_ = this;
    }
    ~OpenFiles() {
        if (!outer_) current_ = nullptr;
    }
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    // The file of the base name, opened as `access` asks the first time it is wanted; only
    // within a scope.
    static DiskFile& get(const char* base, Access access) {
        for (Kept& k : current_->files_) {
            if (std::strcmp(k.base, base) != 0) continue;
            // Opened only for reading, and now to be written: opened again for that.
            if (k.access == Access::read && access == Access::read_write) {
                k.file = open_disk_file(base, access);
                k.access = access;
            }
            return k.file;
        }
        current_->files_.push_back({base, access, open_disk_file(base, access)});
        return current_->files_.back().file;
    }

private:
    struct Kept {
        const char* base;
        Access access;
        DiskFile file;
    };
    std::deque<Kept> files_;  // a deque keeps references whole
    OpenFiles* outer_;
    static inline OpenFiles* current_ = nullptr;
};

// A file of the FROM disk read once, whole, into a buffer that is not cleared first; its
// records are then taken from the bytes read.
struct FileImage {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;  // bytes read
    // As DiskFile::read_record reads record n (from 1): what the file holds of it, the rest
    // of the buffer left as it was.
    void read_record(int64_t n, void* buffer, size_t record_size) const {
        if (n < 1) return;
        const auto at = static_cast<uint64_t>(n - 1) * record_size;
        if (at >= size) return;
        std::memcpy(buffer, bytes.get() + at, std::min<uint64_t>(record_size, size - at));
    }
};

FileImage image_of(const char* base) {
    DiskFile& file = OpenFiles::get(base, Access::read);
    const auto length = static_cast<size_t>(std::max<int64_t>(file.size(), 0));
    FileImage image{std::make_unique_for_overwrite<uint8_t[]>(length), 0};
    image.size = file.read_at(0, image.bytes.get(), length);
    return image;
}

int64_t records_in(const char* base, int record_size) {
    return OpenFiles::get(base, Access::read).record_count(static_cast<size_t>(record_size));
}

// Checks the team's roster: places 1..n hold players of PLAYERS, the rest are empty.
int check_roster(int64_t players) {
    const TeamRecord& team = src().team;
    if (src().n > roster_places) return refuse(" The team's roster holds more than 44 players ");
    for (int p = 1; p <= roster_places; ++p) {
        const int pindex = team.roster_player(p);
        if ((p <= src().n) != (pindex != 0))
            return refuse(" The team's roster has gaps: it cannot be merged ");
        if (p <= src().n && (pindex < 0 || pindex > players))
            return refuse(format_message(" Roster place %d names player %d, who is not in PLAYERS ",
                                         p, pindex));
    }
    return 0;
}

// Every record a player refers to must be in its file on the FROM disk.
int check_references(const PlayerRecord& r, int64_t rpkcol_records,
                     const std::array<int64_t, stat_kinds>& stat_records) {
    for (int row = 0; row < rpkcol_rows; ++row) {
        const int ref = r.rpkcol_ref(row);
        if (ref < 1 || ref > rpkcol_records)
            return refuse(format_message(" %s: rating column %d is not in RPKCOL ",
                                         last_name_of(r).c_str(), ref));
    }
    for (int k = 0; k < stat_kinds; ++k) {
        const int ref = r.stat_ref(k);
        if (ref > stat_records[static_cast<size_t>(k)])
            return refuse(format_message(" %s: record %d is not in %s ", last_name_of(r).c_str(),
                                         ref, stat_files[static_cast<size_t>(k)].base));
    }
    return 0;
}

}  // namespace

int read_merge_source() {
    OpenFiles files;
    LeagueState& st = league_state;
    std::array<uint8_t, league_entry_size> entry{};
    open_disk_file("LEAGUE", Access::read)
        .read_at(static_cast<int64_t>(st.current_league) * league_entry_size, entry.data(),
                 entry.size());
    if (entry[0] == 0) {
        dos::console_error("\n  corrupted league structure\n");
        return -1;
    }
    const League league(entry.data());
    const TeamPlace place = league.conference(st.current_conference)
                                .division(st.current_division)
                                .place(st.current_place);
    std::memcpy(src().team_place.data(), place.bytes(), team_place_size);

    const int tslot = place.tslot();
    if (open_disk_file("TEAMS", Access::read)
            .read_record(tslot, src().team.bytes.data(), team_record_size) != team_record_size)
        return refuse(" The team's record is not in TEAMS: it cannot be merged ");
    src().n = src().team.roster_count();
    const int64_t players = records_in("PLAYERS", player_record_size);
    if (check_roster(players) != 0) return -1;
    const int n = src().n;

    src().players.assign(static_cast<size_t>(n), PlayerRecord{});
    {
        const FileImage file = image_of("PLAYERS");
        for (int i = 1; i <= n; ++i)
            file.read_record(src().team.roster_player(i), src().players[i - 1u].bytes.data(),
                             player_record_size);
    }
    const int64_t rpkcol_records = records_in("RPKCOL", rpkcol_record_size);
    std::array<int64_t, stat_kinds> stat_records{};
    for (int k = 0; k < stat_kinds; ++k)
        stat_records[static_cast<size_t>(k)] =
            records_in(stat_files[static_cast<size_t>(k)].base,
                       stat_files[static_cast<size_t>(k)].record_size);
    for (const PlayerRecord& r : src().players)
        if (check_references(r, rpkcol_records, stat_records) != 0) return -1;

    src().locators.assign(static_cast<size_t>(n), {});
    {
        // An entry LOCATORS does not hold counts as zero.
        const FileImage file = image_of("LOCATORS");
        for (int i = 1; i <= n; ++i)
            file.read_record(src().team.roster_player(i), src().locators[i - 1u].data(),
                             locator_entry_size);
    }
    src().items.assign(static_cast<size_t>(3 * n), RatingColumnItem{});
    {
        const FileImage file = image_of("RPKCOL");
        for (int i = 1; i <= n; ++i)
            for (int row = 0; row < rpkcol_rows; ++row)
                file.read_record(src().players[i - 1u].rpkcol_ref(row), item(i, row).bytes.data(),
                                 rpkcol_record_size);
    }
    // Each statistics file is read once, when a player has a record in it.
    std::array<std::optional<FileImage>, stat_kinds> stat_files_read;
    for (PlayerRecord& r : src().players) {
        for (int k = 0; k < stat_kinds; ++k) {
            if (r.stat_ref(k) <= 0) continue;
            StatRecord record(k);
            auto& file = stat_files_read[static_cast<size_t>(k)];
            if (!file) file = image_of(stat_files[static_cast<size_t>(k)].base);
            file->read_record(r.stat_ref(k), record.bytes.data(), record.size());
            auto& list = src().stat_lists[static_cast<size_t>(k)];
            list.push_back(record);
            r.set_stat_ref(k, static_cast<int>(list.size()));
        }
    }
    return 0;
}

int choose_target_division() {
    const Conference conference = current_conference_entry();
    bool any = false;  // a conference the league lacks has none
    for (int d = 0; d < divisions_per_conference && conference.exists(); ++d)
        any = any || conference.division(d).exists();
    if (!any) return refuse(" This conference has no division to put the team in ");

    set_colour(15, 1);
    const int window = open_window(9, 10, 15, 70);
    double_frame(9, 10, 15, 70);
    window_print(window, " Select TARGET division to place MERGE team in ");
    // Each division that exists, under its own number.
    for (int d = 0; d < divisions_per_conference; ++d) {
        const Division division = conference.division(d);
        if (!division.exists()) continue;
        set_cursor(d + 11, 20);
        const std::string name(division.name());
        screen_printf(" %d)  %s ", d + 1, name.c_str());
    }
    int chosen = -1;
    while (chosen == -1) {
        const int ch = read_typed_key();
        if (is_help_key(ch))
            show_help("Target division keys", {{"1 - 4", "Put the merged team in that division"},
                                               {"Esc", "Back to the conferences"},
                                               {"F1 ?", "This help"}});
        if (ch == key_escape) break;
        const int d = ch - '1';
        if (d >= 0 && d < divisions_per_conference && conference.division(d).exists()) chosen = d;
    }
    close_window(window);
    return chosen;
}

// The target's steps go as the team picker's do: Esc at the division goes back to the
// conference overview, Esc there to the league list, and Esc there ends the merge.
int choose_merge_target() {
    LeagueState& st = league_state;
    for (;;) {
        load_league_table();
        set_colour(15, 1);
        int window = open_window(1, 15, 4, 65);
        double_frame(1, 15, 4, 65);
        window_print(window, "  Select TARGET league/conf/div to put MERGE team in ");
        if (pick_league() != 0) {
            close_window(window);
            clear_screen();
            free_team_name_cache();
            return -1;
        }
        load_team_name_cache();
        for (;;) {
            const bool conference_chosen = pick_conference(st.current_league) == 0;
            close_window(window);  // the heading goes with the first overview
            window = -1;
            clear_screen();
            if (!conference_chosen) break;
            for (int d = 0; d < divisions_per_conference; ++d)
                standings_view(st.current_league, st.current_conference, d);
            const int division = choose_target_division();
            clear_screen();
            if (division >= 0) {
                st.current_division = division;
                free_team_name_cache();
                return 0;
            }
        }
    }
}

int check_merge_target() {
    OpenFiles files;
    static const char* const written[] = {"TSLOTS",  "RPKCOL",   "TEAMS",
                                          "PLAYERS", "LOCATORS", "LEAGUE"};
    for (const char* base : written)
        if (!dos::find_file(disk_file_name(base)))
            return refuse(
                format_message(" %s is missing on the TARGET disk ", disk_file_name(base).c_str()));
    for (const StatFileSpec& f : stat_files)
        if (!dos::find_file(disk_file_name(f.base)))
            return refuse(format_message(" %s is missing on the TARGET disk ",
                                         disk_file_name(f.base).c_str()));
    if (current_division_entry().team_count() >= places_per_division)
        return refuse("Target Division is Full!  Delete a Team First");
    if (OpenFiles::get("RPKCOL", Access::read).size() % rpkcol_record_size != 0)
        return refuse(" RPKCOL file was already corrupt! ");
    const int64_t players = records_in("PLAYERS", player_record_size);
    src().pool_before = players;
    if (players + src().n > pool_capacity)
        return refuse(
            format_message(" The TARGET pool holds %lld players: %d more would pass "
                           "its %d ",
                           static_cast<long long>(players), src().n, pool_capacity));
    return 0;
}

void renumber_merge_team() {
    OpenFiles files;
    const int base = static_cast<int>(
        OpenFiles::get("PLAYERS", Access::read_write).record_count(player_record_size));
    src().pool_before = base;
    for (int i = 1; i <= src().n; ++i) src().team.set_roster_player(i, base + i);
    src().team.set_tslot(src().tslot);
    const int disk = read_disk_number();
    for (PlayerRecord& r : src().players) r.set_player_disk(disk);
    TeamPlace(src().team_place.data()).set_tslot(src().tslot);
}

namespace {

// The team's distinct rating columns keyed on their first eight bytes, where columns
// differ most: a record of RPKCOL is looked at through one word and a bit of a filter,
// whatever the size of the file, and compared whole only with the columns that share its
// key, each distinct column once however many players have it. Hashing each record whole
// cost more than the byte-by-byte comparisons it replaced.
class ColumnLookup {
public:
    explicit ColumnLookup(std::vector<RatingColumnItem>& items) : items_(items) {
        std::vector<uint32_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return std::memcmp(items[a].bytes.data(), items[b].bytes.data(), rpkcol_record_size) <
                   0;
        });
        group_of_.resize(items.size());
        for (size_t at = 0; at < order.size(); ++at) {
            const RatingColumnItem& it = items[order[at]];
            if (at == 0 || it.bytes != items[order[at - 1]].bytes) {
                columns_.push_back({it.bytes.data(), key(it.bytes.data())});
                const uint32_t k = columns_.back().key;
                filter_[k / 64] |= uint64_t{1} << (k % 64);
            }
            group_of_[order[at]] = static_cast<uint32_t>(columns_.size() - 1);
        }
        // Columns by key, in an open table at most half full.
        size_t slots = 16;
        while (slots < 2 * columns_.size()) slots *= 2;
        slots_.assign(slots, 0);
        for (size_t c = 0; c < columns_.size(); ++c) {
            size_t s = columns_[c].key & (slots - 1);
            while (slots_[s] != 0) s = (s + 1) & (slots - 1);
            slots_[s] = static_cast<uint32_t>(c + 1);
        }
    }
    // Record `number` of the file, at `bytes`, in block `block` of rpkcol_block records:
    // the column equal to it takes the first such record of a block, and a later block's
    // replaces an earlier one's.
    void offer(const uint8_t* bytes, int64_t number, int64_t block) {
        const uint32_t k = key(bytes);
        if (!(filter_[k / 64] >> (k % 64) & 1)) return;
        const size_t mask = slots_.size() - 1;
        for (size_t s = k & mask; slots_[s] != 0; s = (s + 1) & mask) {
            Column& c = columns_[slots_[s] - 1];
            if (c.key != k || std::memcmp(c.bytes, bytes, rpkcol_record_size) != 0) continue;
            if (c.target == 0 || c.target <= rpkcol_block * block) c.target = number;
            return;
        }
    }
    // Each of the team's columns found in the file takes its record number.
    void settle() {
        for (size_t i = 0; i < items_.size(); ++i) {
            const Column& c = columns_[group_of_[i]];
            if (c.target == 0) continue;
            items_[i].found = true;
            items_[i].target = static_cast<int>(c.target);
        }
    }

private:
    static constexpr int key_bits = 16;
    static uint32_t key(const uint8_t* bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return static_cast<uint32_t>((word * 0x9E3779B97F4A7C15ULL) >> (64 - key_bits));
    }
    struct Column {
        const uint8_t* bytes;
        uint32_t key;
        int64_t target = 0;  // its record in the file; 0 while none is found
    };
    std::vector<RatingColumnItem>& items_;
    std::vector<Column> columns_;
    std::vector<uint32_t> group_of_;  // each item's column
    std::vector<uint32_t> slots_;     // column + 1, 0 for none
    std::array<uint64_t, (1u << key_bits) / 64> filter_{};
};

}  // namespace

int match_rating_columns() {
    OpenFiles files;
    DiskFile& file = OpenFiles::get("RPKCOL", Access::read_write);
    const int64_t length = file.size();
    if (length % rpkcol_record_size != 0) {
        message_box(" RPKCOL file was already corrupt! ");
        return -1;
    }
    const int64_t total = length / rpkcol_record_size;
    ColumnLookup lookup(src().items);
    constexpr size_t block_bytes = static_cast<size_t>(rpkcol_block) * rpkcol_record_size;
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(block_bytes);
    for (int64_t b = 0; b * rpkcol_block < total; ++b) {
        const int64_t m = std::min<int64_t>(rpkcol_block, total - b * rpkcol_block);
        const size_t want = static_cast<size_t>(m) * rpkcol_record_size;
        const size_t got = file.read_at(b * rpkcol_block * rpkcol_record_size, block.get(), want);
        // What a file cut short since its size was taken does not hold reads as zeros.
        std::memset(block.get() + got, 0, want - got);
        for (int64_t k = 1; k <= m; ++k)
            lookup.offer(&block[static_cast<size_t>(k - 1) * rpkcol_record_size],
                         rpkcol_block * b + k, b);
    }
    lookup.settle();
    int64_t next = total;
    for (RatingColumnItem& it : src().items)
        if (!it.found) it.target = static_cast<int>(++next);
    for (int i = 1; i <= src().n; ++i)
        for (int row = 0; row < rpkcol_rows; ++row)
            src().players[i - 1u].set_rpkcol_ref(row, item(i, row).target);
    return 0;
}

void write_merge_target() {
    OpenFiles files;
    // Each file gets its records where their new numbers say, which is its end on a
    // disk whose files hold whole records.
    // The new records of a file follow one another, so each file takes them in one write.
    {
        std::vector<uint8_t> block;
        int first = 0;
        for (const RatingColumnItem& it : src().items) {
            if (it.found) continue;
            if (first == 0) first = it.target;
            block.insert(block.end(), it.bytes.begin(), it.bytes.end());
        }
        if (!block.empty())
            OpenFiles::get("RPKCOL", Access::read_write)
                .write_at(static_cast<int64_t>(first - 1) * rpkcol_record_size, block.data(),
                          block.size());
    }
    OpenFiles::get("TEAMS", Access::read_write)
        .write_record(src().tslot, src().team.bytes.data(), team_record_size);
    for (int k = 0; k < stat_kinds; ++k) {
        const size_t size = static_cast<size_t>(stat_files[static_cast<size_t>(k)].record_size);
        const auto& list = src().stat_lists[static_cast<size_t>(k)];
        // The records go after the last whole record, in the order of the players.
        std::vector<uint8_t> block;
        int64_t next = 0;
        for (PlayerRecord& r : src().players) {
            if (r.stat_ref(k) <= 0) continue;
            if (block.empty())
                next = OpenFiles::get(stat_files[static_cast<size_t>(k)].base, Access::read_write)
                           .record_count(size);
            const StatRecord& record = list[static_cast<size_t>(r.stat_ref(k) - 1)];
            block.insert(block.end(), record.bytes.begin(),
                         record.bytes.begin() + static_cast<ptrdiff_t>(size));
            r.set_stat_ref(k, static_cast<int>(next + static_cast<int64_t>(block.size() / size)));
        }
        if (!block.empty())
            OpenFiles::get(stat_files[static_cast<size_t>(k)].base, Access::read_write)
                .write_at(next * static_cast<int64_t>(size), block.data(), block.size());
    }
    // The team's players were numbered after the last of the pool, one after another.
    if (src().n > 0) {
        std::vector<uint8_t> players, locators;
        for (int i = 1; i <= src().n; ++i) {
            const auto& p = src().players[i - 1u].bytes;
            players.insert(players.end(), p.begin(), p.end());
            const auto& l = src().locators[i - 1u];
            locators.insert(locators.end(), l.begin(), l.end());
        }
        const int64_t first = src().team.roster_player(1) - 1;
        OpenFiles::get("PLAYERS", Access::read_write)
            .write_at(first * player_record_size, players.data(), players.size());
        OpenFiles::get("LOCATORS", Access::read_write)
            .write_at(first * locator_entry_size, locators.data(), locators.size());
    }
    // The team after the division's last occupied place; the division is then sorted by
    // standing and the league table saved.
    Division division = current_division_entry();
    std::memcpy(division.place(division.team_count()).bytes(), src().team_place.data(),
                team_place_size);
    division.set_team_count(division.team_count() + 1);
    sort_division(division);
}

namespace {

// True when the team reached the target; false when the merge ended early.
bool merge_steps(DiskLock& target) {
    if (choose_merge_paths() != 0) return false;
    if (switch_to_disk(MergeDisk::from) != 0) return false;
    // The FROM disk is only read, under a lock it shares with other readers: a program
    // writing there keeps the merge out until it is done.
    DiskLock reading;
    if (!disk_hold_state.held.is_on(".") && reading.take_shared(".") == DiskLock::Outcome::in_use) {
        message_box(" The FROM disk is in use by another program: not merged ");
        return false;
    }
    if (interrupted_change()) {
        // Its files are not what they were before the change, nor what they were to be.
        message_box(" The last change to the FROM disk was interrupted: start teamdisk on it ");
        return false;
    }

    set_colour(15, 1);
    const int window = open_window(1, 15, 4, 65);
    double_frame(1, 15, 4, 65);
    window_print(window, "         Select TEAM for MERGE ");
    const int picked = pick_team();
    close_window(window);
    if (picked < 1) return false;
    {
        OpenFiles from_files;
        if (read_merge_source() != 0) return false;
    }
    reading.release();

    if (switch_to_disk(MergeDisk::to) != 0) return false;
    if (lock_target_disk(target) != 0) return false;
    // A TO disk that may not be written is refused before its places are chosen.
    if (refuse_change({"LEAGUE", "TSLOTS", "TEAMS", "PLAYERS", "RPKCOL", "LOCATORS"})) return false;
    if (choose_merge_target() != 0) return false;
    // Nothing has been written to either disk until every check has passed.
    {
        OpenFiles to_files;
        if (check_merge_target() != 0) return false;
    }
    if (count_free_tslots() == 0) {
        message_box(" no more team slots available ");
        return false;
    }
    // From here on the TO disk changes as one: a failure or a crash before the indexes are
    // brought up to date leaves it as it was.
    Journal journal("merge");
    journal.keeps("TSLOTS").keeps("TEAMS").keeps("LEAGUE");
    journal.appends("RPKCOL").appends("PLAYERS").appends("LOCATORS");
    for (const auto& file : stat_files) journal.appends(file.base);
    journal.derives_indexes();
    journal.begin();
    src().tslot = allocate_tslot();
    if (src().tslot == 0) {
        message_box(" no more team slots available ");
        return false;
    }
    {
        OpenFiles to_files;
        renumber_merge_team();
        if (match_rating_columns() != 0) {
            message_box(" TARGET DISK NOW CORRUPT! ");
            return false;
        }
        write_merge_target();
    }
    // Only the team's players are new to the pool: they are merged into the lists.
    update_sort_indexes(static_cast<size_t>(src().pool_before));
    journal.says(format_message("merged %s %s (tslot %d) from %s: %d players from player %d",
                                std::string(src().team.city()).c_str(),
                                std::string(src().team.nickname()).c_str(), src().tslot,
                                merge_path_state.from_path.c_str(), src().n,
                                src().n > 0 ? src().team.roster_player(1) : 0));
    journal.commit();
    return true;
}

}  // namespace

void merge_team() {
    shell_state.screen_mode = 6;
    reset_merge_state();
    merge_path_state.start_directory = dos::current_directory();
    DiskLock target;  // the TO disk's, once taken
    // Only a completed merge leaves the program on the TO disk.
    if (merge_steps(target))
        hold_disk_after_merge(target);
    else
        return_to_start_disk();
}

}  // namespace td
