// The hyphenation module's far calls out of its own code, in assembly: to
// the resident dictionary's entry (call_resident), to its helper for wide
// patterns (levels_call), and INT 21h 49h (module_free); with the words
// they read and write (module_state.h declares them).
#include <cstdint>

#include "module/module_state.h"

extern "C" {
hyphen_module::Scratch module_block;
uint16_t resident_far[2];
uint8_t resident_function;
uint8_t resident_carry;
// in the image, not in .bss: DOS loads the image over whatever the memory
// held, and nothing writes the offset word (0), only the segment
[[gnu::section(".data.levels_far")]] uint16_t levels_far[2] = {0, 0};
wide_helper::Request levels_request;
uint16_t gate_answer;
}

asm(R"(
    .text
    .globl call_resident
call_resident:
    pushal
    pushw %es
    movb resident_function, %ah
    xorb %al, %al
    movw $module_block, %bx
    movw %bx, %si
    movw %bx, %di
    lcallw *resident_far
    setc %cs:resident_carry
    popw %es
    popal
    retl

    .globl levels_call
levels_call:
    pushal
    movw 36(%esp), %cx
    movw $levels_request, %bx
    lcallw *levels_far
    movw %ax, %cs:gate_answer
    popal
    movzwl %cs:gate_answer, %eax
    retl

    .globl module_free
module_free:
    pushw %es
    movw 6(%esp), %ax
    movw %ax, %es
    movb $0x49, %ah
    int $0x21
    popw %es
    retl
)");
