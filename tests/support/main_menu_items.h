// The main menu's seven items as the screen shows them: rows 12 to 18 from column 26.
#pragma once

namespace td::test {

inline constexpr const char* main_menu_items[] = {"1.  Create Teams & Leagues",
                                                  "2.  Draft Players for a Team",
                                                  "3.  Set up Team Units",
                                                  "4.  Duplicate Leagues",
                                                  "5.  Duplicate Teams",
                                                  "6.  Merge Teams from other Disks",
                                                  "7.  Exit"};

}  // namespace td::test
