/*
 * Checks how the program gets from TEAMDISK to an open data file, and what the user sees when that
 * fails. The number in TEAMDISK gives the extension of the other files, so tests write that file
 * first, run the code under a Session and look at the outcome, the exit status and the screen.
 * Failures before the number is known come out as plain text, later ones in the fatal window. The
 * last tests cover record reads, refused writes and the cut of long messages.
 */
#include "disk/disk_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/session.h"

namespace td::test {
namespace {

// Replaces the whole file and adds no line end, so a shorter number leaves no old digits behind.
void write_teamdisk(const std::string& dir, const std::string& bytes,
                    const char* name = "TEAMDISK") {
    std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

// The extension is the last three digits with their zeros kept: 2005 gives .005, and both 1999 and
// 2999 give .999.
TEST(DiskNumber, ExtensionsFollowTheDiskNumber) {
    const struct {
        const char* teamdisk;
        int number;
        const char* league_name;
    } cases[] = {
        {"1001", 1001, "LEAGUE.001"},     {"1999", 1999, "LEAGUE.999"},
        {"2000", 2000, "LEAGUE.000"},     {"2005", 2005, "LEAGUE.005"},
        {"2999", 2999, "LEAGUE.999"},     {"1045", 1045, "LEAGUE.045"},
        {"12345", 1234, "LEAGUE.234"},  // only the first four bytes count
        {"1500\r\n", 1500, "LEAGUE.500"},
    };
    for (const auto& c : cases) {
        Session s;
        write_teamdisk(s.dir(), c.teamdisk);
        int number = 0;
        auto r = s.run([&] { number = read_disk_number(); });
        ASSERT_EQ(r.outcome, Outcome::returned) << c.teamdisk;
        EXPECT_EQ(number, c.number) << c.teamdisk;
        EXPECT_EQ(disk_file_name("LEAGUE", number), c.league_name);
    }
}

// Leading spaces and tabs are skipped, one sign is taken, and reading stops at the first byte that
// is no digit, so "12ab" gives 12. A line end is not skipped, so "\n12" gives 0. The range is not
// judged here: -123 comes back as it is.
TEST(DiskNumber, ParsingRule) {
    const struct {
        const char* bytes;
        int value;
    } cases[] = {{"1001", 1001}, {" \t12", 12}, {"-123", -123}, {"+999", 999},
                 {"12ab", 12},   {"abcd", 0},   {"", 0},        {"\n12", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(
            parse_disk_number(reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes)),
            c.value)
            << c.bytes;
}

TEST(DiskNumber, NumbersThatNameNoFilesEndTheProgramWithAMessage) {
    // The last case looks valid, but only four bytes count: " 105" is 105, which is below 1000.
    for (const char* bytes : {"999", "3000", "abcd", "", "-100", " 1050"}) {
        Session s;
        write_teamdisk(s.dir(), bytes);
        auto r = s.run([] { read_disk_number(); });
        EXPECT_EQ(r.outcome, Outcome::program_ended) << bytes;
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(s.find("TEAMDISK does not hold a disk number from 1000 to 2999").first, 0)
            << bytes;
    }
}

TEST(DiskNumber, MissingTeamdiskEndsWithAPlainMessageAndStatusOne) {
    Session s;
    std::filesystem::remove(s.dir() + "/TEAMDISK");
    // Opening LEAGUE needs the disk number first, so the message names TEAMDISK and not LEAGUE.
    auto r = s.run([] { open_disk_file("LEAGUE"); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(s.text(2, 1, 23), "could not open TEAMDISK");
    EXPECT_EQ(s.fg(2, 1), 7);  // plain output, not a window
}

TEST(DiskNumber, TeamdiskIsFoundInAnyCaseAndReadOnly) {
    Session s;
    std::filesystem::remove(s.dir() + "/TEAMDISK");
    write_teamdisk(s.dir(), "1001", "teamdisk");
    chmod((s.dir() + "/teamdisk").c_str(), 0444);
    int number = 0;
    auto r = s.run([&] { number = read_disk_number(); });
    EXPECT_EQ(r.outcome, Outcome::returned);
    EXPECT_EQ(number, 1001);
}

TEST(DiskNumber, ChangingTeamdiskChangesTheNextFileOpened) {
    Session s;
    std::string name;
    s.run([&] { name = open_disk_file("TSLOTS").name(); });
    EXPECT_EQ(name, "TSLOTS.001");
    write_teamdisk(s.dir(), "2002");
    // The second file has to exist before the open, because open_disk_file ends the program on a
    // missing file.
    std::ofstream(s.dir() + "/TSLOTS.002").put('\0');
    // The number is read again for this open; a number kept from the first one would give
    // TSLOTS.001.
    s.run([&] { name = open_disk_file("TSLOTS").name(); });
    EXPECT_EQ(name, "TSLOTS.002");
}

TEST(OpenDiskFile, FindsLowerCaseNamesAndReportsMissingFilesInTheFatalWindow) {
    Session s;
    std::filesystem::rename(s.path("TEAMS"), s.dir() + "/teams.001");
    std::string name;
    auto r = s.run([&] { name = open_disk_file("TEAMS").name(); });
    EXPECT_EQ(r.outcome, Outcome::returned);
    // The name is the one found on the disk, not the upper-case one asked for.
    EXPECT_EQ(name, "teams.001");

    std::filesystem::remove(s.path("PLAYERS"));
    r = s.run([] { open_disk_file("PLAYERS"); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(s.text(12, 16, 26), "could not open PLAYERS.001");
    EXPECT_TRUE(s.colours(12, 16, 49, 15, 1));
    EXPECT_EQ(s.text(10, 15, 1), "\xC9");
    EXPECT_EQ(s.text(20, 65, 1), "\xBC");
    EXPECT_TRUE(s.colours(10, 15, 51, 15, 1));
}

// A message of our own too wide for the window breaks between words there.
TEST(OpenDiskFile, TheFatalWindowBreaksAWideMessageBetweenWords) {
    Session s;
    const auto r =
        s.run([] { fatal_error(" demo: the disk has too few free tslots for the teams "); });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(s.text(11, 16, 49), " demo: the disk has too few free tslots for the  ");
    EXPECT_EQ(s.text(12, 16, 49), " teams" + std::string(43, ' '));
}

TEST(DiskFileWrites, ShortWriteEndsTheProgram) {
    Session s;
    // A file handle opened read-only stands for a disk that refuses the write.
    auto r = s.run([&] {
        DiskFile f(dos::open_existing(disk_file_name("LEAGUE"), false));
        uint8_t byte = 1;
        f.write_at(0, &byte, 1);
    });
    EXPECT_EQ(r.outcome, Outcome::program_ended);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(s.find("could not write LEAGUE.001").first, 0);
}

TEST(DiskFileReads, RecordsAndShortReads) {
    Session s;
    // These 1128 bytes are two whole records and 100 bytes of a third. The count leaves the part
    // record out, while reading record 3 still gives its 100 bytes. Records count from 1, so 0
    // reads nothing, as does a number past the end.
    s.write_file("TEAMS", std::vector<uint8_t>(514 * 2 + 100, 7));
    auto r = s.run([] {
        DiskFile f = open_disk_file("TEAMS");
        EXPECT_EQ(f.record_count(514), 2);
        std::vector<uint8_t> record(514, 0xAA);
        EXPECT_EQ(f.read_record(3, record.data(), 514), 100u);
        EXPECT_EQ(record[99], 7);
        EXPECT_EQ(record[100], 0xAA);  // what was not read is left alone
        EXPECT_EQ(f.read_record(9, record.data(), 514), 0u);
        EXPECT_EQ(f.read_record(0, record.data(), 514), 0u);
    });
    EXPECT_EQ(r.outcome, Outcome::returned);
}

TEST(MessageBuffer, LongMessagesAreCut) {
    const std::string name(300, 'N');
    // The full text would be 317 characters; what is left fills the buffer up to its closing zero
    // byte.
    format_message("\ncould not open %s\n", name.c_str());
    EXPECT_EQ(std::strlen(message_buffer), static_cast<size_t>(message_buffer_size - 1));
}

}  // namespace
}  // namespace td::test
