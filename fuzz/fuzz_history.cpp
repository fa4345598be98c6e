// The log and the undo history as check, log and undo read them, and an undo of whatever the
// history's last record says: never out of bounds, never more than the record names.
#include "disk/change_log.h"
#include "disk/disk_files.h"
#include "disk/own_files.h"
#include "disk/undo_history.h"
#include "fuzz_disk.h"
#include "upkeep/disk_check.h"

using namespace td;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::load_input(fuzz::target("history"), data, size);
    fuzz::run([] {
        std::vector<uint8_t> bytes;
        read_whole_file(disk_file_name(log_file_base), bytes);
        const LogContents log = parse_log(bytes);
        for (const LogEntry& e : log.entries) fuzz::keep(log_line(e).size());
        read_whole_file(disk_file_name(undo_file_base), bytes);
        const UndoStack stack = parse_undo_stack(bytes);
        fuzz::keep(stack.records.size());
        fuzz::keep(check_disk().size());
        install_change_history();
        const UndoOutcome planned = plan_undo();
        fuzz::keep(planned.words.size());
        if (planned.possible) fuzz::keep(undo_last_change().words.size());
        set_pre_commit_hook({});
    });
    return 0;
}
