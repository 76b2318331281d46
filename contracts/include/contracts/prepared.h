// The language record of a prepared pattern file: what the pattern builder
// writes for the language it prepared, and what RESIDENT.COM takes for the
// fields its command line does not give when patterns= names the file.
// The file's header (dos/engine/liang.h) holds the record's offset; the
// record follows the patterns and runs to the end of the file, inside what
// the header's size and CRC-32 cover. Freestanding.
//
// The record (words little-endian):
//   0  16-bit   code page of the patterns and the word characters (437, 850)
//   2  1 byte   least letters before a hyphen (the dictionary's
//               LEFTHYPHENMIN, else 2)
//   3  1 byte   least letters after a hyphen (RIGHTHYPHENMIN, else 2)
//   4  32 bytes the word characters in that code page: bit c % 8 of byte
//               c / 8 set for a word character c (never code 0)
//  36  the description, 1 to description_limit bytes and a 0, which is
//      the record's last byte
#pragma once

#include <cstdint>

#include "contracts/resident.h"

namespace contracts::prepared {

constexpr uint16_t language_code_page = 0;
constexpr uint16_t language_min_before_hyphen = 2;
constexpr uint16_t language_min_after_hyphen = 3;
constexpr uint16_t language_characters = 4;
constexpr uint16_t characters_size = 32;
constexpr uint16_t language_description = language_characters + characters_size;
static_assert(language_description == 36);
constexpr uint16_t description_limit = resident::description_limit;
// the shortest and the longest record
constexpr uint16_t language_least_size = language_description + 2;
constexpr uint16_t language_most_size = language_description + description_limit + 1;

}  // namespace contracts::prepared
