// The Liang engine: every substring of ".word." is looked up in the trie
// and the largest digit at each gap wins; odd digits are points.
#include "liang.h"

namespace liang {

namespace {

uint16_t fetch_word(const Patterns& p, uint32_t offset) {
    return static_cast<uint16_t>(p.fetch(p, offset) | (p.fetch(p, offset + 1) << 8));
}

uint32_t fetch_long(const Patterns& p, uint32_t offset) {
    return fetch_word(p, offset) | (uint32_t{fetch_word(p, offset + 2)} << 16);
}

// The CRC-32 four bits at a time: sixteen entries instead of 256 keep the
// module small.
constexpr uint32_t crc_nibbles[16] = {
    0x00000000U, 0x1DB71064U, 0x3B6E20C8U, 0x26D930ACU, 0x76DC4190U, 0x6B6B51F4U, 0x4DB26158U, 0x5005713CU,
    0xEDB88320U, 0xF00F9344U, 0xD6D6A3E8U, 0xCB61B38CU, 0x9B64C2B0U, 0x86D3D2D4U, 0xA00AE278U, 0xBDBDF21CU,
};
constexpr unsigned nibble_bits = 4;
constexpr uint32_t nibble_mask = 0x0F;

uint32_t node_offset(uint16_t node) { return header_size + uint32_t{node} * node_size; }

uint32_t pool_offset(const Patterns& p) { return node_offset(p.node_count); }

// The child of node for character c, or 0 (the root is nobody's child).
uint16_t child(const Patterns& p, uint16_t node, uint8_t c) {
    const uint32_t at = node_offset(node);
    const uint8_t count = p.fetch(p, at + 1);
    const uint16_t first = fetch_word(p, at + 2);
    for (uint16_t i = 0; i < count; ++i) {
        const auto candidate = static_cast<uint16_t>(first + i);
        if (candidate >= p.node_count) {
            return 0;
        }
        const uint8_t k = p.fetch(p, node_offset(candidate));
        if (k == c) {
            return candidate;
        }
        if (k > c) {
            return 0;
        }
    }
    return 0;
}

bool is_separator(uint8_t c) { return c == '\'' || c == '-'; }

// Points of one part, as find_points gives them for a whole word.
void part_points(const Patterns& p, const uint8_t* word, uint16_t length, uint16_t before, uint16_t after,
                 uint16_t tail, bool at_start, uint8_t* points) {
    if (length == 0) {
        return;  // two separators in a row, or one at an end
    }
    // text = ".word.", levels[k] = the digit before text[k]
    uint8_t text[longest_word + 2];
    uint8_t levels[longest_word + 3];
    const auto text_length = static_cast<uint16_t>(length + 2);
    text[0] = word_edge;
    for (uint16_t i = 0; i < length; ++i) {
        text[i + 1] = (p.fold != nullptr ? p.fold[word[i]] : fold_case(word[i]));
    }
    text[length + 1] = word_edge;
    for (uint16_t k = 0; k <= text_length; ++k) {
        levels[k] = 0;
    }
    const uint32_t pool = pool_offset(p);
    for (uint16_t start = 0; start < text_length; ++start) {
        uint16_t node = 0;
        for (uint16_t k = start; k < text_length; ++k) {
            node = child(p, node, text[k]);
            if (node == 0) {
                break;
            }
            const uint16_t values = fetch_word(p, node_offset(node) + 4);
            if (values == 0 || values > p.pool_size) {
                continue;
            }
            uint32_t at = pool + values - 1;
            const uint8_t count = p.fetch(p, at++);
            if (uint32_t{values} + 2U * count > p.pool_size) {
                continue;  // a list that runs past the pool: the checksum cannot tell
            }
            for (uint8_t v = 0; v < count; ++v) {
                const uint8_t position = p.fetch(p, at++);
                const uint8_t digit = p.fetch(p, at++);
                const uint16_t gap = static_cast<uint16_t>(start + position);
                if (gap <= text_length && digit > levels[gap]) {
                    levels[gap] = digit;
                }
            }
        }
    }
    // The gap after word[i] is levels[i + 2]. The limits follow the
    // reference hyphenator, which counts on UTF-8 bytes: the right-hand
    // limit is checked over the whole word and, for a part that a separator
    // ends, over the part; neither check reaches the gap after a one-byte
    // first character; and a point in a part wants two bytes behind it in
    // the part (a code page 437 character above 7Fh is two bytes).
    const bool whole = at_start && tail == 0;
    const bool short_first = word[0] < 0x80;
    uint16_t behind = 0;
    uint16_t behind_bytes = 0;
    for (uint16_t i = length; i > 0; --i) {
        const uint16_t k = static_cast<uint16_t>(i - 1);
        const bool odd = (levels[k + 2] & 1) != 0;
        const bool exempt = k == 0 && short_first;
        const bool word_right = behind + tail >= after || (at_start && exempt);
        const bool part_right = tail == 0 || behind >= after || exempt;
        const bool room =
            k + 1 >= before && k + 1 < length && word_right && part_right && (whole || behind_bytes >= 2);
        points[k] = (odd && room) ? 1 : 0;
        ++behind;
        behind_bytes = static_cast<uint16_t>(behind_bytes + (word[k] < 0x80 ? 1 : 2));
    }
}

}  // namespace

uint32_t crc_update(uint32_t crc, uint8_t byte) {
    crc ^= byte;
    crc = (crc >> nibble_bits) ^ crc_nibbles[crc & nibble_mask];
    crc = (crc >> nibble_bits) ^ crc_nibbles[crc & nibble_mask];
    return crc;
}

Check check_patterns(Patterns& p, uint32_t file_size) {
    if (file_size < header_size) {
        return Check::not_prepared;
    }
    for (uint16_t i = 0; i < sizeof magic; ++i) {
        if (p.fetch(p, i) != magic[i]) {
            return Check::not_prepared;
        }
    }
    p.node_count = fetch_word(p, header_node_count);
    p.pool_size = fetch_word(p, header_pool_size);
    if (p.node_count == 0) {
        return Check::not_prepared;
    }
    // the trie and the pool, then the language record when there is one
    const uint32_t patterns_end = node_offset(p.node_count) + p.pool_size;
    const uint32_t language = fetch_long(p, header_language);
    if (fetch_long(p, header_file_size) != file_size ||
        (language == 0 ? patterns_end != file_size : language != patterns_end || language >= file_size)) {
        return Check::wrong_size;
    }
    uint32_t crc = crc_start;
    for (uint32_t at = header_size; at < file_size; ++at) {
        crc = crc_update(crc, p.fetch(p, at));
    }
    return crc_finish(crc) == fetch_long(p, header_checksum) ? Check::good : Check::damaged;
}

bool open_patterns(Patterns& p, uint32_t file_size) { return check_patterns(p, file_size) == Check::good; }

uint8_t fold_case(uint8_t c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<uint8_t>(c - 'A' + 'a');
    }
    // code page 437: the accented capitals and their small letters
    constexpr uint16_t pairs = 8;
    static const uint8_t capitals[pairs] = {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5};
    static const uint8_t smalls[pairs] = {0x87, 0x84, 0x86, 0x82, 0x91, 0x94, 0x81, 0xA4};
    for (uint16_t i = 0; i < pairs; ++i) {
        if (c == capitals[i]) {
            return smalls[i];
        }
    }
    return c;
}

