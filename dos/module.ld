/* Link map of the hyphenation module: a flat image loaded at offset 0 of
   its own segment (CS = DS = SS inside the module), its stack at the end,
   all within the 8,192-byte block that the program gives it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(far_entry)

MODULE_BLOCK = 8192;
/* the deepest use, by -fstack-usage: about 400 bytes (the far entry, a
   word's look-up through find_points and the pattern fetch); the helper
   for wide patterns runs on a stack of its own; the rest is margin) */
MODULE_STACK = 736;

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

ASSERT(module_stack_top + 4 <= MODULE_BLOCK, "the module, its data and its stack do not fit 8,192 bytes")
