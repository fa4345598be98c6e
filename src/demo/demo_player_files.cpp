// Appending the demo pool to a disk, in the order a merge appends players: rating
// columns, statistics, player records, locator entries.

#include "demo/demo_players.h"
#include "disk/disk_files.h"

namespace td {

namespace {

int64_t records_in(const char* base, int record_size) {
    return open_disk_file(base).record_count(static_cast<size_t>(record_size));
}

void append_bytes(const char* base, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    open_disk_file(base).append(bytes.data(), bytes.size());
}

template <typename Bytes>
void add(std::vector<uint8_t>& to, const Bytes& bytes) {
    for (auto b : bytes) to.push_back(static_cast<uint8_t>(b));
}

}  // namespace

void append_demo_players(const std::vector<DemoPlayer>& players) {
    // Every ref counts on from the records the files already hold.
    const int64_t players_before = records_in("PLAYERS", player_record_size);
    int64_t rpkcol_next = records_in("RPKCOL", rpkcol_record_size) + 1;
    std::array<int64_t, stat_kinds> stat_next{};
    for (int k = 0; k < stat_kinds; ++k)
        stat_next[static_cast<size_t>(k)] =
            records_in(stat_files[static_cast<size_t>(k)].base,
                       stat_files[static_cast<size_t>(k)].record_size) +
            1;

    std::vector<uint8_t> player_bytes, locator_bytes, rpkcol_bytes;
    std::array<std::vector<uint8_t>, stat_kinds> stat_bytes;
    for (const DemoPlayer& player : players) {
        PlayerRecord record = player.record;
        for (int row = 0; row < rpkcol_rows; ++row) {
            record.set_rpkcol_ref(row, static_cast<int>(rpkcol_next++));
            add(rpkcol_bytes, player.rpkcol[static_cast<size_t>(row)]);
        }
        for (const StatRecord& stat : player.stats) {
            const size_t k = static_cast<size_t>(stat.kind());
            record.set_stat_ref(stat.kind(), static_cast<int>(stat_next[k]++));
            stat_bytes[k].insert(stat_bytes[k].end(), stat.bytes.begin(),
                                 stat.bytes.begin() + static_cast<long>(stat.size()));
        }
        add(player_bytes, record.bytes);
        add(locator_bytes, player.locator);
    }

    append_bytes("RPKCOL", rpkcol_bytes);
    for (int k = 0; k < stat_kinds; ++k)
        append_bytes(stat_files[static_cast<size_t>(k)].base, stat_bytes[static_cast<size_t>(k)]);
    append_bytes("PLAYERS", player_bytes);
    // The entry of player p lies at (p - 1) x 4, whatever the file held before.
    DiskFile locators = open_locator_file("LOCATORS");
    if (!locator_bytes.empty())
        locators.write_at(players_before * locator_entry_size, locator_bytes.data(),
                          locator_bytes.size());
}

}  // namespace td
