// The full-screen console on a real terminal (ncursesw): shows the 80 x 25 text screen at
// the terminal's top-left and turns terminal keys into PC keystrokes.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace td {

class TerminalConsole : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;  // restores the terminal
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Takes over the terminal; false with a reason when there is none to take.
    bool start(std::string& error);
    // Hands the terminal back as it was; safe to call more than once.
    void stop();

    void present(const TextScreen& screen) override;
    Keystroke wait_key() override;
    void show_last(const TextScreen& screen) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace td
