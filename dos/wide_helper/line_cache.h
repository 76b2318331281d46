// The helper's cache of the patterns in extended memory as the pattern
// engine reads it (the helper's build names this header to the engine as
// LIANG_FETCH_INCLUDE): the line read last is looked at in place, inlined
// into the engine's loops; any other byte goes through line_cache_fetch,
// which moves a line in from extended memory when it is not cached
// (wide_helper.cpp).
#pragma once

#include <cstdint>

namespace line_cache {

// lines of line_size bytes, a block of the file in each
constexpr uint16_t line_shift = 7;
constexpr uint16_t line_size = 1 << line_shift;
constexpr uint16_t line_count = 16;

// The line read last: its tag (1 + its block, 0 for none) and its bytes.
struct Recent {
    uint32_t tag;
    const uint8_t* line;
};

}  // namespace line_cache

extern "C" {
extern line_cache::Recent line_cache_recent;
// the byte at offset of the file, through the cache; line_cache_recent
// then holds its line
uint8_t line_cache_fetch(uint32_t offset);
}

namespace liang {

inline uint8_t fetch_direct(uint32_t offset) {
    if (line_cache_recent.tag == (offset >> line_cache::line_shift) + 1) {
        return line_cache_recent.line[offset & (line_cache::line_size - 1)];
    }
    return line_cache_fetch(offset);
}

}  // namespace liang
