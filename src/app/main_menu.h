// Start-up, the title and the main menu.
#pragma once

#include <string>
#include <vector>

namespace td {

// Runs the whole program: start-up, title, locator check and the main menu, until an
// end. Returns the exit status.
int run_program(int argc, const char* const* argv);
// The title, with the lines of what was done to the disk at start-up above it.
void title_screen(const std::vector<std::string>& notices = {});
int main_menu();

// The entries of the main menu's functions, by item 1..6; an item whose function is
// missing is ignored like any other key.
using MenuFunction = void (*)();
MenuFunction menu_function(int item);

}  // namespace td
