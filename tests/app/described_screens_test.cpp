// The screens as they were before the draft's league keys and the help windows came: the
// same key script, cut after every key, leaves the same cells and colours as the program
// did without them. The table was recorded by that program (TD_RECORD_SCREENS=1 prints
// the figures of the program under test in the table's form). Keys 46 to 55 and 64 were
// recorded again when the unit editor's key bar lost the " [F]ill" of ours and the menu's
// disk line began to go with the menu: both had stood on row 25 of described screens.
// Keys 7, 15, 17 to 29, 33 to 35 and 37 to 40 were recorded again when the wide pool
// began to cover the roster's position column past its frame (columns 41-47), which had
// shown beside the pool lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// Title, the draft (adds, a settle, a removal, the columns, the expand, the moves, find,
// both cards, the sort menu), the unit editor and the league editor, then Exit.
std::vector<Keystroke> whole_script() {
    return key_script({" ",   "2",   Enter, Enter,   Enter, "a",   Up,   "A",  "r",   "2",
                       Enter, "T",   "T",   "T",     "E",   "E",   Down, Down, PgDn,  PgUp,
                       End,   Home,  "F",   "JONES", Enter, "D",   "T",  "T",  Esc,   "X",
                       "1",   Enter, Esc,   "S",     "A",   Down,  Esc,  "3",  Enter, Enter,
                       Enter, "A",   Down,  Down,    Up,    "T",   "D",  "U",  "C",   "B",
                       Esc,   " ",   "1",   Down,    Up,    Enter, Down, Esc,  Esc,   "7"});
}

void prepare(const Session& s) {
    DraftDisk disk(s, {2, 4, 5});
    s.write_file("RPKCOL", {});
    s.write_file("SRT_EB", index_bytes({1, 16, 13}));
}

// FNV-1a over every cell's character and attribute; the main menu's disk line names the
// temporary directory, which differs from run to run.
uint32_t screen_figure(const Session& s) {
    uint32_t h = 2166136261u;
    const bool disk_line = s.row_text(25).rfind("Team disk ", 0) == 0;
    for (int r = 1; r <= (disk_line ? 24 : 25); ++r)
        for (int c = 1; c <= 80; ++c) {
            h = (h ^ static_cast<uint8_t>(s.text(r, c, 1)[0])) * 16777619u;
            h = (h ^ s.attr(r, c)) * 16777619u;
        }
    return h;
}

const uint32_t recorded[] = {
    0x234b1df1u, 0x6cdfadc2u, 0x3db1980fu, 0x5968738bu, 0x0c245334u, 0x03419deau, 0xd8b751c2u,
    0xa9dd3a11u, 0xc6259180u, 0xb4fb721eu, 0xcc8c7df2u, 0xcda7935cu, 0x22f8de68u, 0xcc8c7df2u,
    0xa8219ebeu, 0xcc8c7df2u, 0x85f7974au, 0x17866d4au, 0x8954cf1au, 0x17866d4au, 0x8954cf1au,
    0x17866d4au, 0x623203eeu, 0xcb0eec24u, 0xee18dd1bu, 0x41220955u, 0x2fa9418cu, 0xbf6352b3u,
    0x6d3a503cu, 0x2c1657afu, 0x16c9d80bu, 0x2c1657afu, 0x6d3a503cu, 0x695d89deu, 0x9709b60bu,
    0xb96d976du, 0x6d3a503cu, 0xb5bf29d9u, 0xa2716391u, 0xa2716391u, 0x234b1df1u, 0x54647d84u,
    0x234bea29u, 0x0ef62ab9u, 0x35164fbfu, 0x4faefed2u, 0x8686309eu, 0x6f595f4eu, 0x8686309eu,
    0x77615e04u, 0x77615e04u, 0x77615e04u, 0x65b589b9u, 0x0ad93b6eu, 0x74696ce4u, 0x234b1df1u,
    0x6a1e16aeu, 0x6e932e26u, 0x6a1e16aeu, 0x5320809bu, 0xfcc37757u, 0x6a1e16aeu, 0x234b1df1u,
    0xf33ad505u,
};

TEST(DescribedScreens, AreCellForCellAsBeforeWhileNoNewKeyIsPressed) {
    const std::vector<Keystroke> script = whole_script();
    const bool record = std::getenv("TD_RECORD_SCREENS") != nullptr;
    if (!record) {
        ASSERT_EQ(std::size(recorded), script.size());
    }
    for (size_t k = 1; k <= script.size(); ++k) {
        Session s;
        prepare(s);
        push(s, std::vector<Keystroke>(script.begin(), script.begin() + static_cast<long>(k)));
        const RunResult r = s.run_program();
        ASSERT_NE(r.outcome, Outcome::program_ended) << "after key " << k;
        const uint32_t figure = screen_figure(s);
        if (record) {
            if (std::string(std::getenv("TD_RECORD_SCREENS")) == "dump")
                std::printf("after key %zu\n%s", k, s.screen_dump().c_str());
            else
                std::printf("    0x%08xu,%s", figure, k % 6 == 0 ? "\n" : "");
            continue;
        }
        EXPECT_EQ(figure, recorded[k - 1]) << "after key " << k << "\n" << s.screen_dump();
    }
    if (record) std::printf("\n");
}

}  // namespace
}  // namespace td::test
