// The code pages the PC's screen can show (437, the default, and 850,
// Western Europe): every byte as a Unicode character and the way back,
// UTF-8 both ways, and the case of the letters each code page holds. One
// conversion for every table, for the launcher, the stand-ins and the host
// tools. Host code only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vpc/cp437.h"

namespace host {

// A code page: its number and the character the PC draws for each byte.
struct CodePage {
    uint16_t number;
    const std::array<char32_t, 256>* glyphs;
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
        glyphs[code] = vpc::detail::cp437_glyphs[code];
    }
    for (unsigned code = 0x80; code < 0x100; ++code) {
        glyphs[code] = cp850_upper_half[code - 0x80];
    }
    return glyphs;
}();
}  // namespace detail

inline constexpr CodePage code_page_437{437, &vpc::detail::cp437_glyphs};
inline constexpr CodePage code_page_850{850, &detail::cp850_glyphs};

// The code page of that number; null when it is neither 437 nor 850.
inline const CodePage* find_code_page(int number) {
    if (number == code_page_437.number) {
        return &code_page_437;
    }
    if (number == code_page_850.number) {
        return &code_page_850;
    }
    return nullptr;
}

// The character the PC shows for byte (0x00 shows as a blank).
inline char32_t to_unicode(const CodePage& page, uint8_t byte) { return (*page.glyphs)[byte]; }

// The character a byte of text stands for: below 0x80 the byte itself
// (controls stay controls), above it the glyph.
inline char32_t text_character(const CodePage& page, uint8_t byte) {
    return byte < 0x80 ? byte : to_unicode(page, byte);
}

// The byte whose glyph is character; false when the code page has none.
// Below 0x80 a character is its own byte (control keys stay controls).
inline bool from_unicode(const CodePage& page, char32_t character, uint8_t& byte) {
    if (character < 0x80) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    // the upper half, then the graphics of 0x7F and the control codes (in
    // code page 850 the pilcrow and the section sign are both)
    for (unsigned code = page.glyphs->size() - 1; code > 0; --code) {
        if ((code < 0x20 || code >= 0x7F) && (*page.glyphs)[code] == character) {
            byte = static_cast<uint8_t>(code);
            return true;
        }
    }
    // Greek small beta is what many keyboards type for the sharp s
    if (character == U'\u03B2') {
        return from_unicode(page, U'\u00DF', byte);
    }
    return false;
}

// character as UTF-8.
inline void append_utf8(std::string& out, char32_t c) { vpc::append_utf8(out, c); }

// Decodes UTF-8 text; false on a malformed or overlong sequence.
inline bool decode_utf8(std::string_view text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            return false;
        }
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (n & 0x3F);
        }
        constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Why a UTF-8 text has no form in a code page.
enum class Conversion { done, malformed, missing };

// UTF-8 text as bytes of page. On missing, missing holds the first
// character the code page lacks.
inline Conversion from_utf8(const CodePage& page, std::string_view text, std::string& out,
                            char32_t* missing = nullptr) {
    std::u32string wide;
    if (!decode_utf8(text, wide)) {
        return Conversion::malformed;
    }
    out.clear();
    for (char32_t c : wide) {
        uint8_t byte = 0;
        if (!from_unicode(page, c, byte)) {
            if (missing != nullptr) {
                *missing = c;
            }
            return Conversion::missing;
        }
        out.push_back(static_cast<char>(byte));
    }
    return Conversion::done;
}

// Bytes of page as UTF-8 text.
inline std::string to_utf8(const CodePage& page, std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        append_utf8(out, text_character(page, static_cast<uint8_t>(ch)));
    }
    return out;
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
    return from_unicode(page, lower_case(text_character(page, byte)), folded) ? folded : byte;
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
