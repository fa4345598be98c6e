// The importer: a CSV or JSON file of players read, checked against a hostile pool and,
// when every row passes, written onto it.
#include <string>

#include "disk/disk_files.h"
#include "fuzz_disk.h"
#include "interchange/disk_import.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("import"), data, size);
    fuzz::run([] {
        std::vector<uint8_t> bytes;
        read_whole_file(disk_file_name("IMPORT_TEXT", 1001), bytes);
        const std::string text(bytes.begin(), bytes.end());
        std::vector<ImportProblem> problems;
        const std::vector<InputRow> rows = looks_like_json("", text)
                                               ? read_json_rows(text, problems)
                                               : read_csv_rows(text, problems);
        const ImportPlan plan = plan_import(rows, problems);
        size_t seen = 0;
        for (const ImportProblem& p : problems) seen += problem_line("f", p).size();
        for (const std::string& line : plan_summary(plan, false)) seen += line.size();
        if (problems.empty() && plan.disk_problems.empty()) apply_import(plan);
        fuzz::keep(seen);
    });
    return 0;
}
