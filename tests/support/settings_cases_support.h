// The resident settings grammar's cases: one table, checked by the host's
// test and, compiled for DOS, by SETCHECK.COM in DOSBox, so that both
// residents are held to the same reading of field names, numbers and
// character sets. Freestanding, like the grammar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/resident.h"
#include "contracts/settings/resident_settings.h"

namespace settings_cases {

namespace grammar = contracts::settings;

// Pairs each input text with the outcome the grammar must give, and checks one pair at a time. The
// builder functions set the members that count for their kind and put zero, "" or none in the
// others; passes then chooses the grammar function by kind and compares the outcome. Both the
// table and its count are compile-time constants, so a caller needs only to loop over cases up to
// case_count.
enum class Kind : uint8_t { field, number, characters };

// The builders fill this by position, so a member added or moved here has to be followed in each
// of them.
struct Case {
    Kind kind;
    const char* input;
    bool accepted;
    int32_t value;      // field: the Field; number: its value
    const char* codes;  // characters: the set's codes, ascending
    grammar::CharactersError error;
    std::size_t position;  // a bad escape's backslash, 1-based
    uint8_t first;         // a backwards range's ends
    uint8_t last;
};

// An expected Field::unknown marks a name the grammar must refuse. passes compares the value
// alone, which covers both outcomes.
constexpr Case field(const char* name, grammar::Field f) {
    return Case{Kind::field,
                name,
                f != grammar::Field::unknown,
                static_cast<int32_t>(f),
                "",
                grammar::CharactersError::none,
                0,
                0,
                0};
}
// Accepted values run from -32768 to 65535 in the table, more than either 16-bit type holds, hence
// int32_t.
constexpr Case number(const char* text, int32_t value) {
    return Case{Kind::number, text, true, value, "", grammar::CharactersError::none, 0, 0, 0};
}
// The 0 is a filler: passes ignores the value of a refused number.
constexpr Case not_a_number(const char* text) {
    return Case{Kind::number, text, false, 0, "", grammar::CharactersError::none, 0, 0, 0};
}
// codes must ascend, since passes walks them once alongside the rising code number.
constexpr Case characters(const char* text, const char* codes) {
    return Case{Kind::characters, text, true, 0, codes, grammar::CharactersError::none, 0, 0, 0};
}
// In "ab\\x4" the backslash is the third character the grammar sees, so position is 3.
constexpr Case bad_escape(const char* text, std::size_t position) {
    return Case{Kind::characters, text, false, 0, "", grammar::CharactersError::bad_escape, position, 0, 0};
}
// The ends are given as codes after escapes are read: "\\xA5-\\x80" expects 0xA5 and 0x80.
constexpr Case backwards(const char* text, uint8_t first, uint8_t last) {
    return Case{
        Kind::characters, text, false, 0, "", grammar::CharactersError::backwards_range, 0, first, last};
}
// Refused as a single code and as the start of a range.
constexpr Case code_zero(const char* text) {
    return Case{Kind::characters, text, false, 0, "", grammar::CharactersError::code_zero, 0, 0, 0};
}

using grammar::Field;

// A doubled backslash reaches the grammar as one, so "\\x80" is an escape for it to read, while
// "\x80" in codes is the byte itself. "\\--/" is a range from an escaped '-' (0x2D) to '/' (0x2F),
// giving "-./".
inline constexpr Case cases[] = {
    field("min_word_length", Field::min_word_length),
    field("MIN_Before_Hyphen", Field::min_before_hyphen),
    field("min_after_hyphen", Field::min_after_hyphen),
    field("status", Field::status),
    field("option_1", Field::option_1),
    field("OPTION_2", Field::option_2),
    field("description", Field::description),
    field("characters", Field::characters),
    field("segment", Field::segment),
    field("Patterns", Field::patterns),
    field("segmen", Field::unknown),
    field("segments", Field::unknown),
    field("", Field::unknown),
    field("colour", Field::unknown),

    number("0", 0),
    number("5", 5),
    number("+7", 7),
    number("-1", -1),
    number("-32768", -32768),
    number("65535", 65535),
    number("0x8000", 0x8000),
    number("0XfF", 0xFF),
    number("-0x10", -16),
    number("007", 7),
    not_a_number(""),
    not_a_number("+"),
    not_a_number("65536"),
    not_a_number("-32769"),
    not_a_number("99999999999"),
    not_a_number("12a"),
    not_a_number(" 5"),
    not_a_number("0x"),
    not_a_number("0xg"),
    not_a_number("0x10000"),
    not_a_number("--1"),

    characters("", ""),
    characters("a-c", "abc"),
    characters("a-c\\x80\\-\\\\-", "-\\abc\x80"),
    characters("-a", "-a"),
    characters("a-", "-a"),
    characters("a-a", "a"),
    characters("\\x01-\\x03\\xfd-\\xFF", "\x01\x02\x03\xfd\xfe\xff"),
    characters("\\--/", "-./"),
    bad_escape("\\q", 1),
    bad_escape("ab\\x4", 3),
    bad_escape("a-\\", 3),
    bad_escape("\\xG0", 1),
    backwards("z-a", 'z', 'a'),
    backwards("\\xA5-\\x80", 0xA5, 0x80),
    code_zero("\\x00"),
    code_zero("\\x00-z"),
};

inline constexpr std::size_t case_count = sizeof cases / sizeof cases[0];

// Whether the grammar reads c as the case says.
inline bool passes(const Case& c) {
    const grammar::Text text = grammar::text_of(c.input);
    switch (c.kind) {
    case Kind::field: return grammar::field_named(text) == static_cast<grammar::Field>(c.value);
    case Kind::number: {
        int32_t value = 0;
        const bool accepted = grammar::parse_number(text, value);
        // The value counts only when the number was accepted as expected.
        return accepted == c.accepted && (!accepted || value == c.value);
    }
    case Kind::characters: {
        grammar::CharacterSet set{};
        const grammar::CharactersResult r = grammar::parse_characters(text, set);
        if (r.error != c.error) {
            return false;
        }
        if (r.error != grammar::CharactersError::none) {
            // All three details are compared for every error, so those that don't apply must come
            // back as 0, as the builders set them.
            return r.position == c.position && r.first == c.first && r.last == c.last;
        }
        const char* code = c.codes;
        for (unsigned i = 0; i < contracts::resident::table_size; ++i) {
            // The '\0' test keeps code 0 from matching the string's end, which would move the
            // pointer past it. The cast lets codes from 0x80 up match where char is signed.
            const bool expected = *code != '\0' && static_cast<uint8_t>(*code) == i;
            if (grammar::contains(set, static_cast<uint8_t>(i)) != expected) {
                return false;
            }
            // Moves on only after a match: for "-a" it waits at '-' until 45, then at 'a' until
            // 97, and from then on expects no member.
            code += expected ? 1 : 0;
        }
        return true;
    }
    }
    // Reached only by a kind outside the three, which counts as failed.
    return false;
}

}  // namespace settings_cases
