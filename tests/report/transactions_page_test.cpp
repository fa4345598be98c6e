// The report's transactions page: the disk's log, newest first, its words made HTML, and a
// team's latest changes on its page.
#include <gtest/gtest.h>

#include <string>

#include "disk/own_files.h"
#include "report/report_site.h"
#include "support/draft_disk.h"
#include "support/session.h"

namespace td::test {
namespace {

// Builds the whole report anew on each call, so a page reflects the disk as it stands then. An
// unknown name gives an empty string, in which every search for words fails.
std::string page(const std::string& file) {
    for (auto& [name, text] : build_report().files)
        if (name == file) return text;
    return "";
}

TEST(TransactionsPage, ListsTheLogNewestFirstAndTheTeamsOwnOnItsPage) {
    Session s;
    DraftDisk d(s, {2, 4, 5});
    // Oldest change first, with tabs between the fields; the middle line has no tabs.
    const std::string log =
        "2026-11-02T10:00:00Z\tann\tdraft move\tmoved ADAMS B (player 2) from Boise Bats to "
        "<b>R&D</b>\n"
        "a damaged line\n"
        "2026-11-03T10:00:00Z\tbob\tunit save\tsaved the units of Boise Bats \\x81\n";
    s.write_file(log_file_base, {log.begin(), log.end()});
    const std::string transactions = page("transactions.html");
    // The log holds a backslash, x, 8 and 1 as four characters; the page must show ü, byte 0x81 in
    // code page 437 and C3 BC in UTF-8.
    const size_t second = transactions.find("saved the units of Boise Bats \xC3\xBC");
    const size_t first = transactions.find(
        "moved ADAMS B (player 2) from Boise Bats to "
        "&lt;b&gt;R&amp;D&lt;/b&gt;");
    EXPECT_NE(first, std::string::npos) << transactions;
    EXPECT_NE(second, std::string::npos) << transactions;
    // A missing first would be npos, the largest size_t, and pass here, hence the separate checks
    // above.
    EXPECT_LT(second, first) << "newest first";
    EXPECT_EQ(transactions.find("damaged"), std::string::npos);
    const std::string team = page("team-" + std::to_string(d.tslot) + ".html");
    EXPECT_NE(team.find("Latest transactions"), std::string::npos);
    EXPECT_NE(team.find("saved the units of Boise Bats"), std::string::npos);

    s.write_file(log_file_base, {});
    EXPECT_NE(page("transactions.html").find("No change has been logged"), std::string::npos);
}

}  // namespace
}  // namespace td::test
