// DOS memory blocks: allocate (48h), release (49h), resize (4Ah), first
// fit over paragraphs 0100h to 9FFFh.
#include "vpc/dos_memory.h"

#include "vpc/machine.h"

namespace vpc {

namespace {

// The free run that starts at segment, up to the next block or the end.
uint16_t free_run(const std::map<uint16_t, uint16_t>& blocks, uint16_t segment) {
    // upper_bound passes over a block that starts at segment itself, so resize gets a run that
    // includes the block's own paragraphs.
    const auto next = blocks.upper_bound(segment);
    const uint32_t end = next == blocks.end() ? end_of_conventional : next->first;
    return static_cast<uint16_t>(end - segment);
}

}  // namespace

// With blocks 0100h (20h long) and 0200h (10h long), a request for 100h moves to 0120h, finds a
// run of E0h, goes on past the second block and returns 0210h. On success largest holds only the
// runs passed over.
uint16_t DosMemory::allocate(uint16_t paragraphs, uint16_t& largest) {
    largest = 0;
    uint32_t at = first_dos_paragraph;
    auto it = blocks.begin();
    while (at < end_of_conventional) {
        while (it != blocks.end() && it->first + static_cast<uint32_t>(it->second) <= at) {
            ++it;
        }
        if (it != blocks.end() && it->first <= at) {
            at = it->first + static_cast<uint32_t>(it->second);
            continue;
        }
        const uint16_t run = free_run(blocks, static_cast<uint16_t>(at));
        // A request for zero paragraphs takes no run, so it ends as a failure that reports the
        // largest one.
        if (run >= paragraphs && paragraphs > 0) {
            blocks[static_cast<uint16_t>(at)] = paragraphs;
            return static_cast<uint16_t>(at);
        }
        largest = run > largest ? run : largest;
        at += run;
    }
    return 0;
}

bool DosMemory::allocate_at(uint16_t segment, uint16_t paragraphs) {
    if (segment < first_dos_paragraph || segment + static_cast<uint32_t>(paragraphs) > end_of_conventional ||
        paragraphs == 0) {
        return false;
    }
    for (const auto& [start, size] : blocks) {
        // Both ranges exclude their end, so blocks that only touch do not collide.
        if (start < segment + static_cast<uint32_t>(paragraphs) &&
            segment < start + static_cast<uint32_t>(size)) {
            return false;
        }
    }
    blocks[segment] = paragraphs;
    return true;
}

// Only a block's exact start matches; a segment inside a block gives false.
bool DosMemory::release(uint16_t segment) { return blocks.erase(segment) == 1; }

bool DosMemory::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    const auto found = blocks.find(segment);
    if (found == blocks.end()) {
        largest = 0;
        return false;
    }
    // A block at 0200h with the next at 0240h can have up to 40h paragraphs, whatever its present
    // size.
    largest = free_run(blocks, segment);
    if (paragraphs > largest) {
        return false;
    }
    found->second = paragraphs;
    return true;
}

}  // namespace vpc
