#include "app/main_menu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/undo_screen.h"
#include "disk/disk_files.h"
#include "disk/disk_hold.h"
#include "disk/locators.h"
#include "draft/draft_screen.h"
#include "platform/dos.h"
#include "platform/program_end.h"
#include "program_version.h"
#include "rosters/trade_screen.h"
#include "screen/help_window.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "season/season_screen.h"
#include "upkeep/start_up.h"

namespace td {

namespace {

constexpr const char* product_name_line = "Team Disk Tool";  // 14 characters
constexpr const char* second_title_line = "for Gridiron";    // 12 characters
constexpr const char* credit_texts[2] = {
    "teamdisk - leagues, teams and players for the tabletop football game",
    "Free software, written by the teamdisk developers",
};

static_assert(std::char_traits<char>::length(product_name_line) == 14);
static_assert(std::char_traits<char>::length(second_title_line) == 12);

// A credit text centred in a line of exactly 79 characters.
void print_credit_line(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    const int left = (79 - length) / 2;
    screen_printf("%*s%s%*s", left, "", text, 79 - length - left, "");
}

// The bottom row: which team disk the functions work on, as a merge may have moved the
// program to another one. A long directory loses its start.
void disk_line() {
    const int number = usable_disk_number();
    const std::string lead =
        number ? "Team disk " + std::to_string(number) + " in " : std::string("No team disk in ");
    std::string directory = dos::current_directory();
    const size_t room = 79 - lead.size();
    if (directory.size() > room)
        directory = "..." + directory.substr(directory.size() - (room - 3));
    // The menu's cursor stays where its text ended.
    const int row = cursor_row(), column = cursor_column();
    set_colour(shell_state.normal_colour, 0);
    set_cursor(25, 1);
    screen_printf("%s%s", lead.c_str(), directory.c_str());
    set_cursor(row, column);
}

}  // namespace

void title_screen(const std::vector<std::string>& notices) {
    clear_screen();
    // What the program did to the disk as it started, above the title.
    set_colour(15, 0);
    for (size_t i = 0; i < notices.size() && i < 8; ++i) {
        set_cursor(static_cast<int>(i) + 1, 1);
        screen_printf("%.79s", notices[i].c_str());
    }
    set_colour(4, 7);
    const int window = open_window(10, 20, 16, 60);
    double_frame(10, 20, 16, 60);
    char line[64];
    std::snprintf(line, sizeof line, "\n\n            %s", product_name_line);
    window_print(window, line);
    std::snprintf(line, sizeof line, "\n             %s", second_title_line);
    window_print(window, line);
    std::snprintf(line, sizeof line, "\n\n              Version %s", program_version);
    window_print(window, line);
    clear_rows(22, 24);
    set_colour(15, 1);
    set_cursor(22, 1);
    print_credit_line(credit_texts[0]);
    set_cursor(23, 1);
    print_credit_line(credit_texts[1]);
    read_char();
    close_window(window);
    clear_screen();
}

int main_menu() {
    screen_printf("\f");
    shell_state.screen_mode = 0;
    set_colour(12, 0);
    const int window = open_window(10, 15, 20, 65);
    double_frame(10, 15, 20, 65);
    set_window_colour(window, shell_state.normal_colour, 0);
    window_print(
        window,
        "\n\t1.  Create Teams & Leagues\n\t2.  Draft Players for a Team\n\t3.  Set up Team Units\n"
        "\t4.  Duplicate Leagues\n\t5.  Duplicate Teams\n\t6.  Merge Teams from other Disks\n\t7.  "
        "Exit ");
    // The disk line is the menu's own: the function chosen starts on the screen the menu
    // cleared, as if the line had never been there (the merge draws nothing on row 25).
    uint8_t under_disk_line[2 * 80];
    copy_block(25, 1, 25, 80, under_disk_line, 0);
    disk_line();
    int item = 0;
    while (item == 0) {
        int ch = read_char();
        // An extended key reaches the menu as 0 and its scan code, which counts as a
        // character; F1's is none of the items.
        bool help = ch == '?';
        if (ch == 0) {
            ch = read_char();
            help = ch == key_f1 / 256;
        }
        if (help) {
            show_help("Main menu keys",
                      {{"1 - 6", "Enter that function"},
                       {"7", "Exit"},
                       {"S", "The season: weeks, scores and standings"},
                       {"U", "Undo the last change"},
                       {"F1 ?", "This help"},
                       {"", "Every screen has its own help window: F1, and ? where"},
                       {"", "nothing is typed, lists that screen's keys. The draft's"},
                       {"", "league keys O, V, P and M are listed in the draft's help."}});
            continue;
        }
        if (ch == 'U' || ch == 'u') {
            undo_from_menu();
        } else if (ch == '7') {
            item = 7;
        } else if (ch >= '1' && ch <= '6' && menu_function(ch - '0') != nullptr) {
            item = ch - '0';
        } else if (ch == 'S' || ch == 's') {
            item = 'S';
        }
    }
    close_window(window);
    copy_block(25, 1, 25, 80, under_disk_line, 1);
    if (item == 7) end_program(0);
    if (item == 'S')
        season_screen();
    else
        menu_function(item)();
    return 1;
}

int run_program(int argc, const char* const* argv) {
    // The disk's lock goes when the run ends, however it ends.
    struct Hold {
        ~Hold() { disk_hold_state.held.release(); }
    } hold;
    try {
        // Before anything else: a second program must not even read a disk being written.
        if (!hold_current_disk()) {
            dos::console_error("\n" + disk_in_use_message(dos::current_directory()) + "\n");
            end_program(1);
        }
        shell_state.normal_colour = brown_text(argc, argv) ? 6 : 14;
        draft_trade_screen = trade_screen;  // the draft's W
        // Then, before anything reads the disk: an interrupted change is undone.
        const std::vector<std::string> notices = settle_disk_at_start();
        title_screen(notices);
        open_locator_file("LOCATORS", Access::read);  // closed again at once
        while (main_menu() != 0) {
        }
        return 0;
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

}  // namespace td
