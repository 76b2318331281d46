// Keyboard input through DOS (INT 21h 08h, 06h) and the one-line editor.
#pragma once

#include <cstdint>

namespace silbora {

constexpr int16_t key_backspace = 8;
constexpr int16_t key_enter = 13;
constexpr int16_t key_escape = 27;
constexpr int16_t key_extended = 128;  // added to the second code of an extended key
constexpr int16_t key_home = key_extended + 71;
constexpr int16_t key_left = key_extended + 75;
constexpr int16_t key_right = key_extended + 77;
constexpr int16_t key_end = key_extended + 79;
constexpr int16_t key_insert = key_extended + 82;
constexpr int16_t key_delete = key_extended + 83;
constexpr int16_t key_ctrl_left = key_extended + 115;
constexpr int16_t key_ctrl_right = key_extended + 116;

int16_t read_key_no_echo();
int16_t get_key();
int16_t echo_char(int16_t character);

// Edits buffer (capacity bytes, terminator included) on row from column;
// returns the terminator key that ended the edit. The keys typed into it
// are the codes of the text allowed.
int16_t edit_line(char* buffer, int16_t capacity, int16_t row, int16_t column, const char* allowed,
                  const char* terminators, int16_t start_at_end);

// The codes 1 to 255 of a text as a set, for a caller that edits with the
// same allowed text again and again: it builds the set once. length gets
// the text's length at the end (the bytes before its terminator, at most
// capacity).
struct KeySet {
    uint8_t bits[256 / 8];  // bit (code & 7) of byte (code >> 3)
};
void make_key_set(const char* text, KeySet& set);
int16_t edit_line(char* buffer, int16_t capacity, int16_t row, int16_t column, const KeySet& allowed,
                  const char* terminators, int16_t start_at_end, int16_t& length);

}  // namespace silbora
