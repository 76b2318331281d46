// The locale's text: mbrtowc, wcrtomb and wcwidth of the C library where
// the charset is not UTF-8, the host room's UTF-8 decoder where it is.
#define NCURSES_WIDECHAR 1
#include "launcher/locale/locale_text.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "host/codepage.h"

namespace launcher {

namespace {

constexpr int byte_limit = 0x100;
constexpr const char* unknown_glyph = "?";
constexpr const char* ascii_codeset = "ANSI_X3.4-1968";  // the C locale's
constexpr std::size_t conversion_failed = static_cast<std::size_t>(-1);
constexpr std::size_t conversion_incomplete = static_cast<std::size_t>(-2);

bool is_byte(int report) { return report >= 0 && report < byte_limit; }

// ASCII for the arrows a charset may lack, so the hint that part of the
// screen is hidden still points somewhere; other glyphs become '?'.
struct AsciiStandIn {
    char32_t character;
    const char* ascii;
};
constexpr AsciiStandIn ascii_stand_ins[] = {
    {U'\u2192', ">"}, {U'\u2190', "<"}, {U'\u2194', "-"},
    {U'\u2193', "v"}, {U'\u2191', "^"}, {U'\u2195', "|"},
};

const char* glyph_without_form(char32_t character) {
    for (const AsciiStandIn& stand_in : ascii_stand_ins) {
        if (stand_in.character == character) {
            return stand_in.ascii;
        }
    }
    return unknown_glyph;
}

// The bytes from reports[at] on, up to the next key code and at most the
// longest character's (a character is decoded from them: taking all that
// follow made a pasted burst cost the square of its length).
std::string bytes_from(const std::vector<int>& reports, std::size_t at) {
    const std::size_t end = std::min(reports.size(), at + static_cast<std::size_t>(MB_LEN_MAX));
    std::string bytes;
    for (std::size_t i = at; i < end && is_byte(reports[i]); ++i) {
        bytes.push_back(static_cast<char>(reports[i]));
    }
    return bytes;
}

// Decodes the character at the start of bytes. Returns its length; 0 when
// no character starts there; bytes.size() + 1 when it is cut off.
std::size_t decode_one(const std::string& bytes, bool utf8, char32_t& character) {
    if (utf8) {
        const std::size_t length = host::decode_utf8(bytes, 0, character);
        if (length == 0 && host::utf8_sequence_length(static_cast<unsigned char>(bytes[0])) > bytes.size()) {
            // a lead byte whose continuation has not come (yet)
            bool continuations = true;
            for (std::size_t i = 1; i < bytes.size(); ++i) {
                continuations = continuations && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
            }
            return continuations ? bytes.size() + 1 : 0;
        }
        return length;
    }
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (length == conversion_failed) {
        return 0;
    }
    if (length == conversion_incomplete) {
        return bytes.size() + 1;
    }
    character = static_cast<char32_t>(wide);
    return length == 0 ? 1 : length;  // a NUL byte
}

}  // namespace

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool input_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return locale_is_utf8() || (codeset != nullptr && std::strcmp(codeset, ascii_codeset) == 0);
}

std::vector<TerminalKey> decode_reports(const std::vector<int>& reports, bool utf8) {
    std::vector<TerminalKey> keys;
    for (std::size_t at = 0; at < reports.size();) {
        if (!is_byte(reports[at])) {
            keys.push_back({true, reports[at]});
            ++at;
            continue;
        }
        const std::string bytes = bytes_from(reports, at);
        char32_t character = 0;
        const std::size_t length = decode_one(bytes, utf8, character);
        if (length == 0 || length > bytes.size()) {
            TerminalKey bad{false, reports[at]};
            bad.invalid = true;
            keys.push_back(bad);
            ++at;
            continue;
        }
        keys.push_back({false, static_cast<int>(character)});
        at += length;
    }
    return keys;
}

bool ends_in_a_cut_character(const std::vector<int>& reports, bool utf8) {
    // the last character starts at most MB_LEN_MAX bytes from the end
    const std::size_t limit = static_cast<std::size_t>(MB_LEN_MAX);
    std::size_t start = reports.size();
    while (start > 0 && reports.size() - start < limit && is_byte(reports[start - 1])) {
        --start;
    }
    for (std::size_t at = start; at < reports.size(); ++at) {
        const std::string bytes = bytes_from(reports, at);
        char32_t character = 0;
        const std::size_t length = decode_one(bytes, utf8, character);
        if (length > bytes.size()) {
            return true;
        }
        if (length > 1) {
            at += length - 1;
        }
    }
    return false;
}

void set_locale_glyphs(TerminalStyle& style, bool utf8, const host::CodePage& code_page) {
    for (unsigned byte = 0; byte < style.glyphs.size(); ++byte) {
        const char32_t character = host::from_code_page(static_cast<uint8_t>(byte), code_page);
        std::string& glyph = style.glyphs[byte];
        glyph.clear();
        bool has_form = true;
        if (utf8) {
            host::append_utf8(glyph, character);
        } else {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
            has_form = length != conversion_failed;
            glyph = has_form ? std::string(bytes, length) : glyph_without_form(character);
        }
        // a stand-in is one ASCII character
        style.single_width[byte] = !has_form || wcwidth(static_cast<wchar_t>(character)) == 1;
    }
}

bool locale_text_to_utf8(std::string& text, std::string& error) {
    if (input_is_utf8()) {
        return true;
    }
    std::string out;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
        if (length == conversion_failed || length == conversion_incomplete || length == 0) {
            error = host::describe_byte(static_cast<unsigned char>(text[at])) +
                    " is no character in this locale's charset (" + nl_langinfo(CODESET) + ")";
            return false;
        }
        host::append_utf8(out, static_cast<char32_t>(wide));
        at += length;
    }
    text = out;
    return true;
}

}  // namespace launcher
