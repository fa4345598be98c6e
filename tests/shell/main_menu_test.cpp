/*
 * Runs the whole program on two scripted keys, x for the title and 7 for the menu, and expects
 * status 0.
 */
#include <gtest/gtest.h>

#include "shell/main_menu.h"
#include "support/session.h"

namespace td::test {
namespace {

TEST(MainMenu, TitleThenMenuThenExit) {
    Session s;
    s.keys({"x", "7"});
    const char* argv[] = {"teamdisk"};
    RunResult r = s.run([] {});
    (void)r;
    int status = -1;
    r = s.run([&] { status = run_program(1, argv); });
    EXPECT_EQ(r.outcome, Outcome::returned);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace td::test
