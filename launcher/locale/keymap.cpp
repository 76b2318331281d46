// Terminal keys to DOS console bytes. Curses key codes come from keypad
// mode; when TERM does not match the terminal, the same keys arrive as raw
// sequences: CSI (ESC [) with numeric parameters and a final byte, e.g.
// ESC[1~ Home, ESC[4~ End (tmux), ESC[H, ESC[1;5D Ctrl+Left (xterm, tmux),
// and SS3 (ESC O) with a final byte, e.g. ESC O P for F1.
#define NCURSES_WIDECHAR 1
#include "launcher/locale/keymap.h"

#include <curses.h>

#include <cstdio>

#include "host/cp437.h"

namespace launcher {

using host::append_utf8;
using host::cp437_to_unicode;

// The header's extern declaration gives this const table external linkage; without it the name
// would be private to this source file. ncurses numbers these keys at run time, so only names can
// be fixed here, and the numbers come back to translate_keys in its extended argument.
const ExtendedKeyName extended_key_names[] = {
    {"kLFT5", dos_key::scan_ctrl_left},    {"kRIT5", dos_key::scan_ctrl_right},
    {"kHOM5", dos_key::scan_ctrl_home},    {"kEND5", dos_key::scan_ctrl_end},
    {"kUP5", dos_key::scan_ctrl_up},       {"kDN5", dos_key::scan_ctrl_down},
    {"kPRV5", dos_key::scan_ctrl_page_up}, {"kNXT5", dos_key::scan_ctrl_page_down},
    {"kDC5", dos_key::scan_ctrl_delete},
};
// Counted here because the header declares the array without a size, so code that includes it
// cannot apply sizeof.
const std::size_t extended_key_name_count = sizeof extended_key_names / sizeof extended_key_names[0];

namespace {

constexpr int escape = 0x1B;
constexpr int csi_introducer = '[';
constexpr int ss3_introducer = 'O';
constexpr int xterm_ctrl_modifier = 5;  // 1 + Ctrl in the CSI modifier parameter
// Length of each run of consecutive function key codes. F11 and F12 lie outside the runs, since
// their scan codes (133, 134) do not follow F10 at 68.
constexpr int function_keys = 10;
constexpr int shift_function_first = 13;  // xterm: F13 to F22 are Shift+F1 to F10
constexpr int ctrl_function_first = 25;   // F25 to F34 are Ctrl+F1 to F10

// The order matters: the 0 tells the reader that the next byte is a scan code and not a character.
void extended_key(std::vector<uint8_t>& out, uint8_t scan) {
    out.push_back(dos_key::extended);
    out.push_back(scan);
}

// The scan code of a curses key code; 0 when DOS has none for it.
uint8_t scan_of_code(int code, const std::vector<ExtendedKey>& extended) {
    // These codes are known only at run time, so they cannot be case labels in the switch below.
    for (const ExtendedKey& key : extended) {
        if (key.code == code) {
            return key.scan;
        }
    }
    // Key codes and scan codes both run in step here, so an offset is enough: F3 gives 59 + 2 =
    // 61.
    if (code >= KEY_F(1) && code <= KEY_F(function_keys)) {
        return static_cast<uint8_t>(dos_key::scan_f1 + code - KEY_F(1));
    }
    // The upper bound is exclusive: F13 gives 84 and F22 gives 93, while F23 and F24 match no
    // range and end at 0.
    if (code >= KEY_F(shift_function_first) && code < KEY_F(shift_function_first + function_keys)) {
        return static_cast<uint8_t>(dos_key::scan_shift_f1 + code - KEY_F(shift_function_first));
    }
    if (code >= KEY_F(ctrl_function_first) && code < KEY_F(ctrl_function_first + function_keys)) {
        return static_cast<uint8_t>(dos_key::scan_ctrl_f1 + code - KEY_F(ctrl_function_first));
    }
    // Shifted cursor and editing keys give the same scan code as the unshifted ones. ncurses
    // reports Shift+Up and Shift+Down as KEY_SR and KEY_SF, and the A, B and C codes are the
    // keypad's corners and centre.
    switch (code) {
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return dos_key::scan_home;
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return dos_key::scan_end;
    case KEY_LEFT:
    case KEY_SLEFT: return dos_key::scan_left;
    case KEY_RIGHT:
    case KEY_SRIGHT: return dos_key::scan_right;
    case KEY_UP:
    case KEY_SR: return dos_key::scan_up;
    case KEY_DOWN:
    case KEY_SF: return dos_key::scan_down;
    case KEY_PPAGE:
    case KEY_A3: return dos_key::scan_page_up;
    case KEY_NPAGE:
    case KEY_C3: return dos_key::scan_page_down;
    case KEY_B2: return dos_key::scan_centre;
    case KEY_IC:
    case KEY_SIC: return dos_key::scan_insert;
    case KEY_DC:
    case KEY_SDC: return dos_key::scan_delete;
    case KEY_F(11): return dos_key::scan_f11;
    case KEY_F(12): return dos_key::scan_f12;
    case KEY_BTAB: return dos_key::scan_shift_tab;
    default: return 0;
    }
}

// The scan code of the cursor key that a CSI or SS3 final byte names.
uint8_t scan_of_final(int final_byte, bool ctrl) {
    // The centre key and Shift+Tab ignore ctrl. An unlisted final byte gives 0, which
    // decode_sequence takes as no key.
    switch (final_byte) {
    case 'A': return ctrl ? dos_key::scan_ctrl_up : dos_key::scan_up;
    case 'B': return ctrl ? dos_key::scan_ctrl_down : dos_key::scan_down;
    case 'C': return ctrl ? dos_key::scan_ctrl_right : dos_key::scan_right;
    case 'D': return ctrl ? dos_key::scan_ctrl_left : dos_key::scan_left;
    case 'E': return dos_key::scan_centre;
    case 'H': return ctrl ? dos_key::scan_ctrl_home : dos_key::scan_home;
    case 'F': return ctrl ? dos_key::scan_ctrl_end : dos_key::scan_end;
    case 'Z': return dos_key::scan_shift_tab;
    default: return 0;
    }
}

// The scan code of ESC [ number ~ (VT220 editing and function keys).
uint8_t scan_of_tilde(int number, bool ctrl) {
    // Home and End each have two numbers because terminals differ. The function key numbers have
    // gaps at 16 and 22, so F1 to F5 and F6 to F10 need separate formulas.
    switch (number) {
    case 1:
    case 7: return ctrl ? dos_key::scan_ctrl_home : dos_key::scan_home;
    case 4:
    case 8: return ctrl ? dos_key::scan_ctrl_end : dos_key::scan_end;
    case 2: return dos_key::scan_insert;
    case 3: return ctrl ? dos_key::scan_ctrl_delete : dos_key::scan_delete;
    case 5: return ctrl ? dos_key::scan_ctrl_page_up : dos_key::scan_page_up;
    case 6: return ctrl ? dos_key::scan_ctrl_page_down : dos_key::scan_page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    // Number 13 gives 59 + 13 - 11 = 61, F3; with Ctrl it gives 94 + 2 = 96, Ctrl+F3.
    case 15: return static_cast<uint8_t>((ctrl ? dos_key::scan_ctrl_f1 : dos_key::scan_f1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    // The 5 skips F1 to F5: number 17 gives 59 + 5 + 0 = 64, F6, and 21 gives 68, F10.
    case 21: return static_cast<uint8_t>((ctrl ? dos_key::scan_ctrl_f1 : dos_key::scan_f1) + 5 + number - 17);
    case 23: return dos_key::scan_f11;
    case 24: return dos_key::scan_f12;
    default: return 0;
    }
}

// The is_code test is needed because characters and key codes share one number range: 263 is both
// U+0107 and KEY_BACKSPACE.
bool is_character(const TerminalKey& key, int value) { return !key.is_code && key.value == value; }

// Decodes a raw sequence that starts with ESC at burst[at]. Returns how
// many reports it takes (0: no sequence starts here, so ESC is a key).
std::size_t decode_sequence(const std::vector<TerminalKey>& burst, std::size_t at,
                            std::vector<uint8_t>& out) {
    const std::size_t n = burst.size();
    // An ESC at the end of the burst, or one followed by a curses key code, is the Esc key itself.
    if (at + 1 >= n || burst[at + 1].is_code) {
        return 0;
    }
    const int introducer = burst[at + 1].value;
    if (introducer == ss3_introducer) {
        if (at + 2 >= n || burst[at + 2].is_code) {
            return 0;
        }
        const int final_byte = burst[at + 2].value;
        uint8_t scan = 0;
        // P to S are F1 to F4, so 'R' gives 59 + 2 = 61, F3.
        if (final_byte >= 'P' && final_byte <= 'S') {
            scan = static_cast<uint8_t>(dos_key::scan_f1 + final_byte - 'P');
        } else if (final_byte == 'M') {
            // The keypad's Enter has a plain code, so it goes out as one byte without the leading
            // 0.
            out.push_back(dos_key::enter);
            return 3;
        } else {
            scan = scan_of_final(final_byte, false);
        }
        // With 0 returned, the caller sends Esc and then translates the 'O' and the byte after it
        // as ordinary characters.
        if (scan == 0) {
            return 0;
        }
        extended_key(out, scan);
        return 3;
    }
    if (introducer != csi_introducer) {
        return 0;
    }
    // parameters: digits and ';' (0x30 to 0x3F), then one final byte
    int parameters[2] = {0, 0};
    // Counts the semicolons, and so is also the index of the parameter being read. ESC[1;5D ends
    // with count 1 and parameters {1, 5}.
    int count = 0;
    std::size_t i = at + 2;
    // Other characters of this range, such as '?', are taken but change nothing.
    for (; i < n && !burst[i].is_code && burst[i].value >= 0x30 && burst[i].value <= 0x3F; ++i) {
        const int c = burst[i].value;
        if (c >= '0' && c <= '9') {
            // Digits of a third or later parameter are skipped, which keeps the index inside the
            // array.
            if (count < 2) {
                parameters[count] = parameters[count] * 10 + (c - '0');
                // The cap keeps a long run of digits from overflowing int: the next step reaches
                // at most 99999.
                if (parameters[count] > 9999) {
                    parameters[count] = 9999;
                }
            }
        } else if (c == ';') {
            ++count;
        }
    }
    // The report that stopped the scan is not counted, so the caller translates it on its own. ESC
    // [ with nothing after it takes 2 reports and yields no key.
    if (i >= n || burst[i].is_code || burst[i].value < 0x40 || burst[i].value > 0x7E) {
        // cut off: nothing of it reaches the program
        return i - at;
    }
    const int final_byte = burst[i].value;
    // Only the exact value 5 counts as Ctrl; with any other modifier, as in ESC[1;6D, the key is
    // sent as the plain one.
    const bool ctrl = count >= 1 && parameters[1] == xterm_ctrl_modifier;
    const uint8_t scan =
        final_byte == '~' ? scan_of_tilde(parameters[0], ctrl) : scan_of_final(final_byte, ctrl);
    // An unknown sequence writes nothing but is still taken whole, so its bytes do not turn up as
    // typed characters.
    if (scan != 0) {
        extended_key(out, scan);
    }
    // For ESC[1;5D starting at 0 the final byte is at index 5, so 6 reports are taken.
    return i + 1 - at;
}

// The code is a character byte in plain_names and a scan code in extended_names. The tables stay
// apart because the numbers overlap: 3 is Ctrl-C in one and Ctrl-@ in the other.
struct KeyName {
    uint8_t code;
    const char* name;
};

constexpr KeyName plain_names[] = {
    {dos_key::ctrl_c, "Ctrl-C"},    {dos_key::backspace, "Backspace"}, {dos_key::tab, "Tab"},
    {dos_key::line_feed, "Ctrl-J"}, {dos_key::enter, "Enter"},         {dos_key::escape, "Esc"},
};

// The runs of F1 to F10 are absent, plain, Shift and Ctrl alike, because extended_name computes
// their names.
constexpr KeyName extended_names[] = {
    {dos_key::scan_ctrl_at, "Ctrl-@"},
    {dos_key::scan_shift_tab, "Shift+Tab"},
    {dos_key::scan_home, "Home"},
    {dos_key::scan_up, "Up"},
    {dos_key::scan_page_up, "PgUp"},
    {dos_key::scan_left, "Left"},
    {dos_key::scan_centre, "Centre"},
    {dos_key::scan_right, "Right"},
    {dos_key::scan_end, "End"},
    {dos_key::scan_down, "Down"},
    {dos_key::scan_page_down, "PgDn"},
    {dos_key::scan_insert, "Ins"},
    {dos_key::scan_delete, "Del"},
    {dos_key::scan_ctrl_left, "Ctrl+Left"},
    {dos_key::scan_ctrl_right, "Ctrl+Right"},
    {dos_key::scan_ctrl_end, "Ctrl+End"},
    {dos_key::scan_ctrl_page_down, "Ctrl+PgDn"},
    {dos_key::scan_ctrl_home, "Ctrl+Home"},
    {dos_key::scan_ctrl_page_up, "Ctrl+PgUp"},
    {dos_key::scan_f11, "F11"},
    {dos_key::scan_f12, "F12"},
    {dos_key::scan_ctrl_up, "Ctrl+Up"},
    {dos_key::scan_ctrl_down, "Ctrl+Down"},
    {dos_key::scan_ctrl_delete, "Ctrl+Del"},
};

std::string extended_name(uint8_t scan) {
    for (const KeyName& k : extended_names) {
        if (k.code == scan) {
            return k.name;
        }
    }
    char text[24];
    if (scan >= dos_key::scan_f1 && scan < dos_key::scan_f1 + function_keys) {
        std::snprintf(text, sizeof text, "F%d", scan - dos_key::scan_f1 + 1);
    } else if (scan >= dos_key::scan_shift_f1 && scan < dos_key::scan_shift_f1 + function_keys) {
        std::snprintf(text, sizeof text, "Shift+F%d", scan - dos_key::scan_shift_f1 + 1);
    } else if (scan >= dos_key::scan_ctrl_f1 && scan < dos_key::scan_ctrl_f1 + function_keys) {
        std::snprintf(text, sizeof text, "Ctrl+F%d", scan - dos_key::scan_ctrl_f1 + 1);
    } else {
        return "extended key";
    }
    return text;
}

std::string plain_name(uint8_t code) {
    // The table goes first so that 13 reads Enter and not Ctrl-M.
    for (const KeyName& k : plain_names) {
        if (k.code == code) {
            return k.name;
        }
    }
    // Control codes map to the letter 64 places higher: 1 gives Ctrl-A, and 0 gives Ctrl-@.
    if (code < 0x20) {
        return std::string("Ctrl-") + static_cast<char>('@' + code);
    }
    std::string text = "'";
    append_utf8(text, cp437_to_unicode(code));
    return text + "'";
}

}  // namespace

std::vector<uint8_t> translate_keys(const std::vector<TerminalKey>& burst,
                                    const std::vector<ExtendedKey>& extended, const host::CodePage& page) {
    std::vector<uint8_t> out;
    // The loop header does not advance i; each branch must do it, because a raw sequence takes
    // several reports at once.
    for (std::size_t i = 0; i < burst.size();) {
        const TerminalKey& key = burst[i];
        // Tested first, because value still holds the raw number, which the branches below would
        // take for a character.
        if (key.invalid) {
            ++i;
            continue;
        }
        if (key.is_code) {
            // Backspace and Enter have plain codes, so they are handled before the scan code
            // lookup, which has no entry for them in its switch.
            if (key.value == KEY_BACKSPACE) {
                out.push_back(dos_key::backspace);
            } else if (key.value == KEY_ENTER) {
                out.push_back(dos_key::enter);
            } else if (const uint8_t scan = scan_of_code(key.value, extended); scan != 0) {
                extended_key(out, scan);
            }
            ++i;
            continue;
        }
        if (is_character(key, escape)) {
            // decode_sequence appends to out itself. A positive count may come with nothing
            // written, so the count, not the output, decides whether ESC was a key.
            const std::size_t taken = decode_sequence(burst, i, out);
            if (taken > 0) {
                i += taken;
                continue;
            }
            out.push_back(dos_key::escape);
            ++i;
            continue;
        }
        if (key.value == 0) {
            // a DOS program takes a lone 0 as the start of an extended key:
            // the NUL character is Ctrl-@, as the BIOS reports it
            extended_key(out, dos_key::scan_ctrl_at);
        } else if (key.value == dos_key::del_character) {
            // the Backspace key of most terminals
            out.push_back(dos_key::backspace);
        } else if (key.value == dos_key::line_feed) {
            // Enter where the terminal still turns CR into LF
            out.push_back(dos_key::enter);
        } else if (uint8_t byte = 0;
                   key.value >= 0 && host::to_code_page(static_cast<char32_t>(key.value), page, byte)) {
            // Reached only when the page has a byte for the character; otherwise the key is
            // dropped without a replacement.
            out.push_back(byte);
        }
        ++i;
    }
    return out;
}

std::string describe_dos_keys(const std::vector<uint8_t>& bytes) {
    std::string text;
    char number[16];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A 0 as the last byte has no scan code after it, so it is named as a plain key, which
        // also keeps the read inside the vector.
        if (bytes[i] == dos_key::extended && i + 1 < bytes.size()) {
            std::snprintf(number, sizeof number, "0 %u ", bytes[i + 1]);
            text += number + extended_name(bytes[i + 1]);
            // Steps over the scan code; otherwise the 71 of Home would be listed again as 'G'.
            ++i;
        } else {
            std::snprintf(number, sizeof number, "%u ", bytes[i]);
            text += number + plain_name(bytes[i]);
        }
        text += '\n';
    }
    return text;
}

}  // namespace launcher
