// INT 21h 4B03h (see overlay_load.h). DOS may leave any register changed,
// SS:SP among them on some versions: the caller's stack is put back from
// words beside the code (CS addresses them in every program that links
// this: CS = DS in each) before anything is popped.
#include "common/overlay_load.h"

asm(R"(
    .text
    .globl overlay_load
overlay_load:
    pushal
    pushw %ds
    pushw %es
    movw 40(%esp), %dx
    movw 44(%esp), %bx
    pushw %ds
    popw %es
    movw %ss, %cs:overlay_caller_ss
    movl %esp, %cs:overlay_caller_esp
    movw $0x4B03, %ax
    int $0x21
    cli
    movw %cs:overlay_caller_ss, %ss
    movl %cs:overlay_caller_esp, %esp
    sti
    sbbw %ax, %ax
    movw %ax, %cs:overlay_answer
    popw %es
    popw %ds
    popal
    movzwl %cs:overlay_answer, %eax
    retl
overlay_caller_ss:
    .word 0
overlay_caller_esp:
    .long 0
overlay_answer:
    .word 0
)");
