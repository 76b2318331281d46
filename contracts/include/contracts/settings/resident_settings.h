// The resident dictionary's settings, FIELD=VALUE, as both residents read
// them (the Linux stand-in from --resident, RESIDENT.COM from its command
// line): the field names, the 16-bit numbers, the character sets with
// their ranges and escapes, and where a value goes wrong. Also what a
// resident starts with when it is given nothing. Freestanding: texts are
// pieces of the caller's memory, nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

namespace contracts::settings {

// A piece of text, not terminated.
struct Text {
    const char* data;
    std::size_t length;
};

// A terminated text as a piece.
Text text_of(const char* terminated);

// ---- field names (ASCII letters in either case)

enum class Field : uint8_t {
    min_word_length,
    min_before_hyphen,
    min_after_hyphen,
    status,
    option_1,
    option_2,
    description,
    characters,
    segment,
    patterns,  // the DOS path of the prepared patterns the module is to load
    unknown,
};

Field field_named(Text name);
// The field's name as a terminated text ("" for Field::unknown).
const char* field_name(Field field);
// The six 16-bit values of the parameter block.
bool is_block_number(Field field);

// ---- numbers

// The lowest and highest numbers a value may give: 32768 and above stand
// for the negative values of the same 16 bits (0x8000 is -32768).
constexpr int32_t lowest_number = -32768;
constexpr int32_t highest_number = 0xFFFF;

// A number: decimal with an optional sign, or hexadecimal after 0x (0X),
// also signed; -32768 to 65535. False for anything else, value untouched.
bool parse_number(Text text, int32_t& value);
// The 16 bits of a number as the block holds them.
int16_t as_word(int32_t value);

// ---- character sets

struct CharacterSet {
    uint8_t bits[32];  // bit c % 8 of byte c / 8: code c is a word character
};

void clear(CharacterSet& set);
void add(CharacterSet& set, uint8_t code);
bool contains(const CharacterSet& set, uint8_t code);

enum class CharactersError : uint8_t {
    none,
    bad_escape,       // at position: a backslash not followed by xHH, \ or -
    backwards_range,  // first > last
    code_zero,        // code 0 is never a word character
};

struct CharactersResult {
    CharactersError error;
    std::size_t position;  // 1-based: the bad escape's backslash
    uint8_t first;         // the backwards range's ends
    uint8_t last;
};

// A list of single characters and ranges X-Y (both ends included). A
// character is a byte as it stands, \xHH (two hexadecimal digits), \\ for a
// backslash or \- for a hyphen; a '-' at the start or end of the list is a
// hyphen too. The set holds what was read; on an error it is incomplete.
CharactersResult parse_characters(Text text, CharacterSet& set);

// ---- what a resident starts with

constexpr int16_t default_min_word_length = 5;
constexpr int16_t default_min_before_hyphen = 2;
constexpr int16_t default_min_after_hyphen = 3;
inline constexpr char default_description[] = "US English hyphenation dictionary (USDICT)";
// US English as a language takes it: A-Z, a-z, every other Latin letter of
// code page 437 (its accented letters and the sharp s, for loan words and
// names), and the apostrophe and the hyphen, inside a word (don't,
// mother-in-law; each part is hyphenated on its own)
inline constexpr char default_characters[] = "A-Za-z\\x80-\\x9A\\xA0-\\xA5\\xE1'-";

}  // namespace contracts::settings
