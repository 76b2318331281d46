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
constexpr uint32_t segment_size = 0x10000;

class Memory {
public:
    Memory();

    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4) + offset) & (memory_size - 1);
    }

    uint8_t read8(uint16_t segment, uint16_t offset) const { return bytes_[linear(segment, offset)]; }
    void write8(uint16_t segment, uint16_t offset, uint8_t value) { bytes_[linear(segment, offset)] = value; }
    uint16_t read16(uint16_t segment, uint16_t offset) const {
        return static_cast<uint16_t>(read8(segment, offset) |
                                     (read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
    }
    void write16(uint16_t segment, uint16_t offset, uint16_t value) {
        write8(segment, offset, static_cast<uint8_t>(value & 0xFF));
        write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }

    // The count bytes from segment:offset as one run of host bytes, when
    // they neither wrap at the end of the segment nor at 1 MiB; else null.
    // Lets a copy or a fill go at once without changing what it does.
    uint8_t* run(uint16_t segment, uint16_t offset, std::size_t count) {
        const uint32_t at = linear(segment, offset);
        return offset + count <= segment_size && at + count <= memory_size ? bytes_.get() + at : nullptr;
    }
    const uint8_t* run(uint16_t segment, uint16_t offset, std::size_t count) const {
        const uint32_t at = linear(segment, offset);
        return offset + count <= segment_size && at + count <= memory_size ? bytes_.get() + at : nullptr;
    }

    // Copies between host bytes and memory, byte for byte as if one at a
    // time (wrapping within the segment).
    void read_block(uint16_t segment, uint16_t offset, void* out, std::size_t count) const;
    void write_block(uint16_t segment, uint16_t offset, const void* in, std::size_t count);
    void fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count);
    // Copies a range of linear addresses (within the 1 MiB) out and in
    // whole: for snapshots of the machine, not for the services.
    void copy_out(uint32_t linear_address, uint8_t* out, std::size_t count) const;
    void copy_in(uint32_t linear_address, const uint8_t* in, std::size_t count);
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
