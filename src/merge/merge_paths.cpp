#include "merge/merge_paths.h"

#include <cctype>

#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/journal.h"
#include "platform/dos.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/video.h"
#include "screen/windows.h"

namespace td {

MergePathState merge_path_state;
void reset_merge_path_state() {
    merge_path_state = MergePathState{};
}

namespace {

const char* disk_word(MergeDisk which) {
    return which == MergeDisk::from ? "FROM" : "TO";
}

std::string& path_of(MergeDisk which) {
    return which == MergeDisk::from ? merge_path_state.from_path : merge_path_state.to_path;
}

// The width of the disk prompt's window, inside its edges.
constexpr size_t prompt_width = 69;

// The directory an empty path stands for, as the disk prompt names it after `lead`
// characters: on the same line when it fits, else on the line below, losing its start
// when it is longer than that line (whose last column would scroll the window).
std::string start_disk_text(size_t lead) {
    std::string directory = merge_path_state.start_directory.empty()
                                ? dos::current_directory()
                                : merge_path_state.start_directory;
    if (lead + directory.size() <= prompt_width) return directory;
    if (directory.size() >= prompt_width)
        directory = "..." + directory.substr(directory.size() - (prompt_width - 4));
    return "\n" + directory;
}

}  // namespace

bool merge_path_char_ok(int ch) {
    return path_char_ok(ch) || ch == '/' || ch == '.';
}

int choose_merge_paths() {
    set_colour(9, 0);
    const int heading = open_window(1, 15, 3, 65);
    window_print(heading, "  Choose Paths to merge FROM and TO:   ");
    int from_window = -1, to_window = -1;
    if (read_merge_path(MergeDisk::from, merge_path_state.from_path, from_window) != 0) {
        close_window(from_window);
        close_window(heading);
        return -1;
    }
    if (read_merge_path(MergeDisk::to, merge_path_state.to_path, to_window) != 0) {
        close_window(to_window);
        close_window(from_window);
        close_window(heading);
        return -1;
    }
    close_window(from_window);
    close_window(to_window);
    close_window(heading);
    return 0;
}

int read_merge_path(MergeDisk which, std::string& destination, int& window) {
    const bool from = which == MergeDisk::from;
    if (from)
        set_colour(14, 5);
    else
        set_colour(11, 1);
    const int row = from ? 5 : 10;
    window = open_window(row, 15, row + 2, 65);
    double_frame(row, 15, row + 2, 65);
    window_print(window, format_message(" Path to Merge %s: ", disk_word(which)));
    std::string text;
    for (;;) {
        // An extended key is dropped whole: its scan code is no typed letter.
        int ch = read_typed_key();
        if (ch == key_f1)
            show_help("Path keys",
                      {{"Typing", "The path of the team disk: letters, digits, / . \\ :"},
                       {"Backspace", "Erase the last character"},
                       {"Enter", "Take the path"},
                       {"Esc", "Back to the main menu"},
                       {"F1", "This help"}});
        if (ch == key_escape) return -1;
        if (ch == key_enter) break;
        if (ch == key_backspace) {
            if (!text.empty()) {
                screen_printf("%c %c", key_backspace, key_backspace);
                text.pop_back();
            }
        } else if (merge_path_char_ok(ch) && static_cast<int>(text.size()) < merge_path_limit) {
            if (ch == '\\') ch = '/';  // paths written for DOS
            screen_printf("%c", ch);
            text += static_cast<char>(ch);
        }
    }
    destination = text;
    return 0;
}

int switch_to_disk(MergeDisk which) {
    const std::string& path = path_of(which);
    const size_t first = path.find_first_not_of(' ');
    const std::string directory = first == std::string::npos ? "" : path.substr(first);
    set_colour(15, 9);
    const int window = open_window(10, 5, 13, 75);
    const std::string lead = format_message("Make sure your %s team disk is located in ",
                                            which == MergeDisk::from ? "FROM" : "TARGET/TO");
    window_print(window, lead.c_str());
    window_print(window, directory.empty() ? start_disk_text(lead.size()).c_str() : path.c_str());
    // Any key goes on; an extended key's scan code is read with it, so that it does not
    // reach the next screen as a character.
    const int key = read_char();
    if (key == 0) read_char();
    close_window(window);
    if (key == key_escape) return -1;

    if (directory.size() >= 2 && std::isalpha(static_cast<unsigned char>(directory[0])) &&
        directory[1] == ':') {
        // There are no drives here to select.
        message_box(" ERROR - changing drive ");
        return -1;
    }
    // Both paths were typed on the disk the merge started on, and are read from there.
    const std::string back = dos::current_directory();
    const std::string& start = merge_path_state.start_directory;
    if ((!start.empty() && !dos::change_directory(start)) ||
        (!directory.empty() && !dos::change_directory(directory))) {
        dos::change_directory(back);
        message_box(" ERROR - changing directory ");
        return -1;
    }
    if (usable_disk_number() == 0) {
        dos::change_directory(back);
        fitted_message_box(
            format_message(" No team disk in %.40s: no TEAMDISK with a number from 1000 to 2999 ",
                           directory.empty() ? "." : directory.c_str()));
        return -1;
    }
    return 0;
}

namespace {
// The TO disk, just locked, is recovered as a disk the program starts on would be.
int recover_target_disk(DiskLock& target) {
    const RecoveryResult result = recover_interrupted_change();
    if (result.outcome == Recovery::nothing) return 0;
    if (result.outcome == Recovery::undone) {
        message_box(" The last change to the TO disk was interrupted; it has been undone ");
        return 0;
    }
    target.release();
    disk_hold_state.held.enter();
    message_box(" The last change to the TO disk was interrupted and cannot be undone ");
    return -1;
}
}  // namespace

int lock_target_disk(DiskLock& target) {
    if (disk_hold_state.held.is_on(".")) return 0;
    if (target.take(".") != DiskLock::Outcome::in_use) return recover_target_disk(target);
    disk_hold_state.held.enter();
    message_box(" The TO disk is in use by another program: not merged ");
    return -1;
}

void hold_disk_after_merge(DiskLock& target) {
    // Only a TO disk that could not be locked before may be found in use now.
    if (!hold_disk_moved_to(target))
        message_box(" The TO disk is in use by another program: back to the disk before ");
}

void return_to_start_disk() {
    const std::string& start = merge_path_state.start_directory;
    // The lock names the disk however its directory was renamed meanwhile.
    if ((start.empty() || !dos::change_directory(start)) && disk_hold_state.held.held())
        disk_hold_state.held.enter();
}

}  // namespace td
