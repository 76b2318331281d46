// EATMEM.COM, for the DOSBox tests only: stays resident with all of its
// memory block but the number of paragraphs (hexadecimal) on its command
// line, so that the next program finds that much free memory, less its
// environment's copy.
//
// PSP: word 2 the paragraph after the block, 80h/81h the command tail.
// INT 21h: 31h stay resident, 4Ch exit.
#include <cstdint>

#include "common/real_mode.h"

extern "C" {
uint16_t eat_main();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    calll eat_main
    movw %ax, %dx
    movw $0x3100, %ax
    int $0x21
)");

namespace {

constexpr uint16_t psp_block_end = 2;
constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t hex_base = 16;
constexpr uint16_t arena_header = 1;  // the paragraph of the next block's header
constexpr uint16_t smallest_keep = 0x10;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

// The paragraphs to keep resident.
uint16_t eat_main() {
    const uint16_t cs = real_mode::code_segment();
    const uint16_t length = real_mode::peek(cs, psp_tail_length);
    uint16_t leave = 0;
    for (uint16_t i = 0; i < length; ++i) {
        const int d = hex_digit(static_cast<char>(real_mode::peek(cs, static_cast<uint16_t>(psp_tail + i))));
        if (d >= 0) {
            leave = static_cast<uint16_t>(leave * hex_base + d);
        }
    }
    const auto block = static_cast<uint16_t>(real_mode::peek16(cs, psp_block_end) - cs);
    const uint16_t keep = block > leave + arena_header + smallest_keep
                              ? static_cast<uint16_t>(block - leave - arena_header)
                              : smallest_keep;
    return keep;
}
