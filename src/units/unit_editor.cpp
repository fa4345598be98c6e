/*
 * Runs the interactive screen on which a user edits the eleven slots of one unit of a team. A team
 * is picked and loaded first, then a unit is chosen, the screen is drawn once and a key loop runs
 * until Escape. An edit writes a roster place and an entry index into the current team record in
 * memory, and the slot list is redrawn from that record. The record goes to disk in the save step,
 * on U or on leaving. The current unit and slot sit in one global state that drawing and editing
 * share.
 */
#include "units/unit_editor.h"

#include <cstdint>
#include <string>

#include "disk/disk_files.h"
#include "disk/journal.h"
#include "disk/player_record.h"
#include "disk/roster.h"
#include "disk/team_file.h"
#include "draft/draft_screen.h"
#include "screen/help_window.h"
#include "screen/prompts.h"
#include "screen/shell_state.h"
#include "screen/video.h"
#include "screen/windows.h"
#include "units/unit_definitions.h"
#include "units/unit_fill.h"

namespace td {

// Outlives a visit to the editor, but choose_unit_type sets both fields before anything is drawn,
// so old values do not show.
UnitEditorState unit_editor_state;
void reset_unit_editor_state() {
    unit_editor_state = UnitEditorState{};
}

namespace {

// A line is 2 cells of slot code, 1 of rating, 3 of dash and 10 of name: 16 cells from column 2,
// inside the frame that ends at column 19.
constexpr int slot_name_width = 10;

UnitEditorState& st() {
    return unit_editor_state;
}

// Writes the bytes as cells, so that odd bytes in a damaged name or rating show as their
// glyphs instead of moving the cursor.
void put_text(const std::string& text) {
    // The cast keeps a byte above 127 from widening to a negative number where char is signed.
    for (const char ch : text) put_char(static_cast<uint8_t>(ch));
}

// Rating 7 and the name Smith, J give the code, then "7 - Smith J" padded with blanks. A vacant
// slot shows rating 0 and a blank name, and no roster record is read for it.
std::string slot_line(int slot, int unit) {
    const uint8_t* bytes = current_team().unit_slot(slot, unit);
    const int place = slot_place(slot, unit);
    // Read as signed, so a byte of 255 becomes -1 and fails the range test below.
    const int entry = static_cast<int8_t>(bytes[1]);
    std::string line = slot_code(slot, unit);
    // An entry index outside 1..4 names no rating.
    const int rating = place != 0 && entry >= 1 && entry <= position_entries
                           ? roster_record(place).position_rating(entry)
                           : 0;
    line += static_cast<char>('0' + rating);
    line += " - ";
    std::string name;
    if (place != 0) {
        const PlayerRecord& r = roster_record(place);
        name = std::string(r.last_name()) + ' ';
        if (r.initial() != 0) name += static_cast<char>(r.initial());
    }
    // Cuts as well as pads: a fixed width makes each redraw cover the name shown before, though a
    // ten-letter last name loses its initial.
    name.resize(slot_name_width, ' ');
    return line + name;
}

// Repaints all eleven rows, 7 to 17, because moving the highlight changes two of them.
void draw_slot_lines() {
    for (int s = 1; s <= unit_slots; ++s) {
        if (s == st().current_slot)
            set_colour(15, 6);
        else
            set_colour(shell_state.normal_colour, 0);
        set_cursor(s + 6, 2);
        put_text(slot_line(s, st().current_unit));
    }
}

void key_bar() {
    set_colour(15, 4);
    set_cursor(25, 1);
    const char bar = static_cast<char>(186);
    screen_printf("%c  [D]rop player %c  [S]ubstitute player %c  [T]oggle  %c  [C]hange unit  %c",
                  bar, bar, bar, bar, bar);
    // F, like U, is listed in the help window, not here: the bar stays as the game's
    // users know it.
}

// The unit-type menu; there is no way out but a choice.
void choose_unit_type() {
    set_colour(5, 0);
    const int window = open_window(5, 20, 23, 50);
    double_frame(5, 20, 23, 50);
    set_cursor(7, 27);
    screen_printf(" Choose Unit Type ");
    set_colour(shell_state.normal_colour, 0);
    for (int i = 1; i <= unit_types; ++i) {
        set_cursor(i + 8, 25);
        screen_printf("%c)  %s", 'A' + i - 1, unit_name(i));
    }
    int ch = 0;
    // A help key is outside the accepted letters, so after the help the loop asks again.
    do {
        // An extended key goes whole: the letter of its scan code chooses nothing.
        ch = upper_key(read_typed_key());
        if (is_help_key(ch))
            show_help("Unit type keys", {{"A - M", "Work on that unit"}, {"F1 ?", "This help"}});
    } while (ch < 'A' || ch > 'A' + unit_types - 1);
    close_window(window);
    // Undoes the menu's lettering: C gives 67 - 65 + 1 = unit 3. The slot returns to 1 with each
    // choice.
    st().current_unit = ch - 'A' + 1;
    st().current_slot = 1;
}

// The format must take the name as %.*s, length first, because a string_view need not end in a
// NUL.
void refuse(const char* format, const PlayerRecord& r) {
    const std::string_view last = r.last_name();
    message_box(format_message(format, static_cast<int>(last.size()), last.data()));
}

// Puts a typed roster place into the current slot. Units 1 to 8 must pass may_fill_slot, which
// also gives the entry to store; the others need a player who is not yet in the unit. A refusal
// leaves the slot's bytes as they were.
void substitute() {
    set_colour(7, 12);
    const int window = open_window(1, 1, 3, 19);
    double_frame(1, 1, 3, 19);
    set_cursor(2, 3);
    screen_printf("Sub Plyr#: ");
    const int place = read_place_number();
    close_window(window);
    if (place < 1 || place > roster_places) return;

    const int unit = st().current_unit;
    const int slot = st().current_slot;
    uint8_t* bytes = current_team().unit_slot(slot, unit);
    if (unit <= last_formation_unit) {
        const SlotTest t = may_fill_slot(place, slot, unit);
        if (t.allowed) {
            bytes[0] = static_cast<uint8_t>(place);
            bytes[1] = static_cast<uint8_t>(t.entry);
        } else {
            refuse(
                " %.*s is NOT allowed to play this position OR\n he is already in at another "
                "position ",
                roster_record(place));
        }
    } else {
        // A special-teams slot must name a player: an empty place is no number at all.
        if (!place_holds_player(place)) return;
        if (!player_in_unit(place, unit)) {
            bytes[0] = static_cast<uint8_t>(place);
            // No qualifying entry is worked out for these units; index 1 makes the slot line show
            // the player's first position rating.
            bytes[1] = 1;
        } else {
            refuse(" %.*s is already in at another position ", roster_record(place));
        }
    }
    draw_slot_lines();
}

// Place 0 is what slot_place reports as vacant. The change is in memory until the next save.
void drop() {
    uint8_t* bytes = current_team().unit_slot(st().current_slot, st().current_unit);
    bytes[0] = 0;
    bytes[1] = 0;
    draw_slot_lines();
}

// The team's units saved as one change, under a journal like every other; units that TEAMS
// holds as they are write nothing and begin no journal.
void save_unit_team() {
    if (team_saved()) return;
    Journal journal("unit save");
    journal.keeps("TEAMS").says("saved the units of " + std::string(current_team().city()) + " " +
                                std::string(current_team().nickname()));
    // The file and the log words are given before begin, and commit is reached only when save_team
    // returns normally.
    journal.begin();
    save_team();
    journal.commit();
}

// Handle -1 means no window; storing it back through the reference makes a second call harmless.
void close_if_open(int& handle) {
    if (handle != -1) close_window(handle);
    handle = -1;
}

// The count covers all unit types, not just the one on screen. The warning stops nothing: the team
// is saved and the editor left either way.
void leave() {
    const int incomplete = count_incomplete_units();
    if (incomplete != 0)
        message_box(format_message(
            " WARNING: %d units are not complete\n Using this team as is will cause the game to "
            "crash ",
            incomplete));
    save_unit_team();
    clear_screen();
    close_if_open(draft_screen_state.roster_window);
    for (int& handle : draft_screen_state.column_windows) close_if_open(handle);
}

// Escape is the one key that ends the loop; unknown keys are ignored. The refusal test is limited
// to the keys that change slots, so moving, toggling and changing unit work even when TEAMS cannot
// be saved.
void key_loop() {
    for (;;) {
        const int key = upper_key(read_key());
        // Units that could not be saved are not changed: refused before the slot is touched.
        if ((key == 'D' || key == 'F' || key == 'S') && refuse_change({"TEAMS"})) continue;
        switch (key) {
            case 'C':
                choose_unit_type();
                draft_header(unit_name(st().current_unit));
                draw_slot_lines();
                break;
            case 'D':
                drop();
                break;
            case 'F':
                fill_unit(st().current_unit);
                draw_slot_lines();
                break;
            case 'S':
                substitute();
                break;
            case 'T': {
                const int mode = draft_screen_state.column_mode;
                // Cycles 1, 3, 5 and back to 1; any other mode also goes to 1.
                show_columns(mode == 1 ? 3 : mode == 3 ? 5 : 1);
                break;
            }
            case 'U':
                save_unit_team();
                break;
            case key_up:
                // The highlight wraps: up from slot 1 goes to 11, and down from 11 goes to 1.
                st().current_slot = st().current_slot == 1 ? unit_slots : st().current_slot - 1;
                draw_slot_lines();
                break;
            case key_down:
                st().current_slot = st().current_slot == unit_slots ? 1 : st().current_slot + 1;
                draw_slot_lines();
                break;
            case key_escape:
                leave();
                return;
            case key_f1:
            case '?':
                show_help("Unit editor keys",
                          {{"Up Down", "Move to the previous or next slot"},
                           {"D", "Drop the player from the slot"},
                           {"S", "Substitute: put a roster place into the slot"},
                           {"F", "Fill the unit's vacant slots from the roster"},
                           {"T", "Toggle the roster columns"},
                           {"C", "Change to another unit"},
                           {"U", "Update: save the team now"},
                           {"Esc", "Save, warn of vacant slots and leave"},
                           {"F1 ?", "This help"}});
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Returns before drawing when no team was loaded. The unit must be chosen before the header and
// slots are drawn, since both show it.
void unit_editor() {
    shell_state.screen_mode = 3;
    if (pick_and_load_team() < 1) return;

    choose_unit_type();
    draft_header(unit_name(st().current_unit));
    roster_list();
    show_columns(1);
    set_colour(1, 0);
    double_frame(6, 1, 18, 19);
    draw_slot_lines();
    key_bar();
    key_loop();
}

}  // namespace td
