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

RESIDENT_STACK = 1536;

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
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) }
}

ASSERT(__image_end <= 0xFFF0, "the resident does not fit its segment")
