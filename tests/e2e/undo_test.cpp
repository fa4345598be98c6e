// The log and undo as a user meets them: teamdisk-util log and undo on a demo disk, and the
// main menu's U in a real terminal.
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "e2e/pty_terminal.h"

namespace {

using namespace td::e2e;

// Every file of the directory but the log, the history and the journal, which undo leaves
// changed by design.
std::map<std::string, std::vector<uint8_t>> data_files(const fs::path& dir) {
    // A map keeps the names sorted and pairs each with its bytes, so comparing two snapshots with
    // == also catches a file that was added or removed, whatever order the directory lists them
    // in.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // rfind with start 0 can match only at the beginning, so it is a prefix test: LOG.001 and
        // UNDO.001 are skipped whatever the disk number in their extension. The journal has no
        // number and is compared whole.
        if (name.rfind("LOG.", 0) == 0 || name.rfind("UNDO.", 0) == 0 || name == "TEAMDISK.JNL")
            continue;
        files[name] = bytes_of(e.path());
    }
    return files;
}

// A demo disk and a change to it: player 6 renamed by import.
struct ChangedDisk {
    // dir is built from tmp.path, so tmp has to stay declared before it: members are initialised
    // in the order of declaration.
    TempDir tmp;
    fs::path dir = tmp.path / "disk";
    std::map<std::string, std::vector<uint8_t>> before;
    ChangedDisk() {
        // ADD_FAILURE records the failure and goes on; the ASSERT macros return from the function,
        // which does not compile in a constructor. A test using this struct therefore still runs
        // its body after a failed setup.
        if (!make_demo_disk(dir, "--players 960")) ADD_FAILURE() << "no demo disk";
        before = data_files(dir);
        // The stream is a temporary, closed at the end of this statement, so the rows are in the
        // file before the import reads it. The file lies beside the disk directory, not in it, and
        // so stays out of the snapshots.
        std::ofstream(tmp.path / "rows.csv") << "pindex,last_name\n6,ZEBRA\n";
        const UtilResult r =
            run_util("import " + dir.string() + " " + (tmp.path / "rows.csv").string());
        if (r.status != 0) ADD_FAILURE() << r.output;
    }
};

TEST(UtilUndo, UndoTakesBackTheLastChangeSaysWhatAndIsLogged) {
    ChangedDisk d;
    const std::string dir = d.dir.string();
    const auto changed = data_files(d.dir);
    // Without this check an import that wrote nothing would let the comparison with d.before after
    // the undo pass.
    ASSERT_NE(changed, d.before);

    const UtilResult dry = run_util("undo " + dir + " --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.output;
    // Position 0 ties the words to the start of the output, while more text may follow them.
    EXPECT_EQ(dry.output.rfind("would undo: changed 1 player: 6", 0), 0u) << dry.output;
    EXPECT_EQ(data_files(d.dir), changed);

    const UtilResult undo = run_util("undo " + dir);
    EXPECT_EQ(undo.status, 0) << undo.output;
    EXPECT_EQ(undo.output.rfind("undid: changed 1 player: 6", 0), 0u) << undo.output;
    EXPECT_EQ(data_files(d.dir), d.before);

    // The undo just made does not count as a change to take back, so a second one finds nothing
    // instead of redoing the import.
    const UtilResult again = run_util("undo " + dir);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "teamdisk-util: " + dir +
                                ": cannot undo: there is no change left to undo; nothing was "
                                "written\n");
    const UtilResult log = run_util("log " + dir + " --format csv");
    EXPECT_EQ(log.status, 0) << log.output;
    // The offset of the import entry is the starting point of the next search, so the undo entry
    // must stand after it in the log.
    const size_t first = log.output.find(",import,changed 1 player: 6");
    EXPECT_NE(first, std::string::npos) << log.output;
    EXPECT_NE(log.output.find(",undo,undid: changed 1 player: 6", first), std::string::npos)
        << log.output;
}

TEST(UtilUndo, AChangeSinceByTheGameRefusesWritingNothing) {
    ChangedDisk d;
    const std::string dir = d.dir.string();
    // The game renamed him back in the meantime.
    std::vector<uint8_t> players = bytes_of(d.dir / "PLAYERS.001");
    // Records are 80 bytes and players count from 1, so player 6 starts at 5 * 80 = 400. Byte 400
    // is the length of the last name and 401 its first letter; flipping the lowest bit turns Z
    // (0x5A) into [ (0x5B). One differing bit is enough for the refusal.
    players.at(5 * 80 + 1) ^= 1;
    std::ofstream(d.dir / "PLAYERS.001", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(players.data()),
               static_cast<std::streamsize>(players.size()));
    // Taken after the edit, since the refused undo must leave the edited bytes and not those from
    // before the import.
    const auto now = data_files(d.dir);
    const UtilResult r = run_util("undo " + dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("PLAYERS.001 has been changed since"), std::string::npos) << r.output;
    EXPECT_EQ(data_files(d.dir), now);
}

