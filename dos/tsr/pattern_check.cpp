// RESIDENT /T: why every word might get no result. Runs the hyphenation
// module as the program does and in the memory it will have: this
// program's block cut to SILBORA's 64 KiB, the module's 8 KiB from DOS
// beside it (INT 21h 4B03h), its functions 1 and 3 called with a request
// of its own; says how its patterns stand from function 3's answer (naming
// a missing XMS driver when wide patterns found no memory), calls function
// 4 and gives the memory back. And the warning at install when the memory
// left would not hold SILBORA with the module's patterns.
//
// INT 21h: 4Ah shrink this program's block, 48h/49h memory, 4B03h load an
// overlay (through a gate that keeps the registers and the stack), 3Dh/3Eh
// open and close, 3Fh read, 42h seek. INT 2Fh 4300h: is an XMS driver there.
#include "common/crc_run.h"
#include "common/overlay_load.h"
#include "common/real_mode.h"
#include "contracts/module.h"
#include "engine/liang.h"
#include "tsr/resident.h"
#include "wide_helper/wide_helper.h"

extern "C" {
// the far call into the module at segment:0000 with CX = function, ES:BX =
// request; every register but AX kept, the stack too
uint16_t module_call(uint16_t segment, uint16_t function, const void* request);
}

asm(R"(
    .text
    .globl module_call
module_call:
    pushal
    pushw %ds
    pushw %es
    movl %esp, %ebp
    movw 40(%ebp), %ax
    movw %ax, %cs:module_target+2
    movw 44(%ebp), %cx
    movw 48(%ebp), %bx
    movw %ds, %ax
    movw %ax, %es
    movw %ss, %cs:module_caller_ss
    movl %esp, %cs:module_caller_esp
    lcallw *%cs:module_target
    cli
    movw %cs:module_caller_ss, %ss
    movl %cs:module_caller_esp, %esp
    sti
    movw %ax, %cs:module_answer
    popw %es
    popw %ds
    popal
    movzwl %cs:module_answer, %eax
    retl
module_target:
    .word 0, 0
module_caller_ss:
    .word 0
module_caller_esp:
    .long 0
module_answer:
    .word 0
)");

namespace resident_program {

namespace {

namespace exchange = contracts::module;

using real_mode::dos_allocate;
using real_mode::dos_close;
using real_mode::dos_free;
using real_mode::dos_open_read;
using real_mode::dos_read;
using real_mode::dos_shrink;
constexpr uint16_t patterns_word_length = 0;
constexpr uint16_t xms_installed_query = 0x4300;  // INT 2Fh: AL = 80h when a driver is there
constexpr uint16_t xms_installed = 0x80;
constexpr uint16_t low_byte = 0xFF;
constexpr uint16_t psp_block_end = 2;
constexpr uint16_t psp_environment = 0x2C;
constexpr uint16_t arena_size = 3;
constexpr uint16_t arena_headers = 4;  // one before each block below
constexpr uint16_t arena_header = 1;
constexpr uint16_t program_paragraphs = 0x1000;  // SILBORA's 64 KiB
constexpr const char patterns_path[] = "\\QUILMAR\\USDICT.PAT";

struct Overlay {
    uint16_t load_segment;
    uint16_t relocation;
};

struct Check {
    Overlay overlay;
    exchange::Request request;
    char word[exchange::buffer_size];
    char result[exchange::buffer_size];
};

constexpr const char xms_missing[] = "these patterns need extended memory (XMS), and there is none:";
constexpr const char every_word_gets[] = "every word gets \"No hyphenation found.\"";
constexpr const char every_word_would_get[] = "every word would get \"No hyphenation found.\"";

// INT 21h with ES = segment, AX and BX; carry into failed.
uint16_t dos_es(uint16_t ax, uint16_t bx, uint16_t segment, bool& failed) {
    uint8_t carry = 0;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tsetc %1\n\tpopw %%es"
                 : "+a"(ax), "=qm"(carry), "+b"(bx)
                 : "r"(segment)
                 : "cc", "memory");
    failed = carry != 0;
    return ax;
}

void say(const char* text) {
    real_mode::write_out("RESIDENT: ");
    real_mode::write_out(text);
    real_mode::write_out("\r\n");
}

// Whether an extended memory (XMS) driver is there (INT 2Fh 4300h).
bool xms_present() {
    uint16_t ax = xms_installed_query;
    asm volatile("int $0x2F" : "+a"(ax) : : "cc", "memory");
    return (ax & low_byte) == xms_installed;
}

// What the prepared file at path is: there or not, in the wide layout or
// not (its magic), and its size.
struct PatternFile {
    bool found;
    bool wide;
    uint32_t size;
};

PatternFile look_at(const char* path) {
    bool failed = false;
    const uint16_t handle = real_mode::dos(dos_open_read, 0, 0, real_mode::near_offset(path), failed);
    if (failed) {
        return PatternFile{false, false, 0};
    }
    uint8_t magic[sizeof liang::wide_magic] = {};
    const uint16_t got =
        real_mode::dos(dos_read, handle, sizeof magic, real_mode::near_offset(magic), failed);
    bool wide = !failed && got == sizeof magic;
    for (std::size_t i = 0; wide && i < sizeof magic; ++i) {
        wide = magic[i] == liang::wide_magic[i];
    }
    const uint32_t size = real_mode::file_size(handle);
    real_mode::dos(dos_close, handle, 0, 0);
    return PatternFile{true, wide, size};
}

}  // namespace

