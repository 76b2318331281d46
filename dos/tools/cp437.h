// Code page 437 and Unicode, both ways, for the host tools and tests.
// The table is the one the launcher draws with (vpc/cp437.h).
#pragma once

#include <cstdint>
#include <string>

#include "vpc/cp437.h"

namespace cp437 {

// Decodes UTF-8 text; false on a malformed sequence.
inline bool decode_utf8(const std::string& text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            return false;
        }
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= text.size()) {
                return false;
            }
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// UTF-8 text as code page 437 bytes; false when a character has no code.
inline bool from_utf8(const std::string& text, std::string& out) {
    std::u32string wide;
    if (!decode_utf8(text, wide)) {
        return false;
    }
    out.clear();
    for (char32_t c : wide) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        int code = -1;
        for (int k = 0x80; k < 0x100; ++k) {
            if (vpc::cp437_to_unicode(static_cast<uint8_t>(k)) == c) {
                code = k;
                break;
            }
        }
        if (code < 0) {
            return false;
        }
        out.push_back(static_cast<char>(code));
    }
    return true;
}

inline std::string to_utf8(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        vpc::append_utf8(out, b < 0x80 ? b : vpc::cp437_to_unicode(b));
    }
    return out;
}

}  // namespace cp437
