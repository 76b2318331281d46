// Text between the host and the PC: UTF-8 (what Linux programs, terminals
// and files use) to and from the bytes of a PC code page. A code page is
// its table of 256 glyphs (code page 437 in host/cp437.h, 850 for Western
// Europe here); the conversion takes the table, so every code page goes the
// same way. Also the case of the letters a code page holds, for looking
// words up. Host code only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/cp437.h"

namespace host {

// The character each byte shows as.
using CodePageTable = std::array<char32_t, 256>;

struct CodePage {
    const char* name;  // "code page 437"
    const CodePageTable* glyphs;
    uint16_t number;  // 437
};

namespace detail {
// The upper half of code page 850; the lower half is code page 437's.
// clang-format off
inline constexpr std::array<char32_t, 128> cp850_upper_half = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00F8', U'\u00A3', U'\u00D8', U'\u00D7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u00AE', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u00C1', U'\u00C2', U'\u00C0',
    U'\u00A9', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u00A2', U'\u00A5', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u00E3', U'\u00C3',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u00A4',
    // 0xD0
    U'\u00F0', U'\u00D0', U'\u00CA', U'\u00CB', U'\u00C8', U'\u0131', U'\u00CD', U'\u00CE',
    U'\u00CF', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u00A6', U'\u00CC', U'\u2580',
    // 0xE0
    U'\u00D3', U'\u00DF', U'\u00D4', U'\u00D2', U'\u00F5', U'\u00D5', U'\u00B5', U'\u00FE',
    U'\u00DE', U'\u00DA', U'\u00DB', U'\u00D9', U'\u00FD', U'\u00DD', U'\u00AF', U'\u00B4',
    // 0xF0
    U'\u00AD', U'\u00B1', U'\u2017', U'\u00BE', U'\u00B6', U'\u00A7', U'\u00F7', U'\u00B8',
    U'\u00B0', U'\u00A8', U'\u00B7', U'\u00B9', U'\u00B3', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

inline constexpr std::array<char32_t, 256> cp850_glyphs = [] {
    std::array<char32_t, 256> glyphs{};
    for (unsigned code = 0; code < 0x80; ++code) {
        glyphs[code] = cp437_glyphs[code];
    }
    for (unsigned code = 0x80; code < 0x100; ++code) {
        glyphs[code] = cp850_upper_half[code - 0x80];
    }
    return glyphs;
}();

inline constexpr CodePage cp437_page{"code page 437", &cp437_glyphs, 437};
inline constexpr CodePage cp850_page{"code page 850", &cp850_glyphs, 850};
}  // namespace detail

inline const CodePage& code_page_437() { return detail::cp437_page; }
inline const CodePage& code_page_850() { return detail::cp850_page; }

// The code page of that number; null when it is neither 437 nor 850.
inline const CodePage* find_code_page(int number) {
    if (number == detail::cp437_page.number) {
        return &detail::cp437_page;
    }
    if (number == detail::cp850_page.number) {
        return &detail::cp850_page;
    }
    return nullptr;
}

namespace detail {
constexpr unsigned char continuation_mask = 0xC0;
constexpr unsigned char continuation_bits = 0x80;
constexpr char32_t last_character = 0x10FFFF;
constexpr char32_t surrogate_first = 0xD800;
constexpr char32_t surrogate_last = 0xDFFF;
constexpr char32_t ascii_end = 0x80;
constexpr char32_t control_end = 0x20;
constexpr char32_t delete_character = 0x7F;
constexpr char32_t greek_small_beta = 0x03B2;
constexpr uint8_t sharp_s_byte = 0xE1;
}  // namespace detail

// Decodes the UTF-8 character that starts at text[at]. Returns its length
// in bytes, or 0 when the bytes there are no well-formed UTF-8 (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a
// value beyond U+10FFFF): then text[at] alone is the bad byte.
inline std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& character) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & detail::continuation_mask) != detail::continuation_bits) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > detail::last_character ||
        (value >= detail::surrogate_first && value <= detail::surrogate_last)) {
        return 0;
    }
    character = value;
    return length;
}

