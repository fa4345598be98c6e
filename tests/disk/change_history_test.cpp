// The log and the undo history of a disk: a field of any bytes comes back byte for byte, a
// damaged line or record is named and never crashes check or undo, and both files keep to
// their sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/change_log.h"
#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/own_files.h"
#include "disk/undo_history.h"
#include "platform/dos.h"
#include "platform/seeded_random.h"
#include "support/session.h"
#include "upkeep/disk_check.h"

namespace td::test {
namespace {

std::vector<uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ChangeLog, AFieldOfAnyBytesComesBackAndTheLineStaysOneLineOfPlainText) {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    const LogEntry entry{"2026-12-31T06:37:13Z", "ann", "draft move", every + "\\x41\t\n"};
    const std::string line = log_line(entry);
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3);
    for (const char c : line.substr(0, line.size() - 1))
        EXPECT_TRUE(c == '\t' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
    LogEntry back;
    ASSERT_TRUE(parse_log_line(line.substr(0, line.size() - 1), back));
    EXPECT_EQ(back.words, entry.words);
    EXPECT_EQ(back.operation, entry.operation);
}

TEST(ChangeLog, ADamagedLineIsNamedAndTheOthersRead) {
    const std::string good = "2026-12-31T06:37:13Z\tann\tunit save\tsaved the units\n";
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"three fields", "2026-12-31T06:37:13Z\tann\tunit save\n"},
        {"five fields", "2026-12-31T06:37:13Z\ta\tb\tc\td\n"},
        {"a bad escape", "2026-12-31T06:37:13Z\tann\tunit save\tbad \\q\n"},
        {"an escape cut short", "2026-12-31T06:37:13Z\tann\tunit save\tcut \\x4\n"},
        {"a raw byte", "2026-12-31T06:37:13Z\tann\tunit save\t\xC4\n"},
        {"a time of another shape", "31/12/2026 06:37\tann\tunit save\twords\n"},
        {"no operation", "2026-12-31T06:37:13Z\tann\t\twords\n"},
        {"an empty line", "\n"},
    };
    for (const auto& [what, line] : damaged) {
        const LogContents log = parse_log(bytes_of(good + line + good));
        EXPECT_EQ(log.entries.size(), 2u) << what;
        EXPECT_EQ(log.damaged_lines, std::vector<int>{2}) << what;
    }
    const LogContents cut = parse_log(bytes_of(good + good.substr(0, 30)));
    EXPECT_TRUE(cut.unfinished);
    EXPECT_EQ(cut.damaged_lines, std::vector<int>{2});
}

TEST(ChangeLog, PastItsSizeTheOldestWholeEntriesGo) {
    Session s;
    for (int n = 1; n <= 2000; ++n)
        append_log_entries({{"2026-12-31T06:37:13Z", "ann", "draft settle",
                             "settled entry " + std::to_string(n) + std::string(60, '.')}});
    const std::vector<uint8_t> log = s.file(log_file_base);
    EXPECT_LE(log.size(), log_most_bytes);
    const LogContents read = parse_log(log);
    EXPECT_TRUE(read.damaged_lines.empty());
    ASSERT_FALSE(read.entries.empty());
    EXPECT_EQ(read.entries.back().words.rfind("settled entry 2000", 0), 0u);
    // Dropped a good deal at a time, not one line a change.
    EXPECT_GE(log.size(), log_most_bytes / 2);
}

class History : public ::testing::Test {
protected:
    void SetUp() override { install_change_history(); }
    void TearDown() override { set_pre_commit_hook({}); }

    // A change of the data file DATA: the bytes written at the offset, under a journal.
    static void change(int64_t offset, const std::vector<uint8_t>& bytes, const char* words) {
        Journal journal("test change");
        journal.keeps("DATA").says(words).begin();
        DiskFile file(dos::open_or_create(disk_file_name("DATA")));
        file.write_at(offset, bytes.data(), bytes.size());
        journal.commit();
    }
};

// Every cut and every flipped byte of the history: check names the damage, undo refuses with
// nothing written, and the next change drops the damaged part and is undone as ever.
TEST_F(History, ADamagedHistoryNeverCrashesCheckOrUndoAndTheNextChangeGoesOn) {
    Session s;
    change(0, std::vector<uint8_t>(40, 1), "first");
    change(10, std::vector<uint8_t>(20, 2), "second");
    const std::vector<uint8_t> sound = s.file(undo_file_base);
    const std::vector<uint8_t> data = s.file("DATA");
    const size_t second = static_cast<size_t>(parse_undo_stack(sound).starts.at(1));
    // Each damage, and whether the change undo takes (the second, found from the end) is
    // still whole.
    std::vector<std::pair<std::vector<uint8_t>, bool>> damaged;
    for (size_t n = 1; n < sound.size(); ++n)
        damaged.emplace_back(
            std::vector<uint8_t>(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(n)), false);
    for (size_t i = 0; i < sound.size(); ++i) {
        damaged.emplace_back(sound, i >= 8 && i < second);
        damaged.back().first[i] ^= 0x5A;
    }
    const std::string undo_name = disk_file_name(undo_file_base);
    for (const auto& [bytes, second_whole] : damaged) {
        s.write_file(undo_file_base, bytes);
        s.write_file("DATA", data);
        const UndoStack stack = parse_undo_stack(bytes);
        const UndoOutcome u = undo_last_change();
        // A cut at the end of a record leaves a sound history of fewer changes: the first
        // alone cannot be undone past the second, which changed its bytes since.
        if (!stack.damaged) {
            EXPECT_FALSE(u.possible);
            EXPECT_EQ(u.refusal, stack.records.empty() ? "there is no change left to undo"
                                                       : disk_file_name("DATA") +
                                                             " has been changed since the "
                                                             "last change (by the game or "
                                                             "another program)");
            continue;
        }
        const std::vector<Finding> findings = check_disk();
        EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                                [&](const Finding& f) { return f.file == undo_name; }));
        if (second_whole) {
            EXPECT_TRUE(u.possible) << u.refusal;
            EXPECT_EQ(u.words, "second");
            continue;
        }
        EXPECT_FALSE(u.possible);
        EXPECT_NE(u.refusal.find("is damaged"), std::string::npos) << u.refusal;
        EXPECT_EQ(s.file("DATA"), data);
        EXPECT_EQ(s.file(undo_file_base), bytes);
    }
    s.write_file(undo_file_base, std::vector<uint8_t>(sound.begin(), sound.end() - 3));
    s.write_file("DATA", data);
    change(5, {9, 9, 9}, "third");
    const UndoOutcome third = undo_last_change();
    EXPECT_TRUE(third.possible) << third.refusal;
    EXPECT_EQ(third.words, "third");
    EXPECT_EQ(s.file("DATA"), data);
}

