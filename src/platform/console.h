// Where the text screen is shown and keystrokes come from: a real terminal or a test script.
#pragma once

#include "platform/keys.h"
#include "platform/text_screen.h"

namespace td {

class Console {
public:
    virtual ~Console() = default;
    // Shows the text screen as it is now.
    virtual void present(const TextScreen& screen) = 0;
    // Waits for the next keystroke.
    virtual Keystroke wait_key() = 0;
    // Shows the screen the program ends on and keeps it readable for a moment, until a
    // key or a few seconds. Headless, nobody is reading: it is only presented.
    virtual void show_last(const TextScreen& screen) { present(screen); }
};

}  // namespace td
