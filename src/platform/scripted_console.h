// Headless console: keystrokes come from a script; the screen is read back by the test.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "platform/console.h"

namespace td {

// Thrown by a key read when the script is used up, so that a test can stop a screen
// at any point and look at the screen and the files.
struct ScriptEnd {};

class ScriptedConsole : public Console {
public:
    void push(const std::vector<Keystroke>& keys) {
        keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
    void present(const TextScreen&) override { ++presents_; }
    Keystroke wait_key() override;
    size_t keys_left() const { return keys_.size(); }
    int presents() const { return presents_; }

private:
    std::deque<Keystroke> keys_;
    int presents_ = 0;
};

}  // namespace td
