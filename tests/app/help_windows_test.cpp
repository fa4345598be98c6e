// F1, and ? where nothing is typed, open a window of the screen's keys on every screen;
// any key closes it and the screen is as it was, cell for cell, and goes on as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/draft_disk.h"
#include "support/player_builder.h"
#include "support/session.h"

namespace td::test {
namespace {

// Every run starts from this same disk. Comparing the cells of two runs means something only
// because nothing but their keys differs.
void prepare(const Session& s) {
    DraftDisk disk(s, {2, 4, 5});
    s.write_file("RPKCOL", {});
    s.write_file("SRT_EB", index_bytes({1, 16, 13}));
}

// Two bytes per cell, character then attribute, row by row: 25 rows give 4000 bytes and 24 give
// 3840. Two screens of which only one has the disk line therefore differ in length and compare
// unequal.
std::vector<uint8_t> cells(const Session& s) {
    std::vector<uint8_t> all;
    // The main menu's disk line names the temporary directory, which differs between runs.
    const int rows = s.row_text(25).rfind("Team disk ", 0) == 0 ? 24 : 25;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 80; ++c) {
            all.push_back(static_cast<uint8_t>(s.text(r, c, 1)[0]));
            all.push_back(s.attr(r, c));
        }
    return all;
}

// The cells serve for exact comparison, the dump for text searches and failure messages.
struct Screen {
    std::vector<uint8_t> cells;
    std::string dump;
    bool shows(const std::string& text) const { return dump.find(text) != std::string::npos; }
};
// Plays the keys on a new session and copies the screen before that session is destroyed. The
// outcome script_ended means the program was still waiting for a key; a script that makes it exit
// fails here. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value.
Screen run(const std::vector<Keystroke>& keys) {
    Session s;
    prepare(s);
    push(s, keys);
    const RunResult r = s.run_program();
    EXPECT_EQ(r.outcome, Outcome::script_ended) << s.screen_dump();
    return {cells(s), s.screen_dump()};
}
// Takes the first list by value, so shared prefixes such as draft and a case's to_screen stay
// unchanged for the next join.
std::vector<Keystroke> join(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs each case three times from the start: without help, stopped with the help window open, and
// with the window opened and closed again. The first and last must end in equal cells.
TEST(HelpWindows, EveryScreenListsItsKeysAndComesBackCellForCell) {
    // The space closes the title, 2 picks the draft, and the three Enters take the highlighted
    // league, conference and team. The cases for those choice screens use shorter forms of the
    // same script.
    const std::vector<Keystroke> draft = key_script({" ", "2", Enter, Enter, Enter});
    const std::vector<Keystroke> units = key_script({" ", "3", Enter, Enter, Enter});
    struct Case {
        const char* screen;
        std::vector<Keystroke> to_screen;
        Keystroke help;
        const char* title;
        const char* a_line;           // one of its lines
        // These keys show that the screen kept its state, not only its looks. In the find case
        // "ab" is typed, help opens and closes, and "c" with Enter must then end as if "abc" had
        // been typed without a break. An empty list compares the screen right after closing.
        std::vector<Keystroke> then;  // keys the screen takes after the help
    };
    const Case cases[] = {
        {"main menu", key_script({" "}), F(1), "Main menu keys", "F1, and ? where",
         key_script({"1"})},
        {"main menu ?", key_script({" "}), char_key('?'), "Main menu keys", "7          Exit", {}},
        {"main menu S",
         key_script({" "}),
         F(1),
         "Main menu keys",
         "S          The season: weeks, scores",
         {}},
        {"league list", key_script({" ", "1"}), char_key('?'), "League editor keys",
         "D          Drop, with its teams", key_script({Down})},
        {"conference list",
         key_script({" ", "1", Enter}),
         F(1),
         "League editor keys",
         "Esc        Go back up",
         {}},
        {"team list", key_script({" ", "1", Enter, Enter, Enter}), char_key('?'), "Team list keys",
         "W L T", key_script({Down})},
        {"league choice", key_script({" ", "2"}), char_key('?'), "League choice keys", "1 - 6", {}},
        {"conference choice",
         key_script({" ", "2", Enter}),
         F(1),
         "Conference choice keys",
         "Space      Switch to the other conference (Up, Down too)",
         {}},
        {"team choice", key_script({" ", "2", Enter, Enter}), char_key('?'), "Team choice keys",
         "Take the highlighted team", key_script({Enter})},
        {"draft", draft, F(1), "Draft screen keys", "V          View all players or the free",
         key_script({"a"})},
        {"draft ?", draft, char_key('?'), "Draft screen keys", "M          Move a roster player",
         key_script({Down})},
        {"card ratings", join(draft, key_script({"d"})), char_key('?'), "Player card keys",
         "T          Toggle", key_script({"t"})},
        {"card statistics",
         join(draft, key_script({"d", "t"})),
         F(1),
         "Player card keys",
         "Esc        Back to the draft screen",
         {}},
        {"sort menu", join(draft, key_script({"s"})), F(1), "Sort menu keys", "A - T",
         key_script({"a"})},
        {"find", join(draft, key_script({"f", "ab"})), F(1), "Find keys", "Backspace",
         key_script({"c", Enter})},
        {"unit type", units, char_key('?'), "Unit type keys", "A - M", key_script({"a"})},
        {"unit editor", join(units, key_script({"a"})), char_key('?'), "Unit editor keys",
         "U          Update: save the team now", key_script({Down})},
        {"place number prompt", join(draft, key_script({"r"})), F(1), "Place number keys", "0 - 9",
         key_script({"1", Enter})},
        {"line editor", key_script({" ", "1", "c"}), F(1), "Line editor keys", "Backspace",
         key_script({"Zeta", Enter})},
        {"drop confirmation", key_script({" ", "1", "d"}), char_key('?'), "Drop keys",
         "N          No: keep it", key_script({"n"})},
        {"selection list", key_script({" ", "4"}), F(1), "Selection keys", "Digits", {}},
        {"merge path", key_script({" ", "6"}), F(1), "Path keys", "Backspace", key_script({"a"})},
    };
    for (const Case& c : cases) {
        const Screen before = run(join(c.to_screen, c.then));
        const Screen shown = run(join(c.to_screen, {c.help}));
        EXPECT_TRUE(shown.shows(c.title)) << c.screen << "\n" << shown.dump;
        EXPECT_TRUE(shown.shows(c.a_line)) << c.screen << "\n" << shown.dump;
        EXPECT_TRUE(shown.shows("Any key closes this window")) << c.screen;
        // The x must be used up by closing the window. In the line editor case a leaked x would go
        // into the name before "Zeta", and the cells would no longer match those of the first run.
        const Screen closed = run(join(join(c.to_screen, {c.help, char_key('x')}), c.then));
        EXPECT_EQ(closed.cells, before.cells) << c.screen << "\n" << closed.dump;
    }
}

// A ? typed into a path is text, not a call for help.
TEST(HelpWindows, AQuestionMarkInATextPromptOpensNoHelp) {
    const Screen typed = run(key_script({" ", "6", "?"}));
    EXPECT_FALSE(typed.shows("Path keys"));
    // The absent title alone would also fit a ? that was dropped, so the prompt line is checked to
    // hold "a?" as typed.
    const Screen found = run(key_script({" ", "2", Enter, Enter, Enter, "f", "a?"}));
    EXPECT_FALSE(found.shows("Find keys"));
    EXPECT_TRUE(found.shows("FIND - Player Last Name: a?")) << found.dump;
}

}  // namespace
}  // namespace td::test
