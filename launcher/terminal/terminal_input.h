// The terminal under curses, as both interactive uses (the session and
// --print-keys) set it up: the description's strings, the modes, and the
// keyboard read a burst at a time.
#pragma once

#include <string>
#include <vector>

#include "launcher/locale/keymap.h"

namespace launcher {

// The front end's own keys: taken before the program sees them.
namespace front_end_key {
constexpr int repaint = 0x0C;  // Ctrl-L
constexpr int suspend = 0x1A;  // Ctrl-Z
}  // namespace front_end_key

// A terminfo string capability; empty when the terminal has none.
std::string capability(const char* name);

// The curses codes of the extended keys this terminal defines.
std::vector<ExtendedKey> extended_keys();

// Raw (no signals from keys, no echo), keypad on, 8-bit input, a short
// escape delay.
void set_input_modes();

// One burst of keys: waits up to timeout_ms (-1: for ever) for the first
// report, then takes whatever came with it (a character cut off at the end
// waits a moment for its rest). Empty when nothing came.
std::vector<TerminalKey> read_burst(int timeout_ms, bool utf8);

}  // namespace launcher
