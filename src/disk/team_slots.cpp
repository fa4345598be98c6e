/*
 * Hands out team slots and keeps the names of the teams in them. TSLOTS has one byte per slot,
 * zero meaning free, and is read whole, changed in memory and written back whole. TEAMS holds one
 * record per slot, with the names in its leading bytes, and a cache in team_slot_state keeps those
 * leading bytes for each slot. Names are edited in the cache and reach the disk through
 * write_team_names, so the cache has to be filled before an existing team's name is written.
 */
#include "disk/team_slots.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disk/disk_files.h"
#include "screen/video.h"

namespace td {

TeamSlotState team_slot_state;
void reset_team_slot_state() {
    team_slot_state = TeamSlotState{};
}

namespace {

constexpr int city_offset = 0;
constexpr int nickname_offset = 15;

// A name field of a team record: a length byte and 14 characters. A damaged length byte
// is cut to the field, so the name never runs into the next field.
std::string_view name_field(const uint8_t* bytes, int offset) {
    const int length = std::min<int>(bytes[offset], team_name_limit);
    // The view points into the record itself, so it lasts only as long as the record and shows
    // later changes to those bytes.
    return std::string_view(reinterpret_cast<const char*>(bytes + offset + 1),
                            static_cast<size_t>(length));
}

// Writes the characters and the length and nothing else.
void set_name_field(uint8_t* bytes, int offset, std::string_view text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(team_name_limit));
    // The tail of a longer old name stays behind the new one: "Reno" over "Chicago" leaves the
    // characters "Renoago" with length 4.
    std::memcpy(bytes + offset + 1, text.data(), length);
    bytes[offset] = static_cast<uint8_t>(length);
}

// Slots count from 1: slot 1 starts at byte 0 and slot 3 at two record sizes. Callers check the
// slot first, as slot 0 would give a negative offset.
int64_t team_offset(int tslot) {
    return static_cast<int64_t>(tslot - 1) * team_record_size;
}

// TSLOTS over 150 free slots, so the slots a short file lacks count as free.
std::array<uint8_t, max_tslots> read_tslots() {
    std::array<uint8_t, max_tslots> slots{};
    open_disk_file("TSLOTS", Access::read).read_at(0, slots.data(), slots.size());
    return slots;
}

}  // namespace

std::string_view TeamRecord::city() const {
    return name_field(bytes.data(), city_offset);
}
std::string_view TeamRecord::nickname() const {
    return name_field(bytes.data(), nickname_offset);
}
void TeamRecord::set_city(std::string_view text) {
    set_name_field(bytes.data(), city_offset, text);
}
void TeamRecord::set_nickname(std::string_view text) {
    set_name_field(bytes.data(), nickname_offset, text);
}

std::string_view TeamNameEntry::city() const {
    return name_field(bytes.data(), city_offset);
}
std::string_view TeamNameEntry::nickname() const {
    return name_field(bytes.data(), nickname_offset);
}
void TeamNameEntry::set_city(std::string_view text) {
    set_name_field(bytes.data(), city_offset, text);
}
void TeamNameEntry::set_nickname(std::string_view text) {
    set_name_field(bytes.data(), nickname_offset, text);
}

std::string TeamNameEntry::display_name(size_t limit) const {
    std::string name(city());
    name += ' ';
    name += nickname();
    // The limit covers the space between the names too.
    if (name.size() > limit) name.resize(limit);
    return name;
}

TeamNameEntry& team_name(int tslot) {
    auto& cache = team_slot_state.team_name_cache;
    // The cache is indexed by the slot number itself, without subtracting 1.
    if (valid_tslot(tslot)) return cache[static_cast<size_t>(tslot)];
    // Entry 0 stands for an empty place: give it out blank even if a caller wrote to it.
    cache[0] = TeamNameEntry{};
    return cache[0];
}

int allocate_tslot() {
    TslotTable table;
    const int tslot = table.take();
    // With no slot free the table is unchanged, so 0 is returned without writing.
    if (tslot != 0) table.write();
    return tslot;
}

