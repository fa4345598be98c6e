// The trade screen from the draft's W on a disk of two teams of one league.
#include "rosters/trade.h"

#include <gtest/gtest.h>

#include "draft/draft_screen.h"
#include "support/draft_disk.h"
#include "support/league_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

RunResult open_trade(Session& s, std::initializer_list<KeyItem> keys) {
    push(s, pick_first_team());
    push(s, key_script({"w", Enter, Enter, Down, Enter}));
    push(s, key_script(keys));
    return s.run([] { draft_players(); });
}

TEST(Trade, Dump) {
    Session s;
    LeagueDisk disk(s);
    ASSERT_EQ(open_trade(s, {Down, " ", "\t", Down, " "}).outcome, Outcome::script_ended);
    std::cout << s.screen_dump();
}

}  // namespace
}  // namespace td::test
