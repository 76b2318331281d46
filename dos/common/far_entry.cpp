// The far entry of a real-mode component (see far_entry.h): the caller's
// registers kept through CS, the component's own stack for its work, and
// back with the caller's registers but AX and the carry flag.
#include "common/far_entry.h"

extern "C" {
uint16_t far_entry_ax, far_entry_bx, far_entry_cx, far_entry_dx, far_entry_si, far_entry_di, far_entry_ds,
    far_entry_es;
uint16_t far_entry_answer_ax;
uint8_t far_entry_answer_carry;
// the caller's stack
uint16_t far_entry_caller_ss;
uint32_t far_entry_caller_esp;
extern char far_entry_stack_top[];
}

asm(R"(
    .section .far_entry, "ax"
    .globl far_entry
far_entry:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %ax, %cs:far_entry_ax
    movw %bx, %cs:far_entry_bx
    movw %cx, %cs:far_entry_cx
    movw %dx, %cs:far_entry_dx
    movw %si, %cs:far_entry_si
    movw %di, %cs:far_entry_di
    movw %ds, %cs:far_entry_ds
    movw %es, %cs:far_entry_es
    movw %ax, %cs:far_entry_answer_ax
    movb $0, %cs:far_entry_answer_carry
    movw %ss, %cs:far_entry_caller_ss
    movl %esp, %cs:far_entry_caller_esp
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl $far_entry_stack_top, %esp
    cld
    calll far_entry_serve
    movw %cs:far_entry_caller_ss, %ss
    movl %cs:far_entry_caller_esp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movw %cs:far_entry_answer_ax, %ax
    cmpb $0, %cs:far_entry_answer_carry
    je 1f
    stc
    lretw
1:  clc
    lretw
)");
