// DIRTYMEM.COM, for the DOSBox tests only: fills the memory block DOS gave
// it (all the memory that is free, as for any .COM program) with FFh bytes
// but its own code and its stack, and exits, so that the next program and
// what it loads find old bytes, not zeros, in the memory they get.
//
// PSP: word 2 the paragraph after the block. INT 21h: 4Ch exit.
#include <cstdint>

#include "common/real_mode.h"

extern "C" {
void dirty_main();
// NOLINTNEXTLINE(bugprone-reserved-identifier, readability-identifier-naming)
extern char __bss_end[];
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    calll dirty_main
    movw $0x4C00, %ax
    int $0x21
)");

namespace {

constexpr uint16_t psp_block_end = 2;
constexpr uint8_t old_byte = 0xFF;
constexpr uint16_t segment_paragraphs = 0x1000;
// the top of the program's own segment: its stack
constexpr uint16_t stack_paragraphs = 0x20;
constexpr uint16_t paragraphs_a_fill = 0x800;

// count paragraphs from segment:0000 set to old_byte
void fill(uint16_t segment, uint16_t count) {
    auto bytes = static_cast<uint16_t>(count * real_mode::paragraph_size);
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\txorw %%di, %%di\n\trep stosb\n\tpopw %%es"
                 : "+c"(bytes)
                 : "r"(segment), "a"(old_byte)
                 : "di", "cc", "memory");
}

}  // namespace

void dirty_main() {
    const uint16_t cs = real_mode::code_segment();
    const uint16_t end = real_mode::peek16(cs, psp_block_end);
    const auto own = static_cast<uint16_t>(
        (reinterpret_cast<uintptr_t>(__bss_end) + real_mode::paragraph_size - 1) / real_mode::paragraph_size);
    fill(static_cast<uint16_t>(cs + own), static_cast<uint16_t>(segment_paragraphs - stack_paragraphs - own));
    for (auto s = static_cast<uint32_t>(cs + segment_paragraphs); s < end; s += paragraphs_a_fill) {
        const uint32_t left = end - s;
        fill(static_cast<uint16_t>(s),
             static_cast<uint16_t>(left < paragraphs_a_fill ? left : paragraphs_a_fill));
    }
}
