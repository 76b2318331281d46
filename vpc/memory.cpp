// Conventional memory of the virtual PC.
#include "vpc/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vpc {

namespace {
// Moves blocks of bytes between the host and the virtual PC's memory. The segment:offset copies
// and fills first ask for the range as one run and handle it at once; a range that wraps goes byte
// by byte instead, with the same result. The linear copies bypass segments and do nothing when the
// range doesn't fit.
constexpr std::size_t host_page = 4096;
}  // namespace

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(memory_size, 1))) {
    if (!bytes_) {
        throw std::bad_alloc();
    }
}

// Matches the calloc in the constructor; delete[] would be wrong for this memory.
void Memory::Release::operator()(uint8_t* bytes) const { std::free(bytes); }

void Memory::read_block(uint16_t segment, uint16_t offset, void* out, std::size_t count) const {
    if (count == 0) {
        return;  // the host pointer may be null then
    }
    auto* p = static_cast<uint8_t*>(out);
    if (const uint8_t* from = run(segment, offset, count)) {
        // memmove, as the host pointer may itself point into this memory through host().
        std::memmove(p, from, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The cast wraps the offset inside the segment: four bytes from FFFE come from FFFE, FFFF,
        // 0000 and 0001.
        p[i] = read8(segment, static_cast<uint16_t>(offset + i));
    }
}

void Memory::write_block(uint16_t segment, uint16_t offset, const void* in, std::size_t count) {
    if (count == 0) {
        return;  // the host pointer may be null then
    }
    const auto* p = static_cast<const uint8_t*>(in);
    if (uint8_t* to = run(segment, offset, count)) {
        std::memmove(to, p, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        write8(segment, static_cast<uint16_t>(offset + i), p[i]);
    }
}

void Memory::fill(uint16_t segment, uint16_t offset, uint8_t value, std::size_t count) {
    if (count == 0) {
        return;  // the host pointer may be null then
    }
    if (uint8_t* to = run(segment, offset, count)) {
        if (value != 0) {
            std::memset(to, value, count);
            return;
        }
        // zeroes: a page that holds only zeroes already is left untouched,
        // so that memory the host has never given out stays ungiven
        static const uint8_t zeroes[host_page] = {};
        while (count > 0) {
            // Measured on the host address, as the buffer need not start on a page: the first part
            // only reaches the next boundary, and whole pages follow.
            const auto in_page =
                static_cast<std::size_t>(host_page - reinterpret_cast<std::uintptr_t>(to) % host_page);
            const std::size_t part = in_page < count ? in_page : count;
            if (std::memcmp(to, zeroes, part) != 0) {
                std::memset(to, 0, part);
            }
            to += part;
            count -= part;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        write8(segment, static_cast<uint16_t>(offset + i), value);
    }
}

void Memory::copy_out(uint32_t linear_address, uint8_t* out, std::size_t count) const {
    // Comparing count with the room left avoids a sum that could overflow. From FFFF0h up to 16
    // bytes pass; with more, out stays untouched.
    if (linear_address < memory_size && count <= memory_size - linear_address) {
        std::memcpy(out, bytes_.get() + linear_address, count);
    }
}

void Memory::copy_in(uint32_t linear_address, const uint8_t* in, std::size_t count) {
    if (linear_address < memory_size && count <= memory_size - linear_address) {
        std::memcpy(bytes_.get() + linear_address, in, count);
    }
}

std::string Memory::read_text(uint16_t segment, uint16_t offset, std::size_t limit) const {
    std::string text;
    // Without a zero byte the text ends at limit bytes; the zero itself is not included.
    for (std::size_t i = 0; i < limit; ++i) {
        const uint8_t c = read8(segment, static_cast<uint16_t>(offset + i));
        if (c == 0) {
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    return text;
}

}  // namespace vpc