// How many bytes of a UTF-8 sequence the lead byte announces (1 for ASCII
// and for bytes that cannot lead one).
inline std::size_t utf8_sequence_length(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// The byte of code_page that shows character; false when it has none.
// Below 0x80 a character is its own byte (control keys stay controls).
inline bool to_code_page(char32_t character, const CodePage& code_page, uint8_t& byte) {
    if (character < detail::ascii_end) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    // the upper half, then the glyphs of 0x7F and the control codes (in
    // code page 850 the pilcrow and the section sign are both)
    const CodePageTable& glyphs = *code_page.glyphs;
    for (unsigned code = glyphs.size() - 1; code > 0; --code) {
        if ((code < detail::control_end || code >= detail::delete_character) && glyphs[code] == character) {
            byte = static_cast<uint8_t>(code);
            return true;
        }
    }
    // Greek small beta is what many keyboards type for the PC's sharp s
    if (character == detail::greek_small_beta && glyphs[detail::sharp_s_byte] == U'\u00DF') {
        byte = detail::sharp_s_byte;
        return true;
    }
    return false;
}

// The character that byte shows as in code_page.
inline char32_t from_code_page(uint8_t byte, const CodePage& code_page) { return (*code_page.glyphs)[byte]; }

// A character for a message: "'é' (U+00E9)"; a control character only by
// its number.
inline std::string describe_character(char32_t character) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(character));
    if (character < detail::control_end || character == detail::delete_character) {
        return number;
    }
    std::string out = "'";
    append_utf8(out, character);
    return out + "' (" + number + ")";
}

// A byte that is no UTF-8 for a message: "byte 0xE9".
inline std::string describe_byte(unsigned char byte) {
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

// UTF-8 text as the bytes of code_page. False with error naming the first
// character that the code page has no byte for, or the first byte that is
// no UTF-8; out then holds the bytes converted before it.
inline bool utf8_to_code_page(std::string_view text, const CodePage& code_page, std::string& out,
                              std::string& error) {
    out.clear();
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        const std::size_t length = decode_utf8(text, at, character);
        if (length == 0) {
            error = describe_byte(static_cast<unsigned char>(text[at])) + " is not UTF-8";
            return false;
        }
        uint8_t byte = 0;
        if (!to_code_page(character, code_page, byte)) {
            error = describe_character(character) + " has no " + code_page.name + " form";
            return false;
        }
        out.push_back(static_cast<char>(byte));
        at += length;
    }
    return true;
}

// Bytes of code_page as UTF-8, each byte as the glyph the PC shows.
inline std::string code_page_to_utf8(std::string_view bytes, const CodePage& code_page) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        append_utf8(out, from_code_page(static_cast<uint8_t>(byte), code_page));
    }
    return out;
}

// The character a byte of text stands for: below 0x80 the byte itself
// (controls stay controls), above it the glyph.
inline char32_t text_character(const CodePage& page, uint8_t byte) {
    return byte < detail::ascii_end ? byte : from_code_page(byte, page);
}

// The lower-case form of a letter of the Latin alphabets that the code
// pages hold (A-Z, Latin-1's capitals); any other character unchanged.
inline char32_t lower_case(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    return c;
}

// The upper-case form, the other way; the sharp s and the dotless i have
// none of their own.
inline char32_t upper_case(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    return c;
}

// A letter: a character with a case, or one of the letters without one.
inline bool is_letter(char32_t c) {
    return lower_case(c) != upper_case(c) || c == 0xDF || c == 0x131 || c == 0xAA || c == 0xBA;
}

// The byte of page that the lower-case form of byte has (byte itself when
// the code page lacks it, or it is no capital).
inline uint8_t fold_byte(const CodePage& page, uint8_t byte) {
    uint8_t folded = byte;
    return to_code_page(lower_case(text_character(page, byte)), page, folded) ? folded : byte;
}

// The 256-byte case-folding table of page.
inline std::array<uint8_t, 256> fold_table(const CodePage& page) {
    std::array<uint8_t, 256> table{};
    for (unsigned code = 0; code < table.size(); ++code) {
        table[code] = fold_byte(page, static_cast<uint8_t>(code));
    }
    return table;
}

}  // namespace host
