/* Link map of the resident dictionary: a .COM program that keeps its
   code, data, .bss and its own stack resident, up to resident_end. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

RESIDENT_STACK = 1536;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        KEEP(*(.far_entry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        . = ALIGN(16);
        KEEP(*(.data.marker))
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    . = __bss_end + RESIDENT_STACK;
    resident_stack_top = . - 4;
    far_entry_stack_top = resident_stack_top;
    resident_end = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) }
}

ASSERT(resident_end <= 0xFFF0, "the resident does not fit its segment")
