// The pattern engine: the substrings of ".word." are looked up in the trie,
// each pattern applied where libhyphen's reading of the file applies it
// (text_levels), and the largest digit at each gap wins; odd digits are
// points. Also the
// check of a prepared file (its header, levels and checksum).
//
// One file past 400 lines on purpose: the look-up and the check share the
// fetch helpers below, which inline only within one file, and the module
// that links the engine (USDICT.DH1) fills its 8,192-byte block to within
// a few bytes.
#include "engine/liang.h"

// A build whose patterns are read through one routine it knows names that
// routine's header here: liang::fetch_direct(offset), inlined into the
// loops below in place of a call through Patterns::fetch for every byte.
#ifdef LIANG_FETCH_INCLUDE
#include LIANG_FETCH_INCLUDE
#endif

namespace liang {

namespace {

__attribute__((always_inline)) inline uint8_t fetch(const Patterns& p, uint32_t offset) {
#ifdef LIANG_FETCH_INCLUDE
    static_cast<void>(p);
    return fetch_direct(offset);
#else
    return p.fetch(p, offset);
#endif
}

uint16_t fetch_word(const Patterns& p, uint32_t offset) {
    return static_cast<uint16_t>(fetch(p, offset) | (fetch(p, offset + 1) << 8));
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

uint32_t node_offset(uint16_t node) { return narrow_nodes + uint32_t{node} * node_size; }

// The trie of a level, in either layout.
struct Trie {
    Level level;
    bool wide;
};

Trie narrow_trie(const Patterns& p) {
    return Trie{{narrow_nodes, p.node_count, node_offset(p.node_count), p.pool_size}, false};
}

// The trie find_points reads for a word's letters: the only one, or the
// second of two levels.
Trie word_trie(const Patterns& p) {
    return !wide_layout || p.level_count == 0 ? narrow_trie(p) : Trie{p.levels[p.level_count - 1], true};
}

uint32_t trie_node(const Trie& t, uint32_t node) {
    return t.level.nodes + node * (wide_layout && t.wide ? wide_node_size : node_size);
}

// A node's 16-bit (narrow) or 24-bit (wide) index at offset.
uint32_t fetch_index(const Patterns& p, const Trie& t, uint32_t offset) {
    const uint32_t low = fetch_word(p, offset);
    return wide_layout && t.wide ? low | (uint32_t{fetch(p, offset + 2)} << 16) : low;
}

// The child of node for character c, or 0 (the root is nobody's child):
// halving the children, which are sorted by character (the root of a
// language has some thirty, looked at from every letter of every word).
uint32_t child(const Patterns& p, const Trie& t, uint32_t node, uint8_t c) {
    const uint32_t at = trie_node(t, node);
    uint16_t count = fetch(p, at + 1);
    uint32_t first = fetch_index(p, t, at + 2);
    while (count > 0) {
        const uint16_t half = count / 2;
        const uint32_t candidate = first + half;
        if (candidate >= t.level.node_count) {
            return 0;
        }
        const uint8_t k = fetch(p, trie_node(t, candidate));
        if (k == c) {
            return candidate;
        }
        if (k < c) {
            first = candidate + 1;
            count = static_cast<uint16_t>(count - half - 1);
        } else {
            count = half;
        }
    }
    return 0;
}

// The largest digit at each gap of text (levels[k] is the digit before
// text[k]) of the patterns a reader of the file applies: walking text, its
// state after each character is the longest tail read so far that begins
// some pattern, and only the pattern that is that state counts; a shorter
// one ending at the same character is passed over. So a pattern found from
// start counts only where it ends past every walk from an earlier start.
// Not inlined: its two callers share one copy, which keeps the module in
// its block.
__attribute__((noinline)) void text_levels(const Patterns& p, const Trie& t, const uint8_t* text,
                                           uint16_t text_length, uint8_t* levels) {
    for (uint16_t k = 0; k <= text_length; ++k) {
        levels[k] = 0;
    }
    const uint16_t values_at = wide_layout && t.wide ? 5 : 4;
    uint16_t reach = 0;  // the end of the longest walk so far
    for (uint16_t start = 0; start < text_length; ++start) {
        uint32_t node = 0;
        for (uint16_t k = start; k < text_length; ++k) {
            node = child(p, t, node, text[k]);
            if (node == 0) {
                break;
            }
            if (k < reach) {
                continue;  // a longer state, begun earlier, hides this pattern
            }
            reach = static_cast<uint16_t>(k + 1);
            const uint32_t values = fetch_index(p, t, trie_node(t, node) + values_at);
            if (values == 0 || values > t.level.pool_size) {
                continue;
            }
            uint32_t at = t.level.pool + values - 1;
            const uint8_t count = fetch(p, at++);
            if (values + 2U * count > t.level.pool_size) {
                continue;  // a list that runs past the pool: the checksum cannot tell
            }
            for (uint8_t v = 0; v < count; ++v) {
                const uint8_t position = fetch(p, at++);
                const uint8_t digit = fetch(p, at++);
                const auto gap = static_cast<uint16_t>(start + position);
                if (gap <= text_length && digit > levels[gap]) {
                    levels[gap] = digit;
                }
            }
        }
    }
}

bool is_digit(uint8_t c) { return static_cast<uint8_t>(c - '0') <= '9' - '0'; }

// ".word." of the word folded by the file's table into text; its length. A digit is a word
// edge too, as libhyphen reads words: "rtl4" is looked up as ".rtl..",
// where the patterns of a word's end apply before the digit.
uint16_t edged_text(const Patterns& p, const uint8_t* word, uint16_t length, uint8_t* text) {
    text[0] = word_edge;
    for (uint16_t i = 0; i < length; ++i) {
        const uint8_t c = p.fold != nullptr ? p.fold[word[i]] : fetch(p, fold_offset(p) + word[i]);
        text[i + 1] = is_digit(c) ? word_edge : c;
    }
    text[length + 1] = word_edge;
    return static_cast<uint16_t>(length + 2);
}

// The bytes of code page character c in the pattern file's encoding, as
// far as the limits tell: 1, or 2 for any above 7Fh in UTF-8. Not
// inlined: the wide helper (USDICT.DH2) fills its block to within a few
// bytes.
__attribute__((noinline)) uint16_t file_bytes(const Patterns& p, uint8_t c) {
    return c >= 0x80 && p.utf8 != 0 ? 2 : 1;
}

bool is_separator(uint8_t c) { return c == '\'' || c == '-'; }

// Points of one part, as find_points gives them for a whole word.
// word_after: the right-hand limit over the whole word, which leaves the
// word's last digits out.
void part_points(const Patterns& p, const uint8_t* word, uint16_t length, uint16_t before, uint16_t after,
                 uint16_t word_after, uint16_t tail, bool at_start, uint8_t* points) {
    if (length == 0) {
        return;  // two separators in a row, or one at an end
    }
    // text = ".word.", levels[k] = the digit before text[k]
    uint8_t text[longest_word + 2];
    uint8_t levels[longest_word + 3];
    const uint16_t text_length = edged_text(p, word, length, text);
    text_levels(p, word_trie(p), text, text_length, levels);
    // The gap after word[i] is levels[i + 2]. The limits follow the
    // reference hyphenator, which counts on the pattern file's bytes: the
    // right-hand limit is checked over the whole word and, for a part that
    // a separator ends, over the part; neither check reaches the gap after
    // a one-byte first character; and a point in a part wants two bytes
    // behind it in the part (in UTF-8 a code page character above 7Fh is
    // two bytes).
    const bool whole = at_start && tail == 0;
    const bool short_first = file_bytes(p, word[0]) == 1;
    uint16_t behind = 0;
    uint16_t behind_bytes = 0;
    for (uint16_t i = length; i > 0; --i) {
        const uint16_t k = static_cast<uint16_t>(i - 1);
        const bool odd = (levels[k + 2] & 1) != 0;
        const bool exempt = k == 0 && short_first;
        const bool word_right = behind + tail >= word_after || (at_start && exempt);
        const bool part_right = tail == 0 || behind >= after || exempt;
        const bool room =
            k + 1 >= before && k + 1 < length && word_right && part_right && (whole || behind_bytes >= 2);
        points[k] = (odd && room) ? 1 : 0;
        ++behind;
        behind_bytes = static_cast<uint16_t>(behind_bytes + file_bytes(p, word[k]));
    }
}

// Points of a word under two levels. The first level's odd digits split
// it into parts at its compound boundaries, which stay points; each part
// is split again by the first level, and a part that it does not split is
// hyphenated by the second, under the compound limits at an inner end.
// at_start/at_end: the part begins/ends the whole word.
// depth: the splits above this part; a part deeper than most_splits is
// not split again (each split costs the real-mode stack a frame).
constexpr uint16_t most_splits = 8;

void compound_points(const Patterns& p, const uint8_t* word, uint16_t length, bool at_start, bool at_end,
                     uint16_t inner_left, uint16_t inner_right, uint16_t depth, uint8_t* points) {
    uint8_t text[longest_word + 2];
    uint8_t levels[longest_word + 3];
    text_levels(p, Trie{p.levels[0], true}, text, edged_text(p, word, length, text), levels);
    bool split = false;
    for (uint16_t k = 0; k + 1 < length; ++k) {
        points[k] = levels[k + 2] & 1;  // read below before the part that holds it is written
        split = split || points[k] != 0;
    }
    split = split && depth < most_splits;
    if (!split) {
        text_levels(p, word_trie(p), text, edged_text(p, word, length, text), levels);
        // as the reference hyphenator: a part of a compound keeps two of
        // the file's bytes behind its last point, at the word's end too
        // (one letter of two bytes is enough), and inner_right letters
        // before an inner boundary
        constexpr uint16_t part_tail = 2;
        const uint16_t tail = at_end ? 1 : inner_right;
        const bool short_end = (at_start && at_end) || file_bytes(p, word[length - 1]) == part_tail;
        for (uint16_t k = 0; k + 1 < length; ++k) {
            const uint16_t behind = static_cast<uint16_t>(length - k - 1);
            const bool left = at_start || k + 1 >= inner_left;
            const bool right = behind >= tail && (behind >= part_tail || short_end);
            points[k] = (levels[k + 2] & 1) != 0 && left && right ? 1 : 0;
        }
        points[length - 1] = 0;
        return;
    }
    uint16_t begin = 0;
    for (uint16_t i = 0; i < length; ++i) {
        if (i + 1 < length && points[i] == 0) {
            continue;
        }
        const bool boundary = i + 1 < length;
        compound_points(p, word + begin, static_cast<uint16_t>(i + 1 - begin), at_start && begin == 0,
                        at_end && !boundary, inner_left, inner_right, static_cast<uint16_t>(depth + 1),
                        points + begin);
        // as the reference hyphenator: the gap before a piece's last
        // byte in the file keeps this pass's digit, which is even (an odd
        // one would have cut there)
        if (i > begin && file_bytes(p, word[i]) == 1) {
            points[i - 1] = 0;
        }
        points[i] = boundary ? 1 : 0;
        begin = static_cast<uint16_t>(i + 1);
    }
}

// compound_points under the word's limits (the compound limits the file
// declares, else the word's), with no point beside an apostrophe or a
// hyphen.
void compound_word_points(const Patterns& p, const uint8_t* word, uint16_t length, uint16_t before,
                          uint16_t after, uint16_t word_after, uint8_t* points) {
    compound_points(p, word, length, true, true, p.compound_left != 0 ? p.compound_left : before,
                    p.compound_right != 0 ? p.compound_right : after, 0, points);
    for (uint16_t k = 0; k < length; ++k) {
        const bool separated = is_separator(word[k]) || (k + 1 < length && is_separator(word[k + 1]));
        if (k + 1 < before || length - k - 1 < word_after || k + 1 >= length || separated) {
            points[k] = 0;
        }
    }
}

}  // namespace

uint32_t crc_update(uint32_t crc, uint8_t byte) {
    crc ^= byte;
    crc = (crc >> nibble_bits) ^ crc_nibbles[crc & nibble_mask];
    crc = (crc >> nibble_bits) ^ crc_nibbles[crc & nibble_mask];
    return crc;
}

namespace {

constexpr uint16_t magic_size = sizeof magic;

bool has_magic(const Patterns& p, const uint8_t* wanted) {
    for (uint16_t i = 0; i < magic_size; ++i) {
        if (fetch(p, i) != wanted[i]) {
            return false;
        }
    }
    return true;
}

// The wide layout's levels into p; the offset where they end, or 0 when
// the header does not describe levels.
uint32_t read_levels(Patterns& p, uint32_t file_size) {
    if (file_size < wide_header_size) {
        return 0;
    }
    const uint16_t count = fetch_word(p, wide_level_count);
    if (count == 0 || count > most_levels) {
        return 0;
    }
    p.level_count = static_cast<uint8_t>(count);
    p.compound_left = fetch(p, wide_compound_left);
    p.compound_right = fetch(p, wide_compound_right);
    uint32_t at = wide_first_level;
    for (uint16_t l = 0; l < count; ++l) {
        Level& level = p.levels[l];
        level.node_count = fetch_long(p, wide_levels + l * wide_level_entry);
        level.pool_size = fetch_long(p, wide_levels + l * wide_level_entry + 4);
        // sizes that no conventional or extended memory of a real-mode PC holds
        constexpr uint32_t most_nodes = 0x00FFFFFFU;
        if (level.node_count == 0 || level.node_count > most_nodes || level.pool_size > most_nodes) {
            return 0;
        }
        level.nodes = at;
        level.pool = at + level.node_count * wide_node_size;
        at = level.pool + level.pool_size;
    }
    return at;
}

}  // namespace

Check check_patterns(Patterns& p, uint32_t file_size, const uint32_t* sum) {
    if (file_size < header_size) {
        return Check::not_prepared;
    }
    p.level_count = 0;
    p.utf8 = fetch(p, header_utf8);
    uint32_t end = 0;
    if (has_magic(p, magic)) {
        p.node_count = fetch_word(p, header_node_count);
        p.pool_size = fetch_word(p, header_pool_size);
        end = node_offset(p.node_count) + p.pool_size;
        if (p.node_count == 0) {
            return Check::not_prepared;
        }
    } else if (wide_layout && has_magic(p, wide_magic)) {
        end = read_levels(p, file_size);
        if (end == 0) {
            return Check::not_prepared;
        }
    } else {
        return Check::not_prepared;
    }
    // the tries and their pools, then the language record when there is one
    const uint32_t language = fetch_long(p, header_language);
    if (fetch_long(p, header_file_size) != file_size ||
        (language == 0 ? end != file_size : language != end || language >= file_size)) {
        return Check::wrong_size;
    }
    uint32_t crc = crc_start;
    for (uint32_t at = 0; sum == nullptr && at < file_size; ++at) {
        if (at - header_checksum >= checksum_size) {  // all but the checksum itself
            crc = crc_update(crc, fetch(p, at));
        }
    }
    return (sum != nullptr ? *sum : crc_finish(crc)) == fetch_long(p, header_checksum) ? Check::good
                                                                                       : Check::damaged;
}

bool open_patterns(Patterns& p, uint32_t file_size, const uint32_t* sum) {
    return check_patterns(p, file_size, sum) == Check::good;
}

uint32_t fold_offset(const Patterns& p) {
    return wide_layout && p.level_count != 0 ? wide_header_size : header_size;
}

void read_fold(const Patterns& p, uint8_t* table) {
    const uint32_t at = fold_offset(p);
    for (uint16_t c = 0; c < fold_table_size; ++c) {
        table[c] = fetch(p, at + c);
    }
}

bool find_points(const Patterns& p, const uint8_t* word, uint16_t length, uint16_t before, uint16_t after,
                 uint8_t* points) {
    if (length > longest_word) {
        return false;
    }
    // as libhyphen: the left limit counts from the first character that is
    // no digit ("10de" has no point at 1 and 1), the right limit over the
    // whole word from the last ("abc1" has none at 2 and 2)
    uint16_t leading_digits = 0;
    while (leading_digits < length && is_digit(word[leading_digits])) {
        ++leading_digits;
    }
    uint16_t word_after = after;
    for (uint16_t k = length; k > 0 && is_digit(word[k - 1]); --k) {
        ++word_after;
    }
    if (wide_layout && p.level_count == most_levels) {
        compound_word_points(p, word, length, static_cast<uint16_t>(before + leading_digits), after,
                             word_after, points);
        return true;
    }
    // each part between apostrophes and hyphens is a word of its own, with
    // the same limits at its ends; no point next to a separator
    uint16_t start = 0;
    for (uint16_t i = 0; i <= length; ++i) {
        if (i == length || is_separator(word[i])) {
            part_points(p, word + start, static_cast<uint16_t>(i - start),
                        start == 0 ? static_cast<uint16_t>(before + leading_digits) : before, after,
                        word_after, static_cast<uint16_t>(length - i), start == 0, points + start);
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
