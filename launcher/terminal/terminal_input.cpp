// curses input: wgetch in keypad mode gives key codes for the sequences
// the terminal description knows and single bytes for the rest; the bytes
// are decoded here (locale_text), so that a byte that is no character is
// seen as such and the rest of the burst still arrives.
#include "launcher/terminal/terminal_input.h"

#include <curses.h>

#include <cstdint>

#include "launcher/locale/locale_text.h"

namespace launcher {

namespace {

constexpr int escape_delay_ms = 25;
constexpr int rest_of_character_ms = 50;  // a character's bytes may come apart

}  // namespace

std::string capability(const char* name) {
    // tigetstr answers (char*)-1 for a name that is not a string capability
    const char* value = tigetstr(name);
    if (value == nullptr ||
        reinterpret_cast<std::intptr_t>(value) == -1) {  // NOLINT(performance-no-int-to-ptr)
        return {};
    }
    return value;
}

std::vector<ExtendedKey> extended_keys() {
    std::vector<ExtendedKey> keys;
    for (std::size_t i = 0; i < extended_key_name_count; ++i) {
        const std::string sequence = capability(extended_key_names[i].terminfo_name);
        if (sequence.empty()) {
            continue;
        }
        const int code = key_defined(sequence.c_str());
        if (code > 0) {
            keys.push_back({code, extended_key_names[i].scan});
        }
    }
    return keys;
}

void set_input_modes() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
}

std::vector<TerminalKey> read_burst(int timeout_ms, bool utf8) {
    std::vector<int> reports;
    wtimeout(stdscr, timeout_ms);
    int report = wgetch(stdscr);
    if (report == ERR) {
        return {};
    }
    wtimeout(stdscr, 0);
    for (; report != ERR; report = wgetch(stdscr)) {
        reports.push_back(report);
        if (ends_in_a_cut_character(reports, utf8)) {
            wtimeout(stdscr, rest_of_character_ms);
        } else {
            wtimeout(stdscr, 0);
        }
    }
    return decode_reports(reports, utf8);
}

}  // namespace launcher
