// The rules pattern_rules.h names, for the pattern file check and the
// compiled patterns' check alike.
#include "components/module/pattern_rules.h"

#include <algorithm>

namespace components {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// An empty name and one of 20 characters are both refused. The ranges are compared directly, so no
// locale can let another letter in.
bool pattern_encoding_name(std::string_view name) {
    constexpr std::size_t longest_name = 19;  // libhyphen keeps 20 bytes with the terminator
    return !name.empty() && name.size() <= longest_name && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '_' ||
               c == '.' || c == ':';
    });
}

bool names_utf8(std::string_view name) {
    constexpr std::string_view utf8 = "UTF-8";
    // The sizes are compared first because std::equal walks name's length and would otherwise read
    // past the end of utf8.
    return name.size() == utf8.size() &&
           std::equal(name.begin(), name.end(), utf8.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
}

// The length of the UTF-8 sequence at text[at], or 0 when it is none.
std::size_t pattern_utf8_length(const std::string& text, std::size_t at, std::size_t end) {
    // The byte is read before end is looked at, so the caller must pass an at below end.
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Keeps the loop below from reading continuation bytes at or past end.
    if (end - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82h and ends as
        // 20ACh, the euro sign.
        code = (code << 6) | (next & 0x3Fu);
    }
    // Indexed by length, the lowest code that needs that many bytes: C0 80 decodes to 0, below
    // 80h, and is refused.
    constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;  // an overlong form, a surrogate, or past Unicode
    }
    return length;
}

bool punctuation_alone(std::string_view letters) {
    return !letters.empty() && std::all_of(letters.begin(), letters.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        // A byte of 80h or above may belong to a letter in the file's encoding, so it never counts
        // as punctuation.
        return byte < 0x80 && !is_digit(c) && c != pattern_word_edge && !(c >= 'a' && c <= 'z') &&
               !(c >= 'A' && c <= 'Z');
    });
}

bool pattern_line_bytes(const std::string& text, bool utf8) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte == '\n' || pattern_control_byte(byte)) {
            return false;
        }
        // In a single-byte encoding every byte from 80h up passes as one character; only UTF-8
        // text has its sequences checked.
        const std::size_t length = utf8 && byte >= 0x80 ? pattern_utf8_length(text, i, text.size()) : 1;
        // A length of 0 has to leave here, since i would not advance and the loop would not end.
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool replacement_within_letters(const NonStandardPattern& pattern, bool utf8) {
    const std::string_view letters = pattern.letters;
    // The size check makes every index into digits below valid, up to digits[letters.size()].
    if (letters.empty() || pattern.digits.size() != letters.size() + 1) {
        return false;
    }
    long counted = 0;                  // characters, word edges left out
    std::size_t bytes_from_start = 0;  // bytes from START's letter to the end, word edges left out
    // counted rises before it is compared with START, so START's own letter is included with all
    // its bytes. With the UTF-8 letters .äb, START 1 gives 3 bytes and START 2 gives 1.
    for (const char c : letters) {
        const bool continuation = utf8 && (static_cast<uint8_t>(c) & 0xC0) == 0x80;
        counted += c == pattern_word_edge || continuation ? 0 : 1;
        bytes_from_start += c != pattern_word_edge && counted >= pattern.start ? 1 : 0;
    }
    const bool edge_first = letters.front() == pattern_word_edge;
    const bool edge_last = letters.back() == pattern_word_edge;
    const auto odd = [](char digit) { return (digit - '0') % 2 == 1; };
    // The last replaced character is START + COUNT - 1, so 2,2 needs three characters. For
    // f1f/ff=f,1,2 both before_break and bytes_from_start are 2: accepted in a level that cuts no
    // parts, refused in one that does.
    if (pattern.start < 1 || pattern.count < 1 || pattern.start + pattern.count - 1 > counted ||
        pattern.before_break > bytes_from_start ||
        (pattern.cuts_parts && pattern.before_break == bytes_from_start)) {
        return false;
    }
    // digits[i] stands before letters[i], so after a leading edge the first real letter's digit is
    // at index 1. An odd digit marks a point.
    if (pattern.start == 1 && odd(pattern.digits[edge_first ? 1 : 0])) {
        return false;
    }
    return !(edge_last && letters.size() > 1 && odd(pattern.digits[letters.size()]));
}

std::size_t repeated_no_hyphen_line(std::string_view bytes) {
    constexpr std::string_view no_hyphen = "NOHYPHEN";
    constexpr std::string_view next_level = "NEXTLEVEL";
    constexpr std::size_t piece_limit = 99;  // libhyphen's line buffer, less its terminator
    constexpr int levels = 2;                // what follows a second NEXTLEVEL is not read
    bool seen[levels] = {false, false};
    int level = 0;
    std::size_t line_number = 2;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos && at + 1 < bytes.size();
         ++line_number) {
        const std::size_t start = at + 1;
        at = bytes.find('\n', start);
        // The newline belongs to the line's last piece: 98 bytes and a newline fill one piece,
        // while a longer line goes on in another, under the same line number.
        const std::size_t end = at == std::string_view::npos ? bytes.size() : at + 1;
        for (std::size_t piece = start; piece < end; piece += piece_limit) {
            const std::string_view read = bytes.substr(piece, std::min(piece_limit, end - piece));
            // Returning at the second NEXTLEVEL also keeps level a valid index into seen. After
            // the first one, seen[1] is still false, so each level may have one NOHYPHEN line.
            if (read.starts_with(next_level) && ++level == levels) {
                return 0;
            }
            if (read.starts_with(no_hyphen)) {
                if (seen[level]) {
                    return line_number;
                }
                seen[level] = true;
            }
        }
    }
    return 0;
}

}  // namespace components
