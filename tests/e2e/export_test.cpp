// teamdisk-util export as a user runs it.
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/csv_reader.h"

namespace {

using namespace td::e2e;
using td::test::csv_records;
using td::test::read_csv;

TEST(TeamdiskUtilExport, TheDemoDiskParsesAsCsvAndJsonAlike) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    ASSERT_TRUE(make_demo_disk(disk));
    struct Table {
        const char* name;
        const char* key;  // a column both formats must agree on
    };
    for (const Table table :
         {Table{"players", "last_name"}, Table{"teams", "nickname"}, Table{"standings", "team"}}) {
        SCOPED_TRACE(table.name);
        const UtilResult csv = run_util("export " + disk.string() + " " + table.name);
        ASSERT_EQ(csv.status, 0) << csv.output;
        // Without --format the export is CSV; JSON has to be asked for.
        const UtilResult js =
            run_util("export " + disk.string() + " " + table.name + " --format json");
        ASSERT_EQ(js.status, 0) << js.output;
        const auto records = csv_records(read_csv(csv.output));
        const nlohmann::json rows = nlohmann::json::parse(js.output);
        ASSERT_TRUE(rows.is_array());
        // Equal sizes keep the indexes below valid for both tables, and the check for empty rows
        // keeps rows.size() - 1 from wrapping round.
        ASSERT_EQ(records.size(), rows.size());
        ASSERT_FALSE(rows.empty());
        // Samples the first, middle and last row, for 5 rows 0, 2 and 4, so a row missing from one
        // format or a shifted order is likely to show.
        for (size_t i : {size_t{0}, rows.size() / 2, rows.size() - 1})
            EXPECT_EQ(records[i].at(table.key), rows[i][table.key].get<std::string>());
    }
}

TEST(TeamdiskUtilExport, BadArgumentsAndNoDisk) {
    TempDir t;
    const fs::path disk = t.path / "demo";
    // A good disk, so that the first six cases can fail on their arguments alone.
    ASSERT_TRUE(make_demo_disk(disk));
    const std::string d = disk.string();
    struct Case {
        std::string args;
        int status;
    };
    // No disk, no table, an unknown table, an unknown format, a surplus word and a --format
    // without its value. The last case names a directory that exists but has its disk one level
    // down, in demo.
    for (const Case& c :
         {Case{"export", 2}, Case{"export " + d, 2}, Case{"export " + d + " coaches", 2},
          Case{"export " + d + " players --format xml", 2},
          Case{"export " + d + " players extra", 2}, Case{"export " + d + " players --format", 2},
          Case{"export " + t.path.string() + " players", 2}}) {
        SCOPED_TRACE(c.args);
        const UtilResult r = run_util(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_EQ(r.output.find("pindex"), std::string::npos);  // no rows on a failure
    }
}

}  // namespace
