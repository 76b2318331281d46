// A compact Liang pattern engine over a prepared pattern trie. Freestanding:
// the module builds it for real mode, and the host test builds the same
// source against libhyphen. The trie is read one byte at a time through a
// fetch routine, so it may lie in far memory, across segments.
//
// Prepared file (all words little-endian):
//   0  4 bytes  magic "SLP1"
//   4  1 byte   left minimum of the patterns' dictionary
//   5  1 byte   right minimum
//   6  16-bit   node count N (node 0 is the root)
//   8  16-bit   size of the value pool in bytes
//  10  N nodes of 6 bytes: character, child count, first child (16-bit
//      node index; children are contiguous and sorted by character),
//      values (16-bit: 1 + offset in the pool, 0 for none)
//  then the pool: for each value list a count, then count pairs
//  (position in the pattern's letters, digit)
#pragma once

#include <cstdint>

namespace liang {

constexpr uint8_t magic[4] = {'S', 'L', 'P', '1'};
constexpr uint16_t header_size = 10;
constexpr uint16_t node_size = 6;
constexpr uint16_t longest_word = 64;
constexpr uint8_t word_edge = '.';

struct Patterns {
    // the byte at offset from the start of the prepared file
    uint8_t (*fetch)(const Patterns& patterns, uint32_t offset);
    void* context;
    uint16_t node_count;
    uint16_t pool_size;
};

// Reads the header; false when it is not a prepared pattern file or the
// sizes disagree with file_size.
bool open_patterns(Patterns& patterns, uint32_t file_size);

// The lower-case form of a code page 437 letter; other codes unchanged.
uint8_t fold_case(uint8_t c);

// Hyphenation points of word (length characters, code page 437): sets
// points[i] to 1 when the word may be broken after its character i, else 0
// (length bytes). No point leaves fewer than before characters in front or
// after characters behind it. False when the word is longer than
// longest_word (points untouched).
bool find_points(const Patterns& patterns, const uint8_t* word, uint16_t length, uint16_t before,
                 uint16_t after, uint8_t* points);

// Writes word with mark between two characters at every point, then a 0,
// into result of capacity bytes. Returns the bytes written (terminator
// included), or 0 when the marked word does not fit (result then holds an
// empty text when capacity > 0).
uint16_t mark_points(const uint8_t* word, uint16_t length, const uint8_t* points, uint8_t mark,
                     uint8_t* result, uint16_t capacity);

}  // namespace liang
