// --print-keys under curses: the terminal set up as for a session (the
// same modes, the same decoding), each burst of keys shown on a line of
// its own, and the whole log written again once the terminal is back at
// its own screen.
#include "launcher/terminal/print_keys.h"

#include <curses.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/locale/keymap.h"
#include "launcher/locale/locale_text.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/terminal/terminal_input.h"
#include "launcher/terminal/terminal_signals.h"

namespace launcher {

namespace {

constexpr int end_of_input = 4;  // Ctrl-D ends --print-keys
constexpr int escape = 0x1B;
constexpr int first_printable = 0x20;
constexpr int delete_character = 0x7F;
constexpr const char* heading =
    "Each key: what the terminal reports, then what DOS reads. Ctrl-D ends.\n"
    "In a session, Ctrl-L (repaint) and Ctrl-Z (suspend) are the front end's own.\n\n";

std::string reported(const TerminalKey& key) {
    char text[32];
    if (key.invalid) {
        std::snprintf(text, sizeof text, "invalid byte 0x%02X", static_cast<unsigned>(key.value));
        return text;
    }
    if (key.is_code) {
        const char* name = keyname(key.value);
        return name != nullptr ? name : std::to_string(key.value);
    }
    if (key.value == escape) {
        return "ESC";
    }
    if (key.value < first_printable) {
        return std::string("^") + static_cast<char>('@' + key.value);
    }
    if (key.value == delete_character) {
        return "DEL";
    }
    if (key.value < delete_character) {
        return std::string(1, static_cast<char>(key.value));
    }
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(key.value));
    return text;
}

bool ends(const std::vector<TerminalKey>& burst) {
    for (const TerminalKey& key : burst) {
        if (!key.is_code && !key.invalid && key.value == end_of_input) {
            return true;
        }
    }
    return false;
}

}  // namespace

int print_keys() {
    std::setlocale(LC_ALL, "");
    const bool utf8 = input_is_utf8();
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        complain("cannot drive this terminal");
        return status::terminal_error;
    }
    set_input_modes();
    scrollok(stdscr, TRUE);
    const std::vector<ExtendedKey> extended = extended_keys();
    // kept to be shown again once the terminal is back at its own screen
    std::string log = heading;
    printw("%s", log.c_str());
    for (;;) {
        const std::vector<TerminalKey> burst = read_burst(-1, utf8);
        if (burst.empty()) {
            continue;
        }
        if (ends(burst)) {
            break;
        }
        std::string line;
        for (const TerminalKey& key : burst) {
            line += (line.empty() ? "" : " ") + reported(key);
        }
        std::string dos = describe_dos_keys(translate_keys(burst, extended));
        if (dos.empty()) {
            dos = "(nothing)\n";
        }
        for (std::size_t at = dos.find('\n'); at != std::string::npos && at + 1 < dos.size();
             at = dos.find('\n', at + 1)) {
            dos.replace(at, 1, ", ");
        }
        line += "  ->  " + dos;
        printw("%s", line.c_str());
        log += line;
    }
    endwin();
    write_all(1, log);
    return 0;
}

}  // namespace launcher
