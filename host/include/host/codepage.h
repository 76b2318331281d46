// Text between the host and the PC: UTF-8 (what Linux programs, terminals
// and files use) to and from the bytes of a PC code page. A code page is
// its table of 256 glyphs (code page 437 in host/cp437.h); the conversion
// takes the table, so every code page goes the same way. Host code only.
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
};

inline CodePage code_page_437() { return {"code page 437", &detail::cp437_glyphs}; }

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
    // the glyphs of the control codes and of 0x7F, then the upper half
    const CodePageTable& glyphs = *code_page.glyphs;
    for (unsigned code = 1; code < glyphs.size(); ++code) {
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

}  // namespace host
