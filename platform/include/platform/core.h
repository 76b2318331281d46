// The small core under the run-time library: what a machine must provide
// beyond platform.h's interrupt, far_call, peek/poke, data_segment and
// data_offset, which it implements directly. The virtual PC implements
// these for Linux; the real-mode start-up code implements them for DOS.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The near pointer for an offset in the data segment.
void* data_pointer(uint16_t offset);

// The part of the data segment that the run-time may use for its arena
// (heap and fixed storage): offsets [start, end).
struct DataArea {
    uint16_t start;
    uint16_t end;
};
DataArea data_area();

// A far address that, when DOS raises interrupt 23h through it, calls
// routine and resumes the program when it returns 0 (carry clear) or has
// DOS end it otherwise (carry set on return).
FarAddress break_entry(BreakRoutine routine);

// Start of a program: resets the run-time's state (arena, output buffer,
// last error, kept vector). Called by the machine before the entry.
void runtime_start();

}  // namespace platform
