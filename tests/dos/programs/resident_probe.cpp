// RESPROBE.COM, for the DOSBox tests only: looks at the resident
// dictionary that is loaded, found by its marker.
//   RESPROBE HOOK    points interrupt 61h at its far entry, as a later
//                    program chaining to it would
//   RESPROBE BLOCKS  writes "blocks N": the memory blocks it owns
//
// INT 21h: 25h set a vector, 52h the first arena header (ES:[BX-2]), 40h
// write, 4Ch exit. Arena header: 'M' or 'Z' at 0, the owner at 1, the
// size at 3.
#include <cstdint>

#include "common/real_mode.h"
#include "contracts/resident.h"

extern "C" {
uint16_t probe_main();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    calll probe_main
    movb $0x4C, %ah
    int $0x21
)");

namespace {

namespace layout = contracts::resident;

constexpr uint16_t psp_tail = 0x81;
constexpr uint8_t hooked_vector = 0x61;
constexpr uint8_t arena_last = 'Z';
constexpr uint16_t arena_owner = 1;
constexpr uint16_t arena_size = 3;
constexpr uint16_t decimal_base = 10;

bool find_entry(uint16_t& offset, uint16_t& segment) {
    for (uint16_t s = layout::first_scanned_segment; s <= layout::last_scanned_segment; ++s) {
        uint16_t i = 0;
        while (i < layout::signature_length &&
               real_mode::peek(s, static_cast<uint16_t>(layout::marker_signature + i)) ==
                   static_cast<uint8_t>(layout::signature_at(i))) {
            ++i;
        }
        if (i == layout::signature_length && real_mode::peek16(s, layout::marker_entry_segment) != 0) {
            offset = real_mode::peek16(s, layout::marker_entry_offset);
            segment = real_mode::peek16(s, layout::marker_entry_segment);
            return true;
        }
    }
    return false;
}

uint16_t first_arena() {
    uint16_t es = 0;
    uint16_t bx = 0;
    asm volatile("pushw %%es\n\tmovb $0x52, %%ah\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
                 : "=r"(es), "=b"(bx)
                 :
                 : "ax", "cc", "memory");
    return real_mode::peek16(es, static_cast<uint16_t>(bx - 2));
}

}  // namespace

// AL for INT 21h 4Ch: 0 done, 1 no resident dictionary.
uint16_t probe_main() {
    uint16_t offset = 0;
    uint16_t segment = 0;
    if (!find_entry(offset, segment)) {
        real_mode::write_out("no resident\r\n");
        return 1;
    }
    const uint16_t cs = real_mode::code_segment();
    if (real_mode::peek(cs, psp_tail + 1) == 'H') {
        asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                     :
                     : "a"(uint16_t{0x2500 | hooked_vector}), "r"(segment), "d"(offset)
                     : "cc", "memory");
        return 0;
    }
    uint16_t blocks = 0;
    for (uint16_t arena = first_arena();;) {
        if (real_mode::peek16(arena, arena_owner) == segment) {
            ++blocks;
        }
        if (real_mode::peek(arena, 0) == arena_last) {
            break;
        }
        arena = static_cast<uint16_t>(arena + real_mode::peek16(arena, arena_size) + 1);
    }
    char text[] = "blocks 0\r\n";
    text[7] = static_cast<char>('0' + blocks % decimal_base);
    real_mode::write_out(text);
    return 0;
}
