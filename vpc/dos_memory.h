// DOS memory blocks in conventional memory (INT 21h 48h, 49h, 4Ah).
#pragma once

#include <cstdint>
#include <map>

namespace vpc {

struct DosMemory {
    // allocated blocks: segment -> paragraphs
    std::map<uint16_t, uint16_t> blocks;

    // First fit. Returns the segment, or 0 with largest set to the biggest
    // free run when paragraphs do not fit.
    uint16_t allocate(uint16_t paragraphs, uint16_t& largest);
    // A block at a given segment, when that place is free.
    bool allocate_at(uint16_t segment, uint16_t paragraphs);
    bool release(uint16_t segment);
    // Resizes in place; on failure largest is what the block could grow to.
    bool resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
};

}  // namespace vpc
