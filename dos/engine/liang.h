// A compact pattern engine over a prepared pattern trie, reading a pattern
// file as libhyphen does (liang.cpp's text_levels says how). Freestanding:
// the module builds it for real mode, and the host test builds the same
// source against libhyphen. The trie is read one byte at a time through a
// fetch routine, so it may lie in far memory, across segments.
//
// Prepared file (all words little-endian):
//   0  4 bytes  magic "SLP6"
//   4  1 byte   left minimum of the patterns' dictionary
//   5  1 byte   right minimum
//   6  16-bit   node count N (node 0 is the root)
//   8  16-bit   size of the value pool in bytes
//  10  32-bit   size of the whole file in bytes
//  14  32-bit   CRC-32 of every byte of the file but these four (the
//               polynomial EDB88320h of zip and PNG, starting from
//               FFFFFFFFh, the result inverted), the header's included
//  18  32-bit   offset of the language record, 0 for none: it follows the
//               pool and runs to the end of the file (its layout is
//               contracts/prepared.h's; the engine does not read it)
//  22  1 byte   1 when the pattern file is in UTF-8, 0 for a one-byte
//               encoding: libhyphen counts a part's limits in the file's
//               bytes, where a letter above 7Fh of the code page is two
//  23  256 bytes the case folding of the code page the patterns were
//      prepared for: the small letter of each code (a code without one
//      stands for itself); words are folded by it before the look-up
// 279  N nodes of 6 bytes: character, child count, first child (16-bit
//      node index; children are contiguous and sorted by character),
//      values (16-bit: 1 + offset in the pool, 0 for none)
//  then the pool: for each value list a count, then count pairs
//  (position in the pattern's letters, digit)
//
// The wide variant, for tries beyond 16-bit indices and for compound
// patterns in two levels (the first splits a word into its parts, the
// second hyphenates each part):
//   0  4 bytes  magic "SLW4"
//   4  1 byte   left minimum, 5 right minimum
//   6  1 byte   least letters between a point and a compound's inner
//               boundary on its left, 0 when the dictionary declares none;
//               7 the same on its right
//   8  16-bit   level count L (1 or 2)
//  10  32-bit   size of the whole file, 14 CRC-32 as above (every byte
//               but its own four)
//  18  32-bit   offset of the language record, as above (after the
//               last level's pool), 0 for none
//  22  1 byte   the file's encoding, as above
//  23  L times: 32-bit node count, 32-bit pool size, then zeros up to 39
//  39  256 bytes the case folding, as above
//  then for each level its nodes of 8 bytes (character, child count, first
//  child in 24 bits, values in 24 bits) and its pool
#pragma once

#include <cstdint>

namespace liang {

// (the 4th byte counts the format: a file of an older one is no prepared
// file to this build, and the build makes the package's files anew)
constexpr uint8_t magic[4] = {'S', 'L', 'P', '6'};
constexpr uint16_t header_left_min = 4;
constexpr uint16_t header_right_min = 5;
constexpr uint16_t header_node_count = 6;
constexpr uint16_t header_pool_size = 8;
constexpr uint16_t header_file_size = 10;
constexpr uint16_t header_checksum = 14;
constexpr uint16_t checksum_size = 4;
constexpr uint16_t header_language = 18;
constexpr uint16_t header_utf8 = 22;  // in either layout
constexpr uint16_t header_size = 23;
// the case folding that follows the header, in either layout
constexpr uint16_t fold_table_size = 256;
constexpr uint16_t narrow_nodes = header_size + fold_table_size;
constexpr uint16_t node_size = 6;

// whether this build reads the wide layout
#ifdef LIANG_NARROW_ONLY
constexpr bool wide_layout = false;
#else
constexpr bool wide_layout = true;
#endif
constexpr uint8_t wide_magic[4] = {'S', 'L', 'W', '4'};
constexpr uint16_t wide_compound_left = 6;
constexpr uint16_t wide_compound_right = 7;
constexpr uint16_t wide_level_count = 8;
constexpr uint16_t wide_levels = 23;
constexpr uint16_t wide_level_entry = 8;
constexpr uint16_t most_levels = 2;
constexpr uint16_t wide_header_size = wide_levels + most_levels * wide_level_entry;
constexpr uint16_t wide_first_level = wide_header_size + fold_table_size;
constexpr uint16_t wide_node_size = 8;
constexpr uint16_t longest_word = 64;
constexpr uint8_t word_edge = '.';

// Where one trie of a prepared file lies.
struct Level {
    uint32_t nodes;  // offset of node 0
    uint32_t node_count;
    uint32_t pool;  // offset of the value pool
    uint32_t pool_size;
};

struct Patterns {
    // the byte at offset from the start of the prepared file
    uint8_t (*fetch)(const Patterns& patterns, uint32_t offset);
    void* context;
    uint16_t node_count;
    uint16_t pool_size;
    // a copy of the file's case folding (read_fold) where a word's letters
    // are folded from near memory; null: folded through fetch
    const uint8_t* fold = nullptr;
    // set by check_patterns: the wide layout's levels (0 levels: the
    // narrow layout) and its compound limits
    uint8_t level_count = 0;
    uint8_t compound_left = 0;
    uint8_t compound_right = 0;
    uint8_t utf8 = 0;  // set by check_patterns: the header's encoding byte
    Level levels[most_levels] = {};
};

// What the check of a prepared file found.
enum class Check : uint8_t {
    good,
    not_prepared,  // no magic, or no trie
    wrong_size,    // the sizes in the header disagree with the file's
    damaged,       // the checksum disagrees with the bytes
};

// Reads the header and checks the sizes and the checksum against the
// file's file_size bytes. sum: the checksum of those bytes (finished) that
// the caller took as it read them, compared instead of reading them all
// again through fetch.
Check check_patterns(Patterns& patterns, uint32_t file_size, const uint32_t* sum = nullptr);

// check_patterns found the file good.
bool open_patterns(Patterns& patterns, uint32_t file_size, const uint32_t* sum = nullptr);

// The CRC-32 of the header's checksum: crc_start, one crc_update for each
// byte in turn, then crc_finish.
constexpr uint32_t crc_start = 0xFFFFFFFFU;
uint32_t crc_update(uint32_t crc, uint8_t byte);
constexpr uint32_t crc_finish(uint32_t crc) { return ~crc; }

// Where the case folding of a file that check_patterns found good lies.
uint32_t fold_offset(const Patterns& patterns);

// The file's case folding into table (fold_table_size bytes), for
// Patterns::fold.
void read_fold(const Patterns& patterns, uint8_t* table);

// Hyphenation points of word (length characters, in the code page the
// file was prepared for): sets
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