TEST(UtilLog, PrintsTheEntriesChosenInEachFormat) {
    Disk disk;
    const fs::path dir = disk.tmp.path;
    // A good line has four fields parted by tabs: time, user, operation, words. The third line has
    // no tab and is the damaged one. The doubled backslash puts the four characters \x8E in the
    // file; the log command prints them as Ä, which is byte 0x8E in code page 437.
    std::ofstream(dir / "LOG.001", std::ios::binary)
        << "2026-11-02T10:00:00Z\tann\tdraft move\tmoved ADAMS B (player 837) from Riverton "
           "Otters to Lakeside Herons\n"
           "2026-11-03T10:00:00Z\tbob\tdraft settle\tsettled Boston Harpooners: added "
           "ZOLA \\x8E (player 83)\n"
           "not a line\n"
           "2026-12-01T09:30:00Z\tann\tteam rename\trenamed Lakeside Herons (tslot 4) to "
           "Lakeside \"Blue\" Herons, again (tslot 4)\n";
    const UtilResult player = run_util("log " + dir.string() + " --player 83");
    EXPECT_EQ(player.status, 1) << "a damaged line is named";
    EXPECT_NE(player.output.find("LOG.001 line 3 is damaged"), std::string::npos) << player.output;
    EXPECT_NE(player.output.find("ZOLA Ä (player 83)"), std::string::npos) << player.output;
    EXPECT_EQ(player.output.find("ADAMS"), std::string::npos) << "player 837 is not player 83";

    // The filter takes part of a team name in any case: herons finds Lakeside Herons, as the
    // destination of the move and in the renaming. The words of the second row hold a comma and
    // quotes, so the field is quoted and its inner quotes doubled.
    const UtilResult csv = run_util("log " + dir.string() + " --team herons --format csv");
    EXPECT_NE(csv.output.find(
                  "time,user,operation,words\n"
                  "2026-11-02T10:00:00Z,ann,draft move,moved ADAMS B (player 837) from Riverton "
                  "Otters to Lakeside Herons\n"
                  "2026-12-01T09:30:00Z,ann,team rename,\"renamed Lakeside Herons (tslot 4) to "
                  "Lakeside \"\"Blue\"\" Herons, again (tslot 4)\"\n"),
              std::string::npos)
        << csv.output;

    // The day given is included: bob's entry of 3 November stays, ann's of 2 November goes.
    const UtilResult json = run_util("log " + dir.string() + " --since 2026-11-03 --format json");
    EXPECT_NE(json.output.find("\"user\": \"bob\""), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("Lakeside \\\"Blue\\\" Herons"), std::string::npos) << json.output;
    EXPECT_EQ(json.output.find("ADAMS"), std::string::npos) << json.output;
}

TEST(UndoTerminal, UShowsTheLastChangeAsksAndUndoesItOnY) {
    ChangedDisk d;
    Options o;
    o.dir = d.dir.string();
    Terminal t(o);
    ASSERT_TRUE(t.wait_text(15, 35, "Version 1.0")) << t.dump();
    t.send(" ");
    ASSERT_TRUE(t.wait_text(12, 26, "1.  Create Teams & Leagues")) << t.dump();
    // The untouched menu, kept to show that answering n restores the whole screen.
    const std::string menu = t.dump();
    t.send("u");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Undo the last change?"); })) << t.dump();
    EXPECT_TRUE(t.shows("changed 1 player: 6")) << t.dump();
    t.send("n");
    // The window has to be gone before the screens are compared, or the dump could still show the
    // question.
    ASSERT_TRUE(t.wait_for([&] { return !t.shows("Undo the last change?"); })) << t.dump();
    EXPECT_EQ(t.dump(), menu);
    EXPECT_NE(data_files(d.dir), d.before);

    // The capital here and the small u before it show that both open the question.
    t.send("U");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Undo the last change?"); })) << t.dump();
    t.send("y");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("Undone: changed 1 player: 6"); })) << t.dump();
    EXPECT_EQ(data_files(d.dir), d.before);
    t.send(" ");
    t.send("u");
    ASSERT_TRUE(t.wait_for([&] { return t.shows("there is no change left to undo"); })) << t.dump();
    t.send(" ");
    t.send("7");
    EXPECT_TRUE(exited_with(t.wait_exit(), 0)) << t.dump();
}

}  // namespace