void fold_table(uint16_t code_page, uint8_t* table) {
    for (uint16_t c = 0; c < fold_table_size; ++c) {
        table[c] = fold_case(static_cast<uint8_t>(c));
    }
    if (code_page != code_page_850) {
        return;
    }
    // the capitals code page 850 holds beyond code page 437's
    constexpr uint16_t pairs = 22;
    static const uint8_t capitals[pairs] = {0x9D, 0xB5, 0xB6, 0xB7, 0xC7, 0xD1, 0xD2, 0xD3, 0xD4, 0xD6, 0xD7,
                                            0xD8, 0xDE, 0xE0, 0xE2, 0xE3, 0xE5, 0xE8, 0xE9, 0xEA, 0xEB, 0xED};
    static const uint8_t smalls[pairs] = {0x9B, 0xA0, 0x83, 0x85, 0xC6, 0xD0, 0x88, 0x89, 0x8A, 0xA1, 0x8C,
                                          0x8B, 0x8D, 0xA2, 0x93, 0x95, 0xE4, 0xE7, 0xA3, 0x96, 0x97, 0xEC};
    for (uint16_t i = 0; i < pairs; ++i) {
        table[capitals[i]] = smalls[i];
    }
}

bool find_points(const Patterns& p, const uint8_t* word, uint16_t length, uint16_t before, uint16_t after,
                 uint8_t* points) {
    if (length > longest_word) {
        return false;
    }
    // as libhyphen: the left limit counts from the first character that is
    // no digit ("10de" has no point at 1 and 1)
    uint16_t leading_digits = 0;
    while (leading_digits < length && word[leading_digits] >= '0' && word[leading_digits] <= '9') {
        ++leading_digits;
    }
    // each part between apostrophes and hyphens is a word of its own, with
    // the same limits at its ends; no point next to a separator
    uint16_t start = 0;
    for (uint16_t i = 0; i <= length; ++i) {
        if (i == length || is_separator(word[i])) {
            part_points(p, word + start, static_cast<uint16_t>(i - start),
                        start == 0 ? static_cast<uint16_t>(before + leading_digits) : before, after,
                        static_cast<uint16_t>(length - i), start == 0, points + start);
            if (i < length) {
                points[i] = 0;
                if (i > start) {
                    points[i - 1] = 0;
                }
            }
            start = static_cast<uint16_t>(i + 1);
        }
    }
    return true;
}

uint16_t mark_points(const uint8_t* word, uint16_t length, const uint8_t* points, uint8_t mark,
                     uint8_t* result, uint16_t capacity) {
    uint32_t needed = uint32_t{length} + 1;
    for (uint16_t i = 0; i + 1 < length; ++i) {
        needed += points[i] != 0 ? 1 : 0;
    }
    if (needed > capacity) {
        if (capacity > 0) {
            result[0] = 0;
        }
        return 0;
    }
    uint16_t n = 0;
    for (uint16_t i = 0; i < length; ++i) {
        result[n++] = word[i];
        if (points[i] != 0 && i + 1 < length) {
            result[n++] = mark;
        }
    }
    result[n++] = 0;
    return n;
}

}  // namespace liang
