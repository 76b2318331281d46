// INT 21h 3Fh into another segment (see dos_read.h): DS is switched to the
// target segment only around the call, DX = 0, and the carry turned into
// a count of 0.
#include "common/dos_read.h"

asm(R"(
    .text
    .globl dos_read_far
dos_read_far:
    pushl %ebx
    pushw %ds
    movw 10(%esp), %bx
    movw 14(%esp), %ax
    movw 18(%esp), %cx
    movw %ax, %ds
    xorw %dx, %dx
    movb $0x3F, %ah
    int $0x21
    popw %ds
    popl %ebx
    jnc 1f
    xorw %ax, %ax
1:  movzwl %ax, %eax
    retl
)");
