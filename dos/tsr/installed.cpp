// RESIDENT.COM and the copy loaded before it: found by its marker, as the
// program finds it; its settings read and changed through its far entry
// (our own function codes 80h and 81h); unloaded by wiping its marker and
// giving its memory back, unless an interrupt vector points into it. And
// the environment block given back when a copy goes resident.
//
// Memory: the arena header in the paragraph below a block (owner at 1,
// size at 3), the PSP's environment segment at 2Ch, the interrupt vectors
// at 0000:0000. INT 21h: 49h free memory.
#include "common/real_mode.h"
#include "tsr/resident.h"

extern "C" {
// the far call into the loaded copy: AH = code, CX = size, DS:SI = record;
// FFFFh when the carry came back set, and installed_answer the AX it gave
extern uint16_t installed_answer;
uint16_t installed_call(uint16_t entry_offset, uint16_t entry_segment, uint16_t code_and_size_low,
                        const void* record, uint16_t size);
}

asm(R"(
    .text
    .globl installed_call
installed_call:
    pushal
    pushw %es
    movl %esp, %ebp
    movw 38(%ebp), %ax
    movw 42(%ebp), %dx
    movw %ax, %cs:installed_target
    movw %dx, %cs:installed_target+2
    movw 46(%ebp), %ax
    movw 50(%ebp), %si
    movw 54(%ebp), %cx
    lcallw *%cs:installed_target
    movw %ax, %cs:installed_answer
    sbbw %ax, %ax
    movw %ax, %cs:installed_carry
    popw %es
    popal
    movzwl %cs:installed_carry, %eax
    retl
installed_target:
    .word 0, 0
installed_carry:
    .word 0
    .globl installed_answer
installed_answer:
    .word 0
)");

namespace resident_program {

namespace {

namespace layout = contracts::resident;

constexpr uint16_t arena_owner = 1;
constexpr uint16_t arena_size = 3;
constexpr uint16_t psp_environment = 0x2C;
constexpr uint16_t vector_count = 256;
constexpr uint16_t vector_size = 4;
constexpr uint16_t dos_free = 0x4900;

bool marker_at(uint16_t segment) {
    for (uint16_t i = 0; i < layout::signature_length; ++i) {
        if (real_mode::peek(segment, static_cast<uint16_t>(layout::marker_signature + i)) !=
            static_cast<uint8_t>(layout::signature_at(i))) {
            return false;
        }
    }
    return true;
}

// True when the copy did the work: carry clear and its own answer in AX.
bool call(const Installed& installed, uint8_t code, const Resident& r) {
    const auto ax = static_cast<uint16_t>(code << layout::function_shift);
    return installed_call(installed.entry_offset, installed.entry_segment, ax, &r, sizeof r) == 0 &&
           installed_answer == layout::own_answer;
}

// INT 21h 49h for the block at segment.
void free_block(uint16_t segment) {
    uint16_t ax = dos_free;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax)
                 : "r"(segment)
                 : "cc", "memory");
}

}  // namespace

bool find_installed(Installed& installed) {
    for (uint16_t s = layout::first_scanned_segment;; ++s) {
        if (marker_at(s) && real_mode::peek16(s, layout::marker_entry_segment) != layout::no_entry_segment) {
            installed = Installed{s, real_mode::peek16(s, layout::marker_entry_offset),
                                  real_mode::peek16(s, layout::marker_entry_segment)};
            return true;
        }
        if (s == layout::last_scanned_segment) {
            return false;
        }
    }
}

bool give_settings(const Installed& installed, Resident& r) {
    return call(installed, layout::function_give_settings, r);
}

bool take_settings(const Installed& installed, const Resident& r) {
    return call(installed, layout::function_take_settings, r);
}

uint8_t unload(const Installed& installed) {
    const uint16_t psp = installed.entry_segment;
    const auto arena = static_cast<uint16_t>(psp - 1);
    if (real_mode::peek16(arena, arena_owner) != psp) {
        fail("not unloaded: the dictionary in memory is not a program of its own");
        return exit_failure;
    }
    const uint32_t first = uint32_t{psp} * real_mode::paragraph_size;
    const uint32_t end = first + uint32_t{real_mode::peek16(arena, arena_size)} * real_mode::paragraph_size;
    for (uint16_t v = 0; v < vector_count; ++v) {
        const auto at = static_cast<uint16_t>(v * vector_size);
        const uint32_t target =
            uint32_t{real_mode::peek16(0, static_cast<uint16_t>(at + 2))} * real_mode::paragraph_size +
            real_mode::peek16(0, at);
        if (target >= first && target < end) {
            static char text[] = "not unloaded: interrupt ??h points into it";
            constexpr char digits[] = "0123456789ABCDEF";
            constexpr uint16_t digits_at = 24;
            text[digits_at] = digits[v >> 4];
            text[digits_at + 1] = digits[v & 0x0F];
            fail(text);
            return exit_failure;
        }
    }
    // a freed block keeps its bytes: no scan may find the marker there
    real_mode::poke(installed.marker_segment, layout::marker_signature, 0);
    free_block(psp);
    real_mode::write_out("Resident dictionary unloaded.\r\n");
    return exit_success;
}

void release_environment() {
    const uint16_t psp = real_mode::code_segment();
    const uint16_t environment = real_mode::peek16(psp, psp_environment);
    if (environment != 0) {
        free_block(environment);
        real_mode::poke16(psp, psp_environment, 0);
    }
}

}  // namespace resident_program