void set_tslot(int tslot, bool in_use) {
    if (!valid_tslot(tslot)) return;
    TslotTable table;
    table.set(tslot, in_use);
    table.write();
}

int count_free_tslots() {
    const auto slots = read_tslots();
    return static_cast<int>(std::count(slots.begin(), slots.end(), 0));
}

// Takes a snapshot of TSLOTS; changes stay in memory until write(), which puts back all slots. Of
// two tables alive at once, the later write would undo the earlier one's changes.
TslotTable::TslotTable() : slots_(read_tslots()) {}

int TslotTable::take() {
    const auto free_slot = std::find(slots_.begin(), slots_.end(), 0);
    if (free_slot == slots_.end()) return 0;
    *free_slot = 1;
    // The lowest free slot wins: bytes 1, 1, 0 give index 2, which is slot 3.
    return static_cast<int>(free_slot - slots_.begin()) + 1;
}

void TslotTable::set(int tslot, bool in_use) {
    if (valid_tslot(tslot)) slots_[static_cast<size_t>(tslot - 1)] = in_use ? 1 : 0;
}

void TslotTable::write() const {
    std::vector<uint8_t> bytes(slots_.begin(), slots_.end());
    if (file_is(disk_file_name("TSLOTS"), bytes)) return;
    rewrite_disk_file("TSLOTS", bytes);
}

void free_tslots(const std::vector<int>& tslots) {
    if (tslots.empty()) return;
    // One table serves the whole list, so the file is read once and written at most once.
    TslotTable table;
    for (const int tslot : tslots) table.set(tslot, false);
    table.write();
}

void write_team_names(int tslot, bool creating) {
    if (!valid_tslot(tslot)) return;
    TeamNameEntry& entry = team_name(tslot);
    TeamRecord record;
    DiskFile file = open_disk_file("TEAMS", Access::read);
    if (creating) {
        const int disk = read_disk_number();
        record.set_year(disk);
        record.set_home_disk(disk);
        // The copy below stops short of the year, so the year is set in the cache entry and the
        // record separately.
        entry.set_year(disk);
    } else {
        // The old record is read first so that everything from the year onwards, apart from the
        // tslot, survives the change of name.
        file.read_at(team_offset(tslot), record.bytes.data(), team_record_size);
    }
    std::memcpy(record.bytes.data(), entry.bytes.data(), TeamRecord::year_offset);
    // save_team finds a record's place by the tslot stored in it.
    record.set_tslot(tslot);
    // A name entered as it was changes nothing on the disk.
    if (file_holds(file.name(), team_offset(tslot), record.bytes.data(), team_record_size)) return;
    open_disk_file("TEAMS").write_at(team_offset(tslot), record.bytes.data(), team_record_size);
}

// Touches TEAMS only; the slot's byte in TSLOTS and its cached name stay as they are.
void clear_team_record(int tslot) {
    if (!valid_tslot(tslot)) return;
    const TeamRecord zeros;
    DiskFile file = open_disk_file("TEAMS");
    file.write_at(team_offset(tslot), zeros.bytes.data(), team_record_size);
}

void load_team_name_cache() {
    // Once loaded, the cache isn't read again until free_team_name_cache, so names edited in it
    // are not overwritten.
    if (team_slot_state.cache_loaded) return;
    DiskFile file = open_disk_file("TEAMS", Access::read);
    const int64_t records = std::min<int64_t>(file.record_count(team_record_size), max_tslots);
    // Blanking first leaves slots beyond the end of a short file with empty names.
    team_slot_state.team_name_cache.fill(TeamNameEntry{});
    team_slot_state.cache_loaded = true;
    screen_printf("\f");
    for (int n = 1; n <= records; ++n)
        file.read_at(team_offset(n),
                     team_slot_state.team_name_cache[static_cast<size_t>(n)].bytes.data(),
                     name_cache_entry_size);
}

void free_team_name_cache() {
    if (!team_slot_state.cache_loaded) return;
    team_slot_state.team_name_cache.fill(TeamNameEntry{});
    team_slot_state.cache_loaded = false;
}

}  // namespace td
