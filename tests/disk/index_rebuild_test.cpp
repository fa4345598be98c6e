#include "disk/index_rebuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "disk/player_record.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/scripted_console.h"
#include "screen/video.h"
#include "support/exchange_sort_reference.h"
#include "support/session.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

const char* const all_files[] = {"SRT_ALP", "SRT_EB", "SRT_TE", "SRT_HB", "SRT_FB",
                                 "SRT_QB",  "SRT_OT", "SRT_OG", "SRT_CN", "SRT_DE",
                                 "SRT_DT",  "SRT_LB", "SRT_ML", "SRT_CB", "SRT_FS",
                                 "SRT_SS",  "SRT_KO", "SRT_PA", "SRT_OA", "SRT_TA"};

PlayerRecord player(std::string_view last, std::string_view first = "") {
    PlayerRecord p;
    p.set_last_name(last);
    p.set_first_name(first);
    return p;
}

std::vector<uint8_t> pool_bytes(const std::vector<PlayerRecord>& pool) {
    std::vector<uint8_t> bytes;
    for (const PlayerRecord& p : pool) bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
    return bytes;
}

std::vector<uint8_t> words(const std::vector<int>& values) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<int> entries_of(const Session& s, const char* base) {
    const std::vector<uint8_t> bytes = s.file(base);
    EXPECT_EQ(bytes.size() % 2, 0u) << base;
    std::vector<int> entries;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        entries.push_back(bytes[i] | bytes[i + 1] << 8);
    return entries;
}

// name_order (on records) and the rebuild's name comparison (on keys) side by side: each
// case gives the order of a against b for both, and is checked in both directions.
TEST(NameOrder, RecordsAndKeysCompareNamesAlike) {
    // Equal last names and first names that fill all 10 bytes: what follows them decides,
    // record bytes 26..29 for name_order, the first two position entries for the rebuild.
    PlayerRecord counts_differ = player("SMITH", "CHRISTOPHE");
    PlayerRecord counts_differ_b = counts_differ;
    counts_differ.set_position_count(4);
    counts_differ.set_position(1, 1, 7);
    counts_differ_b.set_position_count(1);
    counts_differ_b.set_position(1, 5, 7);
    PlayerRecord positions_differ = player("SMITH", "CHRISTOPHE");
    positions_differ.set_position_count(2);
    positions_differ.set_injury(5);
    positions_differ.set_display_number(12);
    PlayerRecord positions_differ_b = positions_differ;
    positions_differ.set_position(1, 3, -1);  // rating byte 0xFF
    positions_differ_b.set_position(1, 3, 1);
    // Bytes past the NUL of a shorter name are not looked at: record byte 7 follows the
    // NUL of SMITH, byte 20 the NUL of JOE.
    PlayerRecord stray = player("SMITH", "JOE");
    PlayerRecord stray_b = stray;
    stray.bytes[7] = 'X';
    stray.bytes[20] = 'Z';
    stray_b.bytes[7] = 'A';
    stray_b.bytes[20] = 'A';
    stray.set_position_count(3);

    struct Case {
        const char* what;
        PlayerRecord a, b;
        int name_order;  // <0: a before b, 0: equal, >0: a after b
        int key_order;
    };
    const Case cases[] = {
        {"JOHN after JOE", player("SMITH", "JOHN"), player("SMITH", "JOE"), 1, 1},
        {"same full name", player("SMITH", "JOHN"), player("SMITH", "JOHN"), 0, 0},
        {"a prefix is the smaller", player("SMITH", "ZED"), player("SMITHE", "AL"), -1, -1},
        {"last names before first names", player("ADAMS", "ZED"), player("BAKER", "AL"), -1, -1},
        {"a byte from 0x80 up after Z", player("\311CLAIR"), player("ZULU"), 1, 1},
        {"first name byte 0x80 after Z", player("SMITH", "\x80"), player("SMITH", "ZACK"), 1, 1},
        {"a full first name after its prefix", player("SMITH", "CHRISTOPHE"),
         player("SMITH", "CHRISTOPH"), 1, 1},
        {"full 14-byte last names", player("VANDERBERGHEZZ", "JOE"),
         player("VANDERBERGHEZZ", "JOHN"), -1, -1},
        {"stray bytes after the NUL", stray, stray_b, 0, 0},
        {"full first names: count byte against position code", counts_differ, counts_differ_b, 1,
         -1},
        {"full first names: same record bytes, position ratings differ", positions_differ,
         positions_differ_b, 0, 1},
    };
    for (const Case& c : cases) {
        const SortKey ka = sort_key_of(c.a.bytes.data()), kb = sort_key_of(c.b.bytes.data());
        EXPECT_EQ(name_order_after(c.a, c.b), c.name_order > 0) << c.what;
        EXPECT_EQ(name_order_after(c.b, c.a), c.name_order < 0) << c.what;
        EXPECT_EQ(key_name_after(ka, kb), c.key_order > 0) << c.what;
        EXPECT_EQ(key_name_after(kb, ka), c.key_order < 0) << c.what;
    }
}

