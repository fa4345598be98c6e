// Start-up, the title and the main menu.
#pragma once

namespace td {

// Runs the whole program: start-up, title, locator check and the main menu, until an
// end. Returns the exit status.
int run_program(int argc, const char* const* argv);
void title_screen();
int main_menu();

// The entries of the main menu's functions, by item 1..6; an item whose function is
// missing is ignored like any other key.
using MenuFunction = void (*)();
MenuFunction menu_function(int item);

}  // namespace td
