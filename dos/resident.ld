/* Link map of the resident dictionary: a .COM program that keeps its
   code, data, .bss and its own stack resident, up to resident_end. The
   code and constants that only the start needs (the command line, the
   loaded copy, the language of the patterns named with the pattern
   engine's checksum and its run through tables, the reads into another
   segment, the patterns check and its overlay load) lie after
   resident_end and are not kept. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* the stack the far entry serves a call on, kept resident (the deepest
   use, by -fstack-usage, is under 100 bytes; the rest is room for the
   interrupts that come while it serves) */
RESIDENT_STACK = 512;
/* the start's stack, past the image and not kept: the check of the
   patterns named takes about 1 KiB of it */
START_STACK = 2048;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        KEEP(*(.far_entry))
        *(EXCLUDE_FILE(*command_line_cpp.o *installed_cpp.o *pattern_check_cpp.o *language_record_cpp.o *liang_cpp.o *overlay_load_cpp.o *crc_run_cpp.o *dos_read_cpp.o) .text EXCLUDE_FILE(*command_line_cpp.o *installed_cpp.o *pattern_check_cpp.o *language_record_cpp.o *liang_cpp.o *overlay_load_cpp.o *crc_run_cpp.o *dos_read_cpp.o) .text.*)
    }
    .rodata : {
        *(EXCLUDE_FILE(*command_line_cpp.o *installed_cpp.o *pattern_check_cpp.o *language_record_cpp.o *liang_cpp.o *overlay_load_cpp.o *crc_run_cpp.o *dos_read_cpp.o) .rodata EXCLUDE_FILE(*command_line_cpp.o *installed_cpp.o *pattern_check_cpp.o *language_record_cpp.o *liang_cpp.o *overlay_load_cpp.o *crc_run_cpp.o *dos_read_cpp.o) .rodata.*)
    }
    .data : {
        . = ALIGN(16);
        KEEP(*(.data.marker))
        *(.data .data.*)
    }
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
    .transient : {
        *command_line_cpp.o(.text .text.* .rodata .rodata.*)
        *installed_cpp.o(.text .text.* .rodata .rodata.*)
        *pattern_check_cpp.o(.text .text.* .rodata .rodata.*)
        *language_record_cpp.o(.text .text.* .rodata .rodata.*)
        *liang_cpp.o(.text .text.* .rodata .rodata.*)
        *overlay_load_cpp.o(.text .text.* .rodata .rodata.*)
        *crc_run_cpp.o(.text .text.* .rodata .rodata.*)
        *dos_read_cpp.o(.text .text.* .rodata .rodata.*)
    }
    __image_end = .;
    . = ALIGN(16) + START_STACK;
    start_stack_top = . - 4;
    /* what the start uses of its block; the memory past it is free for
       the check's reads */
    transient_end = .;
    transient_paragraphs = transient_end / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) }
}

ASSERT(transient_end <= 0xFFF0, "the resident and its start's stack do not fit its segment")
