// The window stack: overlapping rectangles whose covered cells come back when they close.
#pragma once

namespace td {

// Returns the window's handle (0-29), or -1 when none can be opened. The window takes
// the current colour, is placed on top and cleared; no frame is drawn.
int open_window(int top, int left, int bottom, int right);
// 0, or -1 when no window is open or the handle is not that of an open window.
int close_window(int handle);
int raise_window(int handle);
void window_print(int handle, const char* text);
void set_window_colour(int handle, int foreground, int background);
void double_frame(int top, int left, int bottom, int right);

}  // namespace td
