// State of the run-time library: one record, reset at each program start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::detail {

constexpr uint16_t output_buffer_size = 512;
constexpr uint16_t transfer_buffer_size = 256;
constexpr uint16_t name_buffer_size = 128;

struct RuntimeState {
    // heap arena: [arena_start, arena_end) offsets in the data segment
    uint16_t arena_start;
    uint16_t arena_end;
    // buffers in the data segment that DOS calls read and write
    char* output_buffer;
    char* transfer_buffer;
    char* name_buffer;
    uint16_t output_offset;  // of output_buffer, for the write calls
    uint16_t output_used;
    int8_t output_is_device;  // -1 not yet asked, 0 file, 1 character device
    uint16_t last_error;
    bool break_installed;
    FarAddress previous_break_vector;
};

RuntimeState& state();

// Writes count bytes from offset of the data segment to handle 1.
void write_standard_output(uint16_t offset, uint16_t count);

}  // namespace platform::detail
