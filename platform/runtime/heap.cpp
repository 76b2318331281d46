// The heap: first fit over a bounded arena in the data segment, blocks
// coalesced as they are passed over. Freestanding.
//
// Each block starts with a header of heap_align bytes whose first word is
// the block's size in bytes (header included) with bit 0 set while in use.
#include "platform/core.h"
#include "runtime_state.h"

namespace platform {

namespace {

constexpr uint16_t heap_align = alignof(void*) > 2 ? alignof(void*) : 2;
constexpr uint16_t in_use = 1;

uint16_t header_at(uint16_t offset) {
    const auto* p = static_cast<const uint8_t*>(data_pointer(offset));
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void set_header(uint16_t offset, uint16_t value) {
    auto* p = static_cast<uint8_t*>(data_pointer(offset));
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t round_up(uint32_t n) {
    return static_cast<uint16_t>((n + heap_align - 1) / heap_align * heap_align);
}

}  // namespace

namespace detail {

void heap_start(RuntimeState& s) {
    const DataArea area = data_area();
    s.arena_start = round_up(area.start);
    s.arena_end = static_cast<uint16_t>(area.end / heap_align * heap_align);
    if (s.arena_end > s.arena_start + heap_align) {
        set_header(s.arena_start, static_cast<uint16_t>(s.arena_end - s.arena_start));
    } else {
        s.arena_end = s.arena_start;
    }
}

}  // namespace detail

void* heap_allocate(std::size_t size) {
    detail::RuntimeState& s = detail::state();
    if (size > 0xFFFFu - 2u * heap_align) {
        return nullptr;
    }
    const uint16_t need = round_up(size + heap_align);
    uint16_t at = s.arena_start;
    while (at < s.arena_end) {
        uint16_t header = header_at(at);
        uint16_t length = static_cast<uint16_t>(header & ~in_use);
        if ((header & in_use) == 0) {
            // join the free blocks that follow
            uint16_t next = static_cast<uint16_t>(at + length);
            while (next < s.arena_end && (header_at(next) & in_use) == 0) {
                length = static_cast<uint16_t>(length + header_at(next));
                next = static_cast<uint16_t>(at + length);
            }
            set_header(at, length);
            if (length >= need) {
                if (length - need >= 2 * heap_align) {
                    set_header(static_cast<uint16_t>(at + need), static_cast<uint16_t>(length - need));
                    length = need;
                }
                set_header(at, static_cast<uint16_t>(length | in_use));
                return data_pointer(static_cast<uint16_t>(at + heap_align));
            }
        }
        at = static_cast<uint16_t>(at + length);
    }
    return nullptr;
}

void* heap_allocate_zeroed(std::size_t size) {
    void* block = heap_allocate(size);
    if (block != nullptr) {
        fill_bytes(block, 0, size);
    }
    return block;
}

void heap_release(void* block) {
    if (block == nullptr) {
        return;
    }
    const uint16_t at = static_cast<uint16_t>(data_offset(block) - heap_align);
    set_header(at, static_cast<uint16_t>(header_at(at) & ~in_use));
}

void* fixed_storage(std::size_t size) { return heap_allocate_zeroed(size); }

}  // namespace platform
