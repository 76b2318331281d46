// Terminal keys to DOS console input: what the terminal reports (characters
// and curses key codes, or raw escape sequences when the terminal
// description does not match) becomes the bytes a DOS program reads, a
// plain key as its code and an extended key as 0 and its scan code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/codepage.h"

namespace launcher {

// One report of the terminal: a character (UTF-32) or a curses key code,
// or a byte that is no character in the terminal's charset (invalid).
struct TerminalKey {
    bool is_code = false;
    int value = 0;
    bool invalid = false;
};

// A curses key code that the terminal description defines at run time
// (ncurses numbers its extended keys when it starts) and its scan code.
struct ExtendedKey {
    int code;
    uint8_t scan;
};

// The extended key names the front end looks up, with their scan codes.
struct ExtendedKeyName {
    const char* terminfo_name;
    uint8_t scan;
};
extern const ExtendedKeyName extended_key_names[];
extern const std::size_t extended_key_name_count;

// DOS key codes and scan codes.
namespace dos_key {
constexpr uint8_t extended = 0;
constexpr uint8_t ctrl_c = 3;
constexpr uint8_t backspace = 8;
constexpr uint8_t tab = 9;
constexpr uint8_t line_feed = 10;
constexpr uint8_t enter = 13;
constexpr uint8_t escape = 27;
constexpr uint8_t del_character = 127;

constexpr uint8_t scan_ctrl_at = 3;  // Ctrl-@ (Ctrl-Space): the NUL character
constexpr uint8_t scan_shift_tab = 15;
constexpr uint8_t scan_f1 = 59;  // to F10 at 68
constexpr uint8_t scan_home = 71;
constexpr uint8_t scan_up = 72;
constexpr uint8_t scan_page_up = 73;
constexpr uint8_t scan_left = 75;
constexpr uint8_t scan_centre = 76;
constexpr uint8_t scan_right = 77;
constexpr uint8_t scan_end = 79;
constexpr uint8_t scan_down = 80;
constexpr uint8_t scan_page_down = 81;
constexpr uint8_t scan_insert = 82;
constexpr uint8_t scan_delete = 83;
constexpr uint8_t scan_shift_f1 = 84;  // to Shift+F10 at 93
constexpr uint8_t scan_ctrl_f1 = 94;   // to Ctrl+F10 at 103
constexpr uint8_t scan_ctrl_left = 115;
constexpr uint8_t scan_ctrl_right = 116;
constexpr uint8_t scan_ctrl_end = 117;
constexpr uint8_t scan_ctrl_page_down = 118;
constexpr uint8_t scan_ctrl_home = 119;
constexpr uint8_t scan_ctrl_page_up = 132;
constexpr uint8_t scan_f11 = 133;
constexpr uint8_t scan_f12 = 134;
constexpr uint8_t scan_ctrl_up = 141;
constexpr uint8_t scan_ctrl_down = 145;
constexpr uint8_t scan_ctrl_delete = 147;
}  // namespace dos_key

// Translates one burst of terminal reports (the first key and whatever
// came with it) into DOS console bytes. Raw sequences (ESC [ ... and
// ESC O ...) are decoded; unknown ones and keys DOS has no code for are
// dropped, and so are invalid bytes; an ESC that starts no sequence is the
// Esc key. A character becomes its byte in page.
std::vector<uint8_t> translate_keys(const std::vector<TerminalKey>& burst,
                                    const std::vector<ExtendedKey>& extended,
                                    const host::CodePage& page = host::code_page_437());

// "0 71 Home", "13 Enter", "97 'a'": each DOS key in bytes on its own line.
std::string describe_dos_keys(const std::vector<uint8_t>& bytes);

}  // namespace launcher
