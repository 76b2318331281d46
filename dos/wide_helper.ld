/* Link map of the hyphenation module's helper for wide patterns
   (USDICT.DH2): a flat image loaded at offset 0 of its own segment
   (CS = DS = SS inside it), its stack at the end, all within the
   12,288-byte block that the hyphenation module gives it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(far_entry)

MODULE_BLOCK = 12288;
/* by -fstack-usage: the far entry and find_points about 400 bytes, then
   240 bytes for each split of a compound, at most 8 deep */
MODULE_STACK = 2560;

SECTIONS
{
    . = 0;
    .text : {
        KEEP(*(.far_entry))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    . = __bss_end + MODULE_STACK;
    module_stack_top = . - 4;
    far_entry_stack_top = module_stack_top;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) }
}

ASSERT(module_stack_top + 4 <= MODULE_BLOCK, "the module, its data and its stack do not fit 12,288 bytes")
