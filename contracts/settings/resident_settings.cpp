// The resident's settings grammar: field names, numbers and character
// sets, read byte by byte from the caller's text.
#include "contracts/settings/resident_settings.h"

namespace contracts::settings {

namespace {

// Settings text becomes values here: a name is looked up as a Field, a number is read into 32 bits
// and can then be narrowed by as_word, and a character list fills a 256-bit set. Input is bounded
// by its length, not by a terminator, and no changing state is shared between calls. On failure
// parse_number leaves its output alone, while parse_characters has already cleared the set, so a
// caller that must keep an old set should parse into another.
constexpr int no_digit = -1;
constexpr int32_t word_mask = 0xFFFF;
constexpr unsigned bits_per_byte = 8;
constexpr uint8_t hex_base = 16;
constexpr uint8_t decimal_base = 10;

// Field names, in the order of Field.
constexpr const char* field_names[] = {
    "min_word_length", "min_before_hyphen", "min_after_hyphen", "status",  "option_1",
    "option_2",        "description",       "characters",       "segment", "patterns",
};
// This catches a missing or extra name but not a swapped pair; field_named casts the index
// straight to Field, so the order must agree as well.
static_assert(sizeof field_names / sizeof field_names[0] == static_cast<std::size_t>(Field::unknown));

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the given text is lowered, so the table's names must be in lower case. The final test needs
// both to end together, which rejects "stat" for "status".
bool same_name(Text text, const char* name) {
    std::size_t i = 0;
    for (; i < text.length && name[i] != '\0'; ++i) {
        if (lower(text.data[i]) != name[i]) {
            return false;
        }
    }
    return i == text.length && name[i] == '\0';
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + decimal_base;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + decimal_base;
    }
    return no_digit;
}

// At least one character must follow the x, so a bare "0x" is read as decimal and fails there. at
// must not exceed the length, or the unsigned subtraction wraps.
bool is_hex_prefix(Text text, std::size_t at) {
    return text.length - at > 2 && text.data[at] == '0' &&
           (text.data[at + 1] == 'x' || text.data[at + 1] == 'X');
}

// One character of a list at text[at]; advances at. False when the
// backslash at text[at] starts no escape.
bool next_character(Text text, std::size_t& at, uint8_t& c) {
    const char* t = text.data;
    // The caller guarantees at < text.length. On failure at stays on the backslash, which
    // parse_characters uses for the error position.
    if (t[at] != '\\') {
        c = static_cast<uint8_t>(t[at++]);
        return true;
    }
    if (at + 1 < text.length && (t[at + 1] == '\\' || t[at + 1] == '-')) {
        c = static_cast<uint8_t>(t[at + 1]);
        at += 2;
        return true;
    }
    if (at + 3 < text.length && t[at + 1] == 'x' && digit_value(t[at + 2]) != no_digit &&
        digit_value(t[at + 3]) != no_digit) {
        // "\x9A" gives 9 * 16 + 10 = 154.
        c = static_cast<uint8_t>(digit_value(t[at + 2]) * hex_base + digit_value(t[at + 3]));
        at += 4;
        return true;
    }
    return false;
}

}  // namespace

Text text_of(const char* terminated) {
    std::size_t n = 0;
    while (terminated[n] != '\0') {
        ++n;
    }
    return Text{terminated, n};
}

Field field_named(Text name) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(Field::unknown); ++i) {
        if (same_name(name, field_names[i])) {
            return static_cast<Field>(i);
        }
    }
    return Field::unknown;
}

const char* field_name(Field field) {
    return field < Field::unknown ? field_names[static_cast<std::size_t>(field)] : "";
}

// Holds only while the six block numbers come first in Field.
bool is_block_number(Field field) { return field <= Field::option_2; }

bool parse_number(Text text, int32_t& value) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.length && (text.data[at] == '-' || text.data[at] == '+')) {
        negative = text.data[at] == '-';
        ++at;
    }
    int base = decimal_base;
    if (is_hex_prefix(text, at)) {
        base = hex_base;
        at += 2;
    }
    // Rejects an empty text and a lone sign.
    if (at == text.length) {
        return false;
    }
    int32_t magnitude = 0;
    for (; at < text.length; ++at) {
        const int d = digit_value(text.data[at]);
        if (d == no_digit || d >= base) {
            return false;
        }
        // Checking after each digit keeps this from overflowing: the most it can reach is 65535 *
        // 16 + 15 = 1048575.
        magnitude = magnitude * base + d;
        if (magnitude > highest_number) {
            return false;
        }
    }
    const int32_t signed_value = negative ? -magnitude : magnitude;
    // The magnitude limit lets -40000 through; the lower bound is enforced here.
    if (signed_value < lowest_number) {
        return false;
    }
    value = signed_value;
    return true;
}

// 65535 becomes -1 and 32768 becomes -32768, while -1 keeps its bits.
int16_t as_word(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & word_mask)); }

void clear(CharacterSet& set) {
    for (uint8_t& b : set.bits) {
        b = 0;
    }
}

// Code 65 ("A") sets bit 1 of byte 8.
void add(CharacterSet& set, uint8_t code) {
    set.bits[code / bits_per_byte] =
        static_cast<uint8_t>(set.bits[code / bits_per_byte] | (1U << (code % bits_per_byte)));
}

bool contains(const CharacterSet& set, uint8_t code) {
    return (set.bits[code / bits_per_byte] & (1U << (code % bits_per_byte))) != 0;
}

CharactersResult parse_characters(Text text, CharacterSet& set) {
    clear(set);
    std::size_t at = 0;
    while (at < text.length) {
        uint8_t first = 0;
        if (!next_character(text, at, first)) {
            return CharactersResult{CharactersError::bad_escape, at + 1, 0, 0};
        }
        // A single character is treated as a range of one, so both forms share the checks and the
        // loop below.
        uint8_t last = first;
        // a '-' with a character after it makes a range
        if (at + 1 < text.length && text.data[at] == '-') {
            // An escaped hyphen starts with a backslash and so is not taken for a range sign; in
            // "A-" nothing follows the hyphen, so the next round reads it as a character.
            ++at;
            if (!next_character(text, at, last)) {
                return CharactersResult{CharactersError::bad_escape, at + 1, 0, 0};
            }
            if (last < first) {
                return CharactersResult{CharactersError::backwards_range, 0, first, last};
            }
        }
        // Testing first is enough, because last is not below it: a range can include code 0 only
        // by starting there.
        if (first == 0) {
            return CharactersResult{CharactersError::code_zero, 0, 0, 0};
        }
        // The counter is wider than a byte because a uint8_t would wrap from 255 to 0 and never
        // pass a last of 0xFF.
        for (unsigned c = first; c <= last; ++c) {
            add(set, static_cast<uint8_t>(c));
        }
    }
    return CharactersResult{CharactersError::none, 0, 0, 0};
}

}  // namespace contracts::settings