uint8_t check_patterns(const char* named) {
    bool failed = false;
    const uint16_t cs = real_mode::code_segment();
    // the memory SILBORA will have: a block of its own 64 KiB where this
    // program's block starts, then the module's 8 KiB beside it
    const uint16_t block = real_mode::peek16(cs, psp_block_end) - cs;
    if (block < program_paragraphs) {
        say("too little memory is free for SILBORA itself (64 KB).");
        return exit_failure;
    }
    dos_es(dos_shrink, program_paragraphs, cs, failed);
    const uint16_t segment = real_mode::dos(dos_allocate, exchange::module_paragraphs, 0, 0, failed);
    if (failed) {
        say("no memory for the hyphenation module (8 KB) beside SILBORA:");
        say("SILBORA would show \"**ERROR 8 LOADING HYPHENATION MODULE\".");
        return exit_failure;
    }
    Check check{};
    check.overlay = Overlay{segment, segment};
    if (overlay_load(exchange::module_path, &check.overlay) != 0) {
        dos_es(dos_free, 0, segment, failed);
        say("the hyphenation module \\QUILMAR\\USDICT.DH1 cannot be loaded");
        return exit_failure;
    }
    check.request = exchange::Request{patterns_word_length, real_mode::near_offset(check.word), cs,
                                      real_mode::near_offset(check.result), cs};
    module_call(segment, exchange::function_start, &check.request);
    const uint16_t state = module_call(segment, exchange::function_restart, &check.request);
    module_call(segment, exchange::function_finish, &check.request);
    dos_es(dos_free, 0, segment, failed);
    switch (state) {
    case exchange::patterns_loaded: say("the module's patterns load."); return exit_success;
    case exchange::patterns_missing: say("the module's patterns are missing (\\QUILMAR\\USDICT.PAT)."); break;
    case exchange::patterns_unreadable: say("the module's patterns cannot be read whole."); break;
    case exchange::patterns_damaged: say("the module's patterns are damaged: get a good USDICT.PAT."); break;
    case exchange::patterns_no_memory:
        if (look_at(named[0] != '\0' ? named : patterns_path).wide && !xms_present()) {
            say(xms_missing);
        } else {
            say("there is not enough memory for the module's patterns.");
        }
        break;
    default: say("the module does not say how its patterns stand."); break;
    }
    say(every_word_gets);
    return exit_failure;
}

bool warn_if_memory_short(uint16_t kept, const char* named) {
    const PatternFile file = look_at(named[0] != '\0' ? named : patterns_path);
    if (!file.found) {
        return false;  // RESIDENT /T tells about missing patterns
    }
    if (file.wide && !xms_present()) {
        say(xms_missing);
        say(every_word_would_get);
        return true;
    }
    // patterns in the wide layout stay in extended memory: SILBORA's
    // conventional memory holds only the helper that serves them and, while
    // they load, its checksum's tables and its transfer buffer (a block
    // of its own)
    const uint32_t patterns = file.wide
                                  ? uint32_t{wide_helper::image_paragraphs} + crc_run::crc_tables_paragraphs +
                                        real_mode::chunk_paragraphs + arena_header
                                  : file.size / real_mode::paragraph_size + 1;
    const uint16_t cs = real_mode::code_segment();
    const uint16_t block = real_mode::peek16(cs, psp_block_end) - cs;
    const uint32_t free_after = block > kept + arena_headers ? block - kept - arena_headers : 0;
    const uint32_t environment =
        real_mode::peek16(static_cast<uint16_t>(real_mode::peek16(cs, psp_environment) - 1), arena_size);
    const uint32_t needed =
        program_paragraphs + exchange::module_paragraphs + patterns + environment + arena_headers;
    if (free_after < needed) {
        say("too little memory is left for SILBORA with the module's patterns:");
        say(every_word_would_get);
        say("/T tells when there is enough.");
        return true;
    }
    return false;
}

}  // namespace resident_program
