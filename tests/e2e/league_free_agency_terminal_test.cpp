// Free agency per league in a real pseudo-terminal: the demo disk with its league copied by
// Duplicate Leagues, so that every drafted player is on a team of each league. The team
// drafted lets a player go; in its own league he is a free agent, in every league he is not.
#include <algorithm>
#include <map>
#include <set>

#include "e2e/draft_demo.h"

namespace {

using namespace td::e2e;

std::string team_name(const std::vector<uint8_t>& teams, int tslot) {
    const size_t r = 514 * static_cast<size_t>(tslot - 1);
    // City and nickname: a length byte and 14 characters each, from byte 0.
    return std::string(reinterpret_cast<const char*>(&teams.at(r + 1)), teams.at(r)) + " " +
           std::string(reinterpret_cast<const char*>(&teams.at(r + 16)), teams.at(r + 15));
}

TEST(LeagueFreeAgencyInTheTerminal, OneLeaguesRostersOrEveryLeagues) {
    const DraftDemo demo;
    ASSERT_TRUE(demo.made);
    std::map<int, std::pair<int, int>> holder;  // pindex to the tslot and place of league 1
    std::vector<int> ours(45, 0);
    for (size_t record = 0; record + 514 <= demo.teams.size(); record += 514) {
        const int t = demo.teams[record + 32];
        if (t == 0) continue;
        for (int p = 1; p <= 44; ++p) {
            const int pindex = word(demo.teams, record + 424 + 2 * static_cast<size_t>(p));
            if (pindex == 0) continue;
            if (t == demo.tslot)
                ours[static_cast<size_t>(p)] = pindex;
            else
                holder.emplace(pindex, std::make_pair(t, p));
        }
    }
    std::vector<int> order;
    for (size_t k = 0; 2 * k + 1 < demo.alphabetical.size(); ++k)
        order.push_back(word(demo.alphabetical, 2 * k));
    // The team lets go of its first player among the pool's first 19 lines.
    int released_place = 0;
    for (int line = 0; line < 19 && released_place == 0; ++line)
        for (int p = 1; p <= 44; ++p)
            if (ours[static_cast<size_t>(p)] == order[static_cast<size_t>(line)])
                released_place = p;
    ASSERT_NE(released_place, 0);
    const int released = ours[static_cast<size_t>(released_place)];
    const auto mark = [&](int pindex, bool all_leagues) {
        if (pindex == released) return all_leagues ? '*' : ' ';
        for (int p = 1; p <= 44; ++p)
            if (ours[static_cast<size_t>(p)] == pindex) return '+';
        return holder.count(pindex) ? '*' : ' ';
    };
    std::string league_marks, all_marks;
    for (int line = 0; line < 19; ++line) {
        league_marks += mark(order[static_cast<size_t>(line)], false);
        all_marks += mark(order[static_cast<size_t>(line)], true);
    }
    ASSERT_NE(league_marks, all_marks);
    std::vector<std::string> league_free, all_free;
    for (const int pindex : order) {
        if (mark(pindex, false) == ' ') league_free.push_back(pool_name(demo.players, pindex));
        if (mark(pindex, true) == ' ') all_free.push_back(pool_name(demo.players, pindex));
    }
    ASSERT_GE(all_free.size(), 19u);

    Options o;
    o.dir = demo.disk.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Version 1.0"); })) << t.dump();
    t.send("x");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Duplicate Leagues"); })) << t.dump();
    t.send("4");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select An Existing League"); })) << t.dump();
    t.send("\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Select Empty League"); })) << t.dump();
    t.send("2\r");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Draft Players for a Team"); })) << t.dump();
    t.send("2");
    ASSERT_TRUE(pick_highlighted_team(t)) << t.dump();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();
    const auto marks = [&] { return pool_marks(t); };
    const auto lines = [&] {
        std::vector<std::string> shown;
        for (int row = 5; row <= 23; ++row) shown.push_back(t.text(row, 2, 13));
        return shown;
    };
    const auto first_19 = [](const std::vector<std::string>& names) {
        return std::vector<std::string>(names.begin(), names.begin() + 19);
    };

    // The player let go (place N, Enter) is still on the copy of the team.
    t.send("r" + std::to_string(released_place) + "\r");
    const int place_row = released_place <= 22 ? released_place + 2 : released_place - 20;
    const int place_column = released_place <= 22 ? 23 : 53;
    ASSERT_TRUE(t.wait_text(place_row, place_column, std::string(12, ' '))) << t.dump();
    t.send("o");
    ASSERT_TRUE(t.wait_for([&] { return marks() == league_marks; })) << league_marks << "\n"
                                                                     << t.dump();
    EXPECT_EQ(t.text(24, 3, 13), " THIS LEAGUE ");
    t.send("l");
    ASSERT_TRUE(t.wait_for([&] { return marks() == all_marks; })) << all_marks << "\n" << t.dump();
    EXPECT_EQ(t.text(24, 3, 13), " ALL LEAGUES ");

    // The view: the free agents of every league, then of this league.
    t.send("v");
    ASSERT_TRUE(t.wait_for([&] { return lines() == first_19(all_free); })) << t.dump();
    EXPECT_EQ(t.text(4, 3, 13), " FREE AGENTS ");
    t.send("l");
    ASSERT_TRUE(t.wait_text(24, 3, " THIS LEAGUE ")) << t.dump();
    t.send("\x1b[H");  // Home: the player let go is above the cursor's line
    ASSERT_TRUE(t.wait_for([&] { return lines() == first_19(league_free); })) << t.dump();
    EXPECT_EQ(t.text(24, 3, 13), " THIS LEAGUE ");
    // The card's row of a free agent.
    t.send("d");
    ASSERT_TRUE(t.wait_text(22, 1, "Free agent")) << t.dump();
    t.send_lone_escape();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("[E]xpand"); })) << t.dump();

    // A of a player on another team of this league asks; N adds nothing.
    t.send("v");
    ASSERT_TRUE(t.wait_for([&] { return t.text(4, 3, 13) != " FREE AGENTS "; })) << t.dump();
    t.send("\x1b[H");  // Home
    ASSERT_TRUE(t.wait_for([&] { return marks() == league_marks; })) << t.dump();
    const auto cursor_line = [&] {
        for (int row = 5; row <= 23; ++row)
            if (t.colours(row, 2, 13, 15, 6)) return row - 5;
        return -1;
    };
    const int from = cursor_line();
    ASSERT_GE(from, 0) << t.dump();
    const size_t line = league_marks.find('*', static_cast<size_t>(from));
    ASSERT_NE(line, std::string::npos);
    for (size_t k = static_cast<size_t>(from); k < line; ++k) t.send("\x1b[B");
    ASSERT_TRUE(t.wait_for([&] { return cursor_line() == static_cast<int>(line); })) << t.dump();
    const int pindex = order[line];
    std::string name = pool_name(demo.players, pindex);
    name.erase(name.find_last_not_of(' ') + 1);
    const auto [holder_tslot, holder_place] = holder.at(pindex);
    t.send("a");
    const std::string question = " " + name + " is on " + team_name(demo.teams, holder_tslot) +
                                 " (place " + std::to_string(holder_place) + ")";
    ASSERT_TRUE(t.wait_for([&] { return t.shows(question); })) << question << "\n" << t.dump();
    EXPECT_TRUE(t.shows("Add him here too? Y/N")) << t.dump();
    t.send("n");
    ASSERT_TRUE(t.wait_for([&] { return !t.shows(question); })) << t.dump();
    // A settled the removal first: the roster closed up, and its first empty place is empty.
    const int held =
        static_cast<int>(std::count_if(ours.begin(), ours.end(), [](int p) { return p != 0; }));
    EXPECT_EQ(t.text(held <= 22 ? held + 2 : held - 20, held <= 22 ? 23 : 53, 12),
              std::string(12, ' '))
        << t.dump();

    t.send_lone_escape();
    ASSERT_TRUE(t.wait_for([&] { return t.shows("CAUTION: some UNITS now have VACANT"); }))
        << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("7.  Exit"); })) << t.dump();
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0));
}

}  // namespace