TEST(BuildIndexList, MatchesTheExchangeSortOnRandomPools) {
    for (int players : {0, 1, 2, 3, 17, 120, 700, 1449}) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            const std::vector<SortKey> keys = keys_of(synthetic_pool(players, seed));
            const IndexPool pool = index_pool(keys);
            for (int n = 0; n < rebuild_list_count; ++n) {
                const BuiltList want = exchange_sort_list(keys, n);
                const BuiltList got = build_index_list(pool, n);
                EXPECT_EQ(got.entries, want.entries)
                    << rebuild_lists[n].base << ", " << players << " players, seed " << seed;
                EXPECT_EQ(got.passes, want.passes)
                    << rebuild_lists[n].base << ", " << players << " players, seed " << seed;
            }
        }
    }
}

// One pool, and what each list must hold: who is listed, and in which order.
TEST(RebuildSortIndexes, ListsOfOnePool) {
    Session s;
    std::vector<PlayerRecord> pool(9);
    pool[0] = player("BAKER", "AL");
    pool[0].set_position(1, 5, 5);
    pool[1] = player("COLE", "BO");  // first QB entry rating 0, a later one rated
    pool[1].set_position(1, 5, 0);
    pool[1].set_position(3, 5, 9);
    pool[1].set_position(2, 1, 4);
    pool[2] = player("DAVIS", "CY");  // negative QB rating
    pool[2].set_position(2, 5, -2);
    pool[3] = player("ADAMS", "ED");  // same QB rating as BAKER, name before
    pool[3].set_position(4, 5, 5);
    pool[4] = player("EVANS", "FLO");  // highest QB rating; count says no positions
    pool[4].set_position_count(0);
    pool[4].set_position(1, 5, 9);
    pool[5] = player("FOX", "GUS");  // kicker and punter
    pool[5].set_specialty(1, 1, 0);
    pool[5].set_specialty(2, 4, 0);
    pool[6] = player("GRAY", "HAL");  // only code-0 specialties, with values
    pool[6].set_specialty_count(2);
    pool[6].set_specialty(1, 0, 1);
    pool[6].set_specialty(2, 0, 2);
    pool[7] = player("BAKER", "AL");  // same name as player 1: stays after him
    pool[7].set_specialty_count(0);
    pool[7].set_specialty(4, 7, 1);   // TB, counted whatever the count says
    pool[7].set_specialty(3, 11, 2);  // OC
    pool[7].set_position(1, 1, 4);
    pool[8] = player("HILL", "IKE");  // codes outside the tables
    pool[8].set_position(1, 16, 8);
    pool[8].set_specialty(1, 12, 0);
    s.write_file("PLAYERS", pool_bytes(pool));

    ASSERT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);

    const std::vector<std::pair<const char*, std::vector<int>>> want = {
        {"SRT_ALP", {4, 1, 8, 2, 3, 5, 6, 7, 9}},
        {"SRT_QB", {5, 4, 1, 3}},
        {"SRT_EB", {8, 2}},
        {"SRT_TE", {}},
        {"SRT_KO", {6}},
        {"SRT_PA", {6}},
        {"SRT_TA", {8}},
        {"SRT_OA", {8}},
    };
    for (const auto& [base, entries] : want) EXPECT_EQ(entries_of(s, base), entries) << base;
}

TEST(RebuildSortIndexes, AnEmptyPoolEmptiesAllTwentyFiles) {
    Session s;
    for (const char* base : all_files) s.write_file(base, words({1, 2, 3}));
    s.write_file("PLAYERS", {});
    ASSERT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);
    for (const char* base : all_files) EXPECT_TRUE(s.file(base).empty()) << base;
}

