// Text between the host and the PC: UTF-8 (what Linux programs, terminals
// and files use) to and from the bytes of a PC code page. A code page is
// its table of 256 glyphs (host/code_pages.h); the conversion takes the
// table, so every code page goes the same way. Also the case of the
// letters the code pages hold (Latin, Greek, Cyrillic), for looking words
// up. Host code only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "host/code_pages.h"

namespace host {

// The numbers of the code pages there are, ascending: "437, 737, ... or 869".
inline std::string code_page_numbers() {
    std::array<uint16_t, code_pages.size()> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = code_pages[i]->number;
    }
    // a handful: sorted by insertion
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        for (std::size_t j = i; j > 0 && numbers[j - 1] > numbers[j]; --j) {
            std::swap(numbers[j - 1], numbers[j]);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " or " : ", ") + std::to_string(numbers[i]);
    }
    return text;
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

namespace detail {
constexpr char32_t capital_s_comma = 0x218;
constexpr char32_t small_t_comma = 0x21B;
constexpr char32_t capital_s_cedilla = 0x15E;
constexpr char32_t capital_t_cedilla = 0x162;
}  // namespace detail

// Romanian's s and t with a comma below, which a code page without them
// holds by the bytes of the s and t with a cedilla (as Romanian was
// written before the comma letters had codes of their own): the cedilla
// letter that stands for c, or 0 when c is none of them.
constexpr char32_t cedilla_for(char32_t c) {
    using namespace detail;
    if (c < capital_s_comma || c > small_t_comma) {
        return 0;
    }
    return c - capital_s_comma + (c < capital_s_comma + 2 ? capital_s_cedilla : capital_t_cedilla - 2);
}

// The other way: the comma letter that a cedilla letter stands for, or 0.
constexpr char32_t comma_for(char32_t c) {
    using namespace detail;
    if (c == capital_s_cedilla || c == capital_s_cedilla + 1) {
        return c - capital_s_cedilla + capital_s_comma;
    }
    if (c == capital_t_cedilla || c == capital_t_cedilla + 1) {
        return c - capital_t_cedilla + capital_s_comma + 2;
    }
    return 0;
}

