// Start of SILBORA.COM: the memory block checked (the PSP's word at 2 is
// the paragraph after it), then the stack at the top of the program's
// 64 KiB segment, .bss zeroed, the memory block shrunk to that segment so
// that DOS can give out the rest (INT 21h 4Ah), constructors run, the
// run-time started, then the program; its result is the exit code
// (INT 21h 4Ch). Less than 64 KiB free: a line through INT 21h 09h, on the
// stack DOS gave (inside the block), and exit code 1.
#include "platform/core.h"

namespace silbora {
int program_main();
}

extern "C" {
using Constructor = void (*)();
// the link map's symbols
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
[[noreturn]] void dos_start();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movw %cs, %ax
    movw 2, %bx
    subw %ax, %bx
    cmpw $0x1000, %bx
    jb 1f
    movl $stack_top, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movb $0x4A, %ah
    movw $0x1000, %bx
    int $0x21
    calll dos_start
1:  movw $no_memory_text, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
no_memory_text:
    .ascii "Not enough memory: 64 KiB are needed.\r\n$"
    .text
)");

void dos_start() {
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) {
        (*c)();
    }
    platform::runtime_start();
    platform::exit_program(static_cast<int16_t>(silbora::program_main()));
}