// A record however made never has undo write outside the disk's directory or past what the
// change found: it is refused as damage, with nothing written.
TEST_F(History, AHostileRecordIsDamageAndNothingIsWritten) {
    Session s;
    change(0, std::vector<uint8_t>(40, 1), "made");
    change(0, std::vector<uint8_t>(40, 2), "written over");
    const std::vector<uint8_t> sound = s.file(undo_file_base);
    const UndoRecord record = parse_undo_stack(sound).records.at(1);
    const std::vector<std::pair<const char*, std::function<void(UndoFile&)>>> hostile = {
        {"a path", [](UndoFile& f) { f.name = "../" + f.name; }},
        {"the parent", [](UndoFile& f) { f.name = ".."; }},
        {"a range past the end", [](UndoFile& f) { f.ranges.at(0).offset = f.length_after; }},
        {"a range far out", [](UndoFile& f) { f.ranges.at(0).offset = INT64_MAX - 4; }},
        {"a run past the old end",
         [](UndoFile& f) { f.ranges.at(0).spans.at(0).before.resize(4096, 7); }},
    };
    for (const auto& [what, make] : hostile) {
        UndoRecord bad = record;
        make(bad.files.at(0));
        std::vector<uint8_t> bytes(sound.begin(), sound.begin() + 8);
        const std::vector<uint8_t> framed = encode_undo_record(bad);
        bytes.insert(bytes.end(), framed.begin(), framed.end());
        s.write_file(undo_file_base, bytes);
        const std::vector<uint8_t> data = s.file("DATA");
        EXPECT_TRUE(parse_undo_stack(bytes).damaged) << what;
        const UndoOutcome u = undo_last_change();
        EXPECT_FALSE(u.possible) << what;
        EXPECT_NE(u.refusal.find("is damaged"), std::string::npos) << what << ": " << u.refusal;
        EXPECT_EQ(s.file("DATA"), data) << what;
    }
}

TEST_F(History, ADamagedLogIsNamedByCheckAndUndoAppendsAfterIt) {
    Session s;
    change(0, {1, 2, 3}, "first");
    std::vector<uint8_t> log = s.file(log_file_base);
    log.insert(log.begin(), {'x', '\t', 'y', '\n'});
    log.pop_back();  // the last entry's line end lost
    s.write_file(log_file_base, log);
    const std::vector<Finding> findings = check_disk();
    std::vector<std::string> lines;
    for (const Finding& f : findings)
        if (f.file == disk_file_name(log_file_base)) lines.push_back(f.message);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("line 1 is damaged", 0), 0u) << lines[0];
    EXPECT_TRUE(undo_last_change().possible);
    const LogContents read = parse_log(s.file(log_file_base));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[1].words, "undid: first");
    EXPECT_EQ(read.damaged_lines, std::vector<int>{1});
}

// The entry and the record join the change's one flush round: the journal is flushed once
// before the first write and once closed, as for a change without them, and the data round
// takes the log and the history beside the file changed.
TEST_F(History, TheLogAndTheRecordAddNoFlushOfTheJournal) {
    Session s;
    change(0, {1, 2, 3}, "first");  // the log and the history made
    const int before = write_fault.syncs;
    change(1, {4}, "second");
    EXPECT_EQ(write_fault.syncs - before, 5);
    EXPECT_EQ(parse_log(s.file(log_file_base)).entries.size(), 2u);
}

// A long run of changes keeps the history within its size, the newest always there.
TEST_F(History, PastItsSizeTheOldestChangesGoAndTheNewestIsUndone) {
    Session s;
    SeededRandom random(7);
    std::vector<uint8_t> bytes(4096);
    std::vector<uint8_t> last_before;
    for (int n = 0; n < 300; ++n) {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.next());
        last_before = s.file("DATA");
        change(4096 * (n % 8), bytes, "a page");
    }
    EXPECT_LE(s.file(undo_file_base).size(), undo_most_bytes);
    EXPECT_TRUE(undo_last_change().possible);
    EXPECT_EQ(s.file("DATA"), last_before);
}

}  // namespace
}  // namespace td::test