// A disk numbered below 1900 names its files like every other disk; a longer old file
// loses its tail.
TEST(RebuildSortIndexes, AnOldLongerFileIsCutToTheNewList) {
    Session s(1850);
    const fs::path dir = s.dir();
    std::ofstream(dir / "PLAYERS.850", std::ios::binary)
        .write(reinterpret_cast<const char*>(
                   pool_bytes({player("CC"), player("AA"), player("BB")}).data()),
               3 * player_record_size);
    const std::vector<uint8_t> stale = words({7, 7, 7, 7, 7, 7, 7, 7});
    std::ofstream(dir / "SRT_ALP.850", std::ios::binary)
        .write(reinterpret_cast<const char*>(stale.data()), static_cast<long>(stale.size()));

    ASSERT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);
    std::ifstream in(dir / "SRT_ALP.850", std::ios::binary);
    const std::vector<uint8_t> alp((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(alp, words({2, 3, 1}));
}

// Keeps the first columns of the cursor's row as each presented screen shows them.
class RowRecorder : public Console {
public:
    void present(const TextScreen& screen) override {
        std::string row;
        for (int c = 0; c < 6; ++c) row.push_back(static_cast<char>(screen.at(4, c).ch));
        rows.push_back(row);
    }
    Keystroke wait_key() override { throw ScriptEnd{}; }
    std::vector<std::string> rows;
};

// The last player of the pool must pass all the others: alphabetical order takes one pass
// more than there are of them. The count stands at the start of the cursor's row; the
// recorder sees the first count printed, the screen shows the last.
TEST(RebuildSortIndexes, ShowsThePassCountEveryTenthPass) {
    struct Case {
        int passes;
        const char* first_shown;  // "" when nothing is printed
        const char* last_shown;
    } const cases[] = {{9, "", "      "}, {10, "10    ", "10    "}, {25, "10    ", "20    "}};
    for (const Case& c : cases) {
        Session s;
        std::vector<PlayerRecord> pool;
        for (int i = 1; i < c.passes; ++i) pool.push_back(player("B" + std::to_string(10 + i)));
        pool.push_back(player("A"));
        ASSERT_EQ(exchange_sort_list(keys_of(pool), 0).passes, c.passes);
        s.write_file("PLAYERS", pool_bytes(pool));

        RowRecorder recorder;
        set_console(&recorder);
        set_cursor(5, 1);
        platform_state.last_present = {};  // the first print is presented at once
        ASSERT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);
        set_console(nullptr);

        EXPECT_EQ(recorder.rows.empty() ? "" : recorder.rows.front(), c.first_shown) << c.passes;
        EXPECT_EQ(s.text(5, 1, 6), c.last_shown) << c.passes;
        EXPECT_EQ(platform_state.screen.cursor_col(), 0) << c.passes;  // back at the row's start
    }
}

TEST(RebuildSortIndexes, MissingPlayersEndsWithStatus1) {
    Session s;
    for (const char* base : all_files) s.write_file(base, words({1}));
    fs::remove(s.path("PLAYERS"));

    testing::internal::CaptureStderr();
    const RunResult r = s.run([] { rebuild_sort_indexes(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(err, "\ncould not open PLAYERS.001\n");
    EXPECT_NE(s.find("could not open PLAYERS.001").first, 0) << s.screen_dump();
    for (const char* base : all_files) EXPECT_EQ(s.file(base), words({1})) << base;
}

// The files before the one that cannot be written are rebuilt, the later ones stay as
// they were.
TEST(RebuildSortIndexes, AnIndexFileThatCannotBeWrittenEndsWithStatus1) {
    Session s;
    for (const char* base : all_files) s.write_file(base, words({9, 9}));
    s.write_file("PLAYERS", pool_bytes({player("ONLY")}));
    fs::remove(s.path("SRT_QB"));
    fs::create_directory(s.path("SRT_QB"));

    testing::internal::CaptureStderr();
    const RunResult r = s.run([] { rebuild_sort_indexes(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(err, "\nSRT_QB.001 is not a regular file\n");
    EXPECT_TRUE(fs::is_directory(s.path("SRT_QB")));
    EXPECT_EQ(entries_of(s, "SRT_ALP"), std::vector<int>{1});
    for (const char* base : {"SRT_EB", "SRT_TE", "SRT_HB", "SRT_FB"})
        EXPECT_TRUE(s.file(base).empty()) << base;
    for (const char* base : {"SRT_OT", "SRT_SS", "SRT_KO", "SRT_TA"})
        EXPECT_EQ(s.file(base), words({9, 9})) << base;
}

// A 16-bit entry names no player past 65,535.
TEST(RebuildSortIndexes, IndexesAtMost65535Players) {
    Session s;
    std::vector<PlayerRecord> pool(65536, player("SAME"));
    pool[65535] = player("AAA");  // would sort first, but lies past what an entry can name
    s.write_file("PLAYERS", pool_bytes(pool));
    ASSERT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);
    const std::vector<int> alp = entries_of(s, "SRT_ALP");
    ASSERT_EQ(alp.size(), 65535u);
    EXPECT_EQ(alp.front(), 1);
    EXPECT_EQ(alp.back(), 65535);
}

// The indexes are derived: one flush round for all that change (each file and the
// directory once), and nothing written at all when they are as the rebuild makes them.
TEST(RebuildSortIndexes, FlushesOnceAndWritesNothingWhenNothingChanges) {
    Session s;
    for (const char* base : all_files) s.write_file(base, words({9, 9}));
    s.write_file("PLAYERS", pool_bytes({player("ONLY")}));
    struct Run {
        int writes = 0, syncs = 0;
    };
    const auto counted = [&] {
        write_fault = {WriteFault::crash, 0, 0};
        EXPECT_EQ(s.run([] { rebuild_sort_indexes(); }).outcome, Outcome::returned);
        const Run run{write_fault.count - write_fault.syncs, write_fault.syncs};
        write_fault = {};
        return run;
    };
    const Run first = counted();
    EXPECT_EQ(first.syncs, 20 + 1);
    const Run again = counted();
    EXPECT_EQ(again.writes, 0);
    EXPECT_EQ(again.syncs, 0);
}

}  // namespace
}  // namespace td::test
