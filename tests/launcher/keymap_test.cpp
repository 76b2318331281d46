// Terminal keys to DOS console bytes: curses key codes, raw sequences as
// xterm and tmux send them when TERM does not match, typed UTF-8.
#define NCURSES_WIDECHAR 1
#include "launcher/locale/keymap.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using launcher::ExtendedKey;
using launcher::TerminalKey;
using Bytes = std::vector<uint8_t>;

// a burst of plain characters, e.g. a raw escape sequence
std::vector<TerminalKey> chars(const std::u32string& text) {
    std::vector<TerminalKey> keys;
    for (char32_t c : text) {
        // One key per code point, so é arrives as a single value, not as two UTF-8 bytes. The
        // false flag marks a character: 258 with false is the letter U+0102, while 258 with true
        // is ncurses' KEY_DOWN.
        keys.push_back({false, static_cast<int>(c)});
    }
    return keys;
}

// A burst of one key, flagged true so that its value is read as a curses key code.
std::vector<TerminalKey> code(int value) { return {{true, value}}; }

// Both codes lie above ncurses' KEY_MAX (511), so they cannot coincide with a KEY_ constant in the
// table below.
constexpr int ctrl_left_code = 560;  // as ncurses might number kLFT5 at run time
constexpr int ctrl_right_code = 575;
// Pairs a run-time code with the byte that follows the 0 prefix: 560 is to come out as 0, 115.
const std::vector<ExtendedKey> extended = {{ctrl_left_code, 115}, {ctrl_right_code, 116}};

// One call of translate_keys: the whole burst goes in at once, so a sequence and the keys around
// it are judged together.
struct Case {
    const char* what;
    std::vector<TerminalKey> burst;
    // An extended key takes two bytes, 0 and then its code; an empty list means that the burst
    // yields nothing.
    Bytes expected;
};

TEST(KeyMapping, TerminalKeysBecomeDosBytes) {
    // A \x escape takes in every hex digit after it, so a new row with a letter a to f or a digit
    // straight after \x1b needs its literal split in two. Text holding a NUL needs an explicit
    // length, or the string ends there.
    const std::vector<Case> cases = {
        {"printable", chars(U"aZ9 "), {'a', 'Z', '9', ' '}},
        {"Enter as CR and as LF", chars(U"\r\n"), {13, 13}},
        {"Backspace as DEL and BS", chars(U"\x7f\b"), {8, 8}},
        {"Ctrl-C and Tab", chars(U"\x03\t"), {3, 9}},
        {"UTF-8 letters to code page 437", chars(U"\u00e9\u00fc\u00c7\u00df"), {130, 129, 128, 225}},
        {"no code page 437 glyph: dropped", chars(U"\u20ac\u4e00x"), {'x'}},
        {"lone Esc", chars(U"\x1b"), {27}},
        {"Esc then a letter", chars(U"\x1bq"), {27, 'q'}},
        {"two Esc", chars(U"\x1b\x1b"), {27, 27}},
        {"KEY_HOME", code(KEY_HOME), {0, 71}},
        {"KEY_END", code(KEY_END), {0, 79}},
        {"KEY_LEFT", code(KEY_LEFT), {0, 75}},
        {"KEY_RIGHT", code(KEY_RIGHT), {0, 77}},
        {"KEY_IC", code(KEY_IC), {0, 82}},
        {"KEY_DC", code(KEY_DC), {0, 83}},
        {"KEY_UP / KEY_DOWN", {{true, KEY_UP}, {true, KEY_DOWN}}, {0, 72, 0, 80}},
        {"KEY_PPAGE / KEY_NPAGE", {{true, KEY_PPAGE}, {true, KEY_NPAGE}}, {0, 73, 0, 81}},
        {"KEY_BACKSPACE", code(KEY_BACKSPACE), {8}},
        {"KEY_ENTER", code(KEY_ENTER), {13}},
        {"F1, F10, F11, F12",
         {{true, KEY_F(1)}, {true, KEY_F(10)}, {true, KEY_F(11)}, {true, KEY_F(12)}},
         {0, 59, 0, 68, 0, 133, 0, 134}},
        {"Ctrl+Left and Ctrl+Right by their run-time codes",
         {{true, ctrl_left_code}, {true, ctrl_right_code}},
         {0, 115, 0, 116}},
        {"a key code DOS has no key for", code(KEY_MOUSE), {}},
        // raw sequences
        {"tmux Home ESC[1~", chars(U"\x1b[1~"), {0, 71}},
        {"tmux End ESC[4~", chars(U"\x1b[4~"), {0, 79}},
        {"xterm Home/End ESC[H ESC[F", chars(U"\x1b[H\x1b[F"), {0, 71, 0, 79}},
        {"application mode Home/End ESC O H, ESC O F", chars(U"\x1bOH\x1bOF"), {0, 71, 0, 79}},
        {"rxvt Home/End ESC[7~ ESC[8~", chars(U"\x1b[7~\x1b[8~"), {0, 71, 0, 79}},
        {"Ctrl+Left ESC[1;5D, Ctrl+Right ESC[1;5C", chars(U"\x1b[1;5D\x1b[1;5C"), {0, 115, 0, 116}},
        {"arrows ESC[D ESC[C, ESC O D", chars(U"\x1b[D\x1b[C\x1bOD"), {0, 75, 0, 77, 0, 75}},
        {"Ins/Del ESC[2~ ESC[3~", chars(U"\x1b[2~\x1b[3~"), {0, 82, 0, 83}},
        {"F1 ESC O P, F5 ESC[15~, F12 ESC[24~", chars(U"\x1bOP\x1b[15~\x1b[24~"), {0, 59, 0, 63, 0, 134}},
        {"Shift+Left ESC[1;2D is Left", chars(U"\x1b[1;2D"), {0, 75}},
        {"unknown sequence dropped whole", chars(U"\x1b[200~a"), {'a'}},
        {"mouse report dropped", chars(U"\x1b[<0;3;4Mb"), {'b'}},
        {"cut-off sequence dropped", chars(U"\x1b[1;5"), {}},
        {"keys around a sequence", chars(U"a\x1b[1~b"), {'a', 0, 71, 'b'}},
        {"the NUL character (Ctrl-Space) is Ctrl-@, not a lone extended prefix",
         chars(std::u32string(U"a\0b", 3)),
         {'a', 0, 3, 'b'}},
    };
    // A failed row is reported by its label and the loop goes on to the rest.
    for (const Case& c : cases) {
        EXPECT_EQ(launcher::translate_keys(c.burst, extended), c.expected) << c.what;
    }
}

TEST(KeyMapping, DescribesDosKeys) {
    // A 0 joins the next byte to itself on one line: 115 after 0 is Ctrl+Left, though alone it is
    // the letter s. Byte 130 goes back from code page 437 to é.
    EXPECT_EQ(launcher::describe_dos_keys({0, 71, 13, 'a', 27, 0, 115, 3, 130}),
              "0 71 Home\n13 Enter\n97 'a'\n27 Esc\n0 115 Ctrl+Left\n3 Ctrl-C\n130 '\u00e9'\n");
    // Without the 0 before them, 60 and 88 would be the characters < and X.
    EXPECT_EQ(launcher::describe_dos_keys({0, 60, 0, 88}), "0 60 F2\n0 88 Shift+F5\n");
    // No bytes give no text at all, not even a newline.
    EXPECT_EQ(launcher::describe_dos_keys({}), "");
}

}  // namespace
