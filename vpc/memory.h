// The virtual PC's 1 MiB of real-mode memory. Read and written byte by
// byte, words little-endian; addresses wrap at 1 MiB as with A20 off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc.h"

namespace vpc {

constexpr uint32_t memory_size = 0x100000;
using platform::paragraph_size;

class Memory {
public:
    Memory();

    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & (memory_size - 1);
    }

    uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
    void write8(uint16_t segment, uint16_t offset, uint8_t value) { bytes_[linear(segment, offset)] = value; }
    uint16_t read16(uint16_t segment, uint16_t offset) const;
    void write16(uint16_t segment, uint16_t offset, uint16_t value);

    // Copies between host bytes and memory, one byte at a time.
    void read_block(uint16_t segment, uint16_t offset, void* out, std::size_t count) const;
    void write_block(uint16_t segment, uint16_t offset, const void* in, std::size_t count);
    void fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count);
    // A terminated text starting at segment:offset, at most limit bytes.
    std::string read_text(uint16_t segment, uint16_t offset, std::size_t limit) const;

    // The host address of a linear address: only for mapping the program's
    // data segment to the near pointers that the system's code uses.
    uint8_t* host(uint32_t linear_address) { return bytes_.get() + linear_address; }
    const uint8_t* host(uint32_t linear_address) const { return bytes_.get() + linear_address; }

private:
    struct Release {
        void operator()(uint8_t* bytes) const;
    };
    // zeroed by the allocator: pages never touched take no host memory
    std::unique_ptr<uint8_t[], Release> bytes_;
};

}  // namespace vpc
