// Placeholder until the terminal console lands.
#include "platform/terminal_console.h"

namespace td {
struct TerminalConsole::Impl {};
TerminalConsole::TerminalConsole() = default;
TerminalConsole::~TerminalConsole() = default;
bool TerminalConsole::start(std::string& error) {
    error = "no terminal console yet";
    return false;
}
void TerminalConsole::stop() {}
void TerminalConsole::present(const TextScreen&) {}
Keystroke TerminalConsole::wait_key() { return Keystroke{27, 1}; }
}  // namespace td
