// HOSTILE.DH1, for the DOSBox tests only: a hyphenation module that obeys
// the entry convention and nothing else. Every call comes back with every
// register but AX changed (the segment registers, BP, the high halves, the
// direction flag set) and on a stack of its own; function 0 writes the
// marked word "ab", 22, "cd" and returns 1, every other function returns 0.
asm(R"(
    .section .far_entry, "ax"
    .globl far_entry
far_entry:
    cmpw $0, %cx
    jne 1f
    movw %es:6(%bx), %di
    movw %es:8(%bx), %ax
    movw %ax, %es
    cld
    movb $'a', %al
    stosb
    movb $'b', %al
    stosb
    movb $22, %al
    stosb
    movb $'c', %al
    stosb
    movb $'d', %al
    stosb
    xorb %al, %al
    stosb
    movw $1, %ax
    jmp 2f
1:  xorw %ax, %ax
2:  popw %si
    popw %di
    movw %cs, %bx
    movw %bx, %ss
    movl $0x5A5A1FF0, %esp
    pushw %di
    pushw %si
    movl $0xDEAD0000, %ebx
    movl $0xBEEF1111, %ecx
    movl $0xCAFE2222, %edx
    movl $0xF00D3333, %esi
    movl $0xABCD4444, %edi
    movl $0x12345555, %ebp
    movw $0xB800, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    std
    lretw
)");
