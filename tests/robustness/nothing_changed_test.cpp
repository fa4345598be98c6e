// A screen left without a change writes nothing, journals nothing and flushes nothing, so
// that looking at a disk never costs a flush and works on a disk that may not be written;
// where leaving recomputes bytes that differ from the disk's, they are written as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_disk.h"
#include "disk/journal.h"
#include "disk/league_table.h"
#include "disk/team_slots.h"
#include "draft/draft_screen.h"
#include "league/league_editor.h"
#include "platform/dos.h"
#include "support/disk_builder.h"
#include "support/draft_disk.h"
#include "support/session.h"
#include "units/unit_editor.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::vector<uint8_t>>;

Files files_of(const std::string& dir) {
    Files files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

void demo_disk(Session& s) {
    ASSERT_EQ(s.run([] { fill_demo_disk({3, 960}); }).outcome, Outcome::returned);
}

struct Counted {
    RunResult result;
    int writes = 0;
    int flushes = 0;
};

// Runs the screen with the keys, counting the writes and flushes of the file layer.
Counted counted_run(Session& s, const std::function<void()>& screen,
                    std::initializer_list<KeyItem> keys) {
    push(s, key_script(keys));
    // A fault at no write at all: every write point is counted, none fails.
    write_fault = {WriteFault::crash, 0, 0};
    Counted c{s.run(screen)};
    c.writes = write_fault.count;
    c.flushes = write_fault.syncs;
    write_fault = {};
    return c;
}

TEST(NothingChanged, LeavingAScreenWithoutAChangeWritesAndFlushesNothing) {
    const struct {
        const char* what;
        std::function<void()> screen;
        std::initializer_list<KeyItem> keys;
    } cases[] = {
        {"draft screen, looked at and left", draft_players, {Enter, Enter, Enter, Esc}},
        {"draft screen, cards and sorts",
         draft_players,
         {Enter, Enter, Enter, "D", "T", Esc, "S", "2", Down, "T", Esc}},
        // A removal batch of an empty place settles a roster that did not move.
        {"draft screen, a batch that moves nothing",
         draft_players,
         {Enter, Enter, Enter, "R", "4", "4", Enter, Esc}},
        {"units, looked at and left", unit_editor, {Enter, Enter, Enter, "A", Down, "U", Esc}},
        {"team list, standings typed as they were",
         create_teams_and_leagues,
         {Enter, Enter, Enter, "W", Enter, "L", Enter, Esc, Esc, Esc, Esc}},
        {"league editor, a name entered as it was", create_teams_and_leagues, {"R", Enter, Esc}},
    };
    for (const auto& c : cases) {
        Session s;
        demo_disk(s);
        const Files before = files_of(s.dir());
        const Counted run = counted_run(s, c.screen, c.keys);
        EXPECT_EQ(run.result.outcome, Outcome::returned) << c.what << s.screen_dump();
        EXPECT_EQ(s.keys_left(), 0u) << c.what;
        EXPECT_EQ(run.writes, 0) << c.what;
        EXPECT_EQ(run.flushes, 0) << c.what;
        EXPECT_EQ(files_of(s.dir()), before) << c.what;
    }
}

// A team whose stored summary is stale gets it recomputed by a batch and written back,
// under the journal as ever; the record then equals what the disk held before the damage.
TEST(NothingChanged, AStaleSummaryThatABatchRecomputesIsWritten) {
    Session s;
    demo_disk(s);
    const std::vector<uint8_t> sound = s.file("TEAMS");
    // The team the picker's first place gives.
    const int tslot = le16_at(s.file("LEAGUE"), static_cast<size_t>(team_place_offset(0, 0, 0, 0)));
    std::vector<uint8_t> stale = sound;
    stale.at(team_record_at(tslot) + TeamRecord::locator_blocks_offset + 1) ^= 0x01;
    s.write_file("TEAMS", stale);
    const Counted run =
        counted_run(s, draft_players, {Enter, Enter, Enter, "R", "4", "4", Enter, Esc});
    EXPECT_EQ(run.result.outcome, Outcome::returned) << s.screen_dump();
    EXPECT_GT(run.writes, 0);
    EXPECT_GT(run.flushes, 0);
    EXPECT_EQ(s.file("TEAMS"), sound);
    // The journal stays on the disk between changes, saying that none is open.
    EXPECT_FALSE(interrupted_change());
}

}  // namespace
}  // namespace td::test