// The byte of code_page that shows character; false when it has none.
// Below 0x80 a character is its own byte (control keys stay controls).
inline bool to_code_page(char32_t character, const CodePage& code_page, uint8_t& byte) {
    if (character < detail::ascii_end) {
        byte = static_cast<uint8_t>(character);
        return true;
    }
    // the upper half, then the glyphs of 0x7F and the control codes, by the
    // page's index (an undefined byte's glyph is in none)
    const uint8_t found = code_page.bytes->byte_of(character);
    if (found != 0) {
        byte = found;
        return true;
    }
    // Greek small beta is what many keyboards type for the PC's sharp s
    if (character == detail::greek_small_beta && (*code_page.glyphs)[detail::sharp_s_byte] == U'\u00DF') {
        byte = detail::sharp_s_byte;
        return true;
    }
    const char32_t cedilla = cedilla_for(character);
    return cedilla != 0 && to_code_page(cedilla, code_page, byte);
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

namespace detail {
// The blocks whose letters come in pairs of capital and small letter.
constexpr char32_t latin1_capitals = 0xC0;  // to 0xDE, but the multiplication sign
constexpr char32_t latin1_capitals_end = 0xDE;
constexpr char32_t latin1_smalls_end = 0xFE;
constexpr char32_t latin1_case_offset = 0x20;
constexpr char32_t multiplication_sign = 0xD7;
constexpr char32_t division_sign = 0xF7;
constexpr char32_t y_diaeresis = 0xFF;
constexpr char32_t capital_y_diaeresis = 0x178;
constexpr char32_t extended_a_start = 0x100;
constexpr char32_t extended_a_end = 0x17F;
constexpr char32_t capital_i_dot = 0x130;
constexpr char32_t dotless_i = 0x131;
constexpr char32_t kra = 0x138;
constexpr char32_t n_apostrophe = 0x149;
constexpr char32_t long_s = 0x17F;
constexpr char32_t comma_letters_start = 0x218;  // Romanian: Ș ș Ț ț
constexpr char32_t comma_letters_end = 0x21B;
constexpr char32_t greek_start = 0x370;
constexpr char32_t greek_alpha_tonos = 0x386;
constexpr char32_t greek_small_alpha_tonos = 0x3AC;
constexpr char32_t greek_epsilon_tonos = 0x388;  // to iota with tonos, 0x38A
constexpr char32_t greek_iota_tonos = 0x38A;
constexpr char32_t greek_epsilon_tonos_offset = 0x25;
constexpr char32_t greek_omicron_tonos = 0x38C;
constexpr char32_t greek_small_omicron_tonos = 0x3CC;
constexpr char32_t greek_upsilon_tonos = 0x38E;  // and omega with tonos
constexpr char32_t greek_omega_tonos = 0x38F;
constexpr char32_t greek_upsilon_tonos_offset = 0x3F;
constexpr char32_t greek_iota_dialytika_tonos = 0x390;
constexpr char32_t greek_alpha = 0x391;  // to upsilon with dialytika, 0x3AB
constexpr char32_t greek_capitals_end = 0x3AB;
constexpr char32_t greek_no_capital = 0x3A2;  // the final sigma has none of its own
constexpr char32_t greek_upsilon_dialytika_tonos = 0x3B0;
constexpr char32_t greek_final_sigma = 0x3C2;
constexpr char32_t greek_capital_sigma = 0x3A3;
constexpr char32_t greek_case_offset = 0x20;
constexpr char32_t cyrillic_start = 0x400;
constexpr char32_t cyrillic_io_end = 0x40F;  // 0x400-0x40F: Ѐ to Џ, small 0x450-0x45F
constexpr char32_t cyrillic_io_offset = 0x50;
constexpr char32_t cyrillic_a = 0x410;  // to Я, 0x42F
constexpr char32_t cyrillic_capitals_end = 0x42F;
constexpr char32_t cyrillic_case_offset = 0x20;
constexpr char32_t cyrillic_pairs_start = 0x490;  // Ґ ґ and the pairs after it
constexpr char32_t cyrillic_pairs_end = 0x4BF;
constexpr char32_t cyrillic_end = 0x530;

// In pairs with the capital at an even code: where the capital is odd.
constexpr bool odd_capital_run(char32_t c) {
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
}
// Latin Extended-A's letters without a case of their own.
constexpr bool caseless_extended_a(char32_t c) {
    return c == dotless_i || c == kra || c == n_apostrophe || c == long_s;
}
}  // namespace detail

// The lower-case form of a letter of the alphabets the code pages hold:
// Latin (A-Z, Latin-1, Latin Extended-A, Romanian's comma letters), Greek,
// Cyrillic; any other character unchanged.
constexpr char32_t lower_case(char32_t c) {
    using namespace detail;
    if ((c >= U'A' && c <= U'Z') ||
        (c >= latin1_capitals && c <= latin1_capitals_end && c != multiplication_sign)) {
        return c + latin1_case_offset;
    }
    if (c == capital_i_dot) {
        return U'i';
    }
    if (c == capital_y_diaeresis) {
        return y_diaeresis;
    }
    if ((c >= extended_a_start && c <= extended_a_end && !caseless_extended_a(c)) ||
        (c >= comma_letters_start && c <= comma_letters_end)) {
        const bool capital = odd_capital_run(c) ? c % 2 == 1 : c % 2 == 0;
        return capital ? c + 1 : c;
    }
    if (c == greek_alpha_tonos) {
        return greek_small_alpha_tonos;
    }
    if (c >= greek_epsilon_tonos && c <= greek_iota_tonos) {
        return c + greek_epsilon_tonos_offset;
    }
    if (c == greek_omicron_tonos) {
        return greek_small_omicron_tonos;
    }
    if (c >= greek_upsilon_tonos && c <= greek_omega_tonos) {
        return c + greek_upsilon_tonos_offset;
    }
    if (c >= greek_alpha && c <= greek_capitals_end && c != greek_no_capital) {
        return c + greek_case_offset;
    }
    if (c >= cyrillic_start && c <= cyrillic_io_end) {
        return c + cyrillic_io_offset;
    }
    if (c >= cyrillic_a && c <= cyrillic_capitals_end) {
        return c + cyrillic_case_offset;
    }
    if (c >= cyrillic_pairs_start && c <= cyrillic_pairs_end && c % 2 == 0) {
        return c + 1;
    }
    return c;
}

// The upper-case form, the other way; the sharp s, the dotless i and the
// Greek i and u with dialytika and tonos have none of their own, the final
// sigma's is the sigma's.
constexpr char32_t upper_case(char32_t c) {
    using namespace detail;
    if ((c >= U'a' && c <= U'z') ||
        (c >= latin1_capitals + latin1_case_offset && c <= latin1_smalls_end && c != division_sign)) {
        return c - latin1_case_offset;
    }
    if (c == y_diaeresis) {
        return capital_y_diaeresis;
    }
    if ((c >= extended_a_start && c <= extended_a_end && !caseless_extended_a(c) && c != capital_i_dot) ||
        (c >= comma_letters_start && c <= comma_letters_end)) {
        const bool small = odd_capital_run(c) ? c % 2 == 0 : c % 2 == 1;
        return small ? c - 1 : c;
    }
    if (c == greek_small_alpha_tonos) {
        return greek_alpha_tonos;
    }
    if (c >= greek_epsilon_tonos + greek_epsilon_tonos_offset &&
        c <= greek_iota_tonos + greek_epsilon_tonos_offset) {
        return c - greek_epsilon_tonos_offset;
    }
    if (c == greek_small_omicron_tonos) {
        return greek_omicron_tonos;
    }
    if (c >= greek_upsilon_tonos + greek_upsilon_tonos_offset &&
        c <= greek_omega_tonos + greek_upsilon_tonos_offset) {
        return c - greek_upsilon_tonos_offset;
    }
    if (c == greek_final_sigma) {
        return greek_capital_sigma;
    }
    if (c >= greek_alpha + greek_case_offset && c <= greek_capitals_end + greek_case_offset) {
        return c - greek_case_offset;
    }
    if (c >= cyrillic_a + cyrillic_case_offset && c <= cyrillic_capitals_end + cyrillic_case_offset) {
        return c - cyrillic_case_offset;
    }
    if (c >= cyrillic_start + cyrillic_io_offset && c <= cyrillic_io_end + cyrillic_io_offset) {
        return c - cyrillic_io_offset;
    }
    if (c >= cyrillic_pairs_start && c <= cyrillic_pairs_end && c % 2 == 1) {
        return c - 1;
    }
    return c;
}

// A letter: a character with a case, or one of the letters without one.
constexpr bool is_letter(char32_t c) {
    using namespace detail;
    return lower_case(c) != upper_case(c) || c == 0xDF || c == 0xAA || c == 0xBA || caseless_extended_a(c) ||
           c == greek_iota_dialytika_tonos || c == greek_upsilon_dialytika_tonos;
}

// Whether page folds the case of c: a page folds the Latin letters and
// those of the script it is for (code page 437's Greek capitals are signs,
// its sigma no small sigma's capital).
constexpr bool folds_case_of(const CodePage& page, char32_t c) {
    using namespace detail;
    if (c < greek_start) {
        return true;
    }
    if (c < cyrillic_start) {
        return page.script == Script::greek;
    }
    return c < cyrillic_end && page.script == Script::cyrillic;
}

// The byte of page that the lower-case form of byte has (byte itself when
// the code page lacks it, or it is no capital).
inline uint8_t fold_byte(const CodePage& page, uint8_t byte) {
    const char32_t character = text_character(page, byte);
    uint8_t folded = byte;
    return folds_case_of(page, character) && to_code_page(lower_case(character), page, folded) ? folded
                                                                                               : byte;
}

// The 256-byte case-folding table of page: every page's made once a run,
// the first time one is asked for.
inline std::array<uint8_t, 256> fold_table(const CodePage& page) {
    using Table = std::array<uint8_t, 256>;
    const auto make = [](const CodePage& of) {
        Table table{};
        for (unsigned code = 0; code < table.size(); ++code) {
            table[code] = fold_byte(of, static_cast<uint8_t>(code));
        }
        return table;
    };
    static const std::array<Table, code_pages.size()> tables = [&make] {
        std::array<Table, code_pages.size()> made{};
        for (std::size_t i = 0; i < code_pages.size(); ++i) {
            made[i] = make(*code_pages[i]);
        }
        return made;
    }();
    for (std::size_t i = 0; i < code_pages.size(); ++i) {
        if (code_pages[i] == &page) {
            return tables[i];
        }
    }
    return make(page);
}

}  // namespace host
