/*
 * Hands out scripted keys in order, throwing once none remain.
 */
#include "platform/scripted_console.h"

namespace td {

Keystroke ScriptedConsole::wait_key() {
    if (keys_.empty()) throw ScriptEnd{};
    Keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace td
