/* Link map of a tiny-model .COM program: one 64 KiB segment holding the
   PSP (0000h-00FFh), code and constants from 0100h, data, .bss, then the
   run-time's arena and the stack at the top. The output is an ELF image
   that objcopy turns into the flat .COM file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x2000;
MIN_ARENA = DEFINED(MIN_ARENA) ? MIN_ARENA : 0x4000;
stack_top = 0xFFFC;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __arena_end = stack_top + 4 - STACK_SIZE;
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*)
    }
}

ASSERT(__bss_end + MIN_ARENA <= __arena_end,
       "code, data, .bss, the arena and the stack do not fit one 64 KiB segment")
