// RESIDENT.COM: the resident dictionary as a DOS resident program. It lays
// its 32-byte marker at offset 0 of one of its paragraphs (the signature
// at bytes 3 to 26, the far entry at 28 and 30), takes its settings from
// the command line (command_line.cpp), and stays resident through
// INT 21h 31h.
//
// The far entry (common/far_entry) serves the function code in AH with the
// caller's block at DS:BX and buffer at DS:SI, on a stack of its own:
//   0  fills the block's parameters, status, switches and description
//   1  takes min_word_length, min_before_hyphen and min_after_hyphen
//   2  fills the 256-byte character table (0xFF: not a word character)
//   3  answers its version in AX
//   4  copies the DOS path of the prepared patterns it names to DS:SI
//      (carry set when it names none)
// and returns with the carry flag set for any other code. It touches the
// caller's memory only inside the 512-byte block, the 256-byte table and
// the 65-byte path.
//
// INT 21h: 40h output, 31h stay resident, 4Ch exit.
#include "tsr/resident.h"

#include <cstddef>
#include <cstdint>

#include "common/far_entry.h"
#include "common/real_mode.h"

namespace {

using real_mode::peek16;
using real_mode::poke;
using real_mode::poke16;
using resident_program::Resident;

namespace layout = contracts::resident;
namespace grammar = contracts::settings;

constexpr unsigned function_shift = layout::function_shift;
constexpr uint8_t jump_short = 0xEB;

constexpr layout::Marker make_marker() {
    layout::Marker m{{jump_short, 0x00, 0x00}, {}, 0, 0, 0};
    const layout::Signature signature = layout::joined_signature();
    for (std::size_t i = 0; i < layout::signature_length; ++i) {
        m.signature[i] = signature.bytes[i];
    }
    return m;
}

}  // namespace

extern "C" {
// The marker: the one copy of the signature in this program, at offset 0
// of a paragraph of its own.
[[gnu::section(".data.marker")]] alignas(real_mode::paragraph_size) constinit layout::Marker resident_marker =
    make_marker();
Resident resident;
uint8_t resident_exit_code;  // the exit code, whether resident_main keeps this copy or not
uint16_t resident_main();
extern char start_stack_top[];
extern char resident_end[];
}

// Start: the block checked to hold the image and the start's stack past
// it (the PSP's word at 2 is the paragraph after the block), settings from
// the command line, the marker's entry, then stay resident with
// everything up to the end of the far entry's stack. Too small a block: a
// line through INT 21h 09h, on the stack DOS gave, and exit code 1.
asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movw %cs, %ax
    movw 2, %bx
    subw %ax, %bx
    cmpw $transient_paragraphs, %bx
    jae 2f
    movw $too_little_memory, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
too_little_memory:
    .ascii "RESIDENT: too little memory to start\r\n$"
2:  movl $start_stack_top, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll resident_main
    testw %ax, %ax
    jz 1f
    movw %ax, %dx
    movb resident_exit_code, %al
    movb $0x31, %ah
    int $0x21
1:  movb resident_exit_code, %al
    movb $0x4C, %ah
    int $0x21
)");

namespace {

bool is_word_character(uint8_t c) { return c != 0 && grammar::contains(resident.characters, c); }

uint16_t at(uint16_t base, uint16_t offset) { return static_cast<uint16_t>(base + offset); }

void fill_parameters(uint16_t ds, uint16_t bx) {
    poke16(ds, at(bx, layout::block_min_word_length), static_cast<uint16_t>(resident.min_word_length));
    poke16(ds, at(bx, layout::block_min_before_hyphen), static_cast<uint16_t>(resident.min_before_hyphen));
    poke16(ds, at(bx, layout::block_min_after_hyphen), static_cast<uint16_t>(resident.min_after_hyphen));
    poke16(ds, at(bx, layout::block_status), static_cast<uint16_t>(resident.status));
    poke16(ds, at(bx, layout::block_option_1), static_cast<uint16_t>(resident.option_1));
    poke16(ds, at(bx, layout::block_option_2), static_cast<uint16_t>(resident.option_2));
    uint16_t i = 0;
    for (; i < layout::description_limit && resident.description[i] != '\0'; ++i) {
        poke(ds, at(bx, static_cast<uint16_t>(layout::block_description + i)),
             static_cast<uint8_t>(resident.description[i]));
    }
    poke(ds, at(bx, static_cast<uint16_t>(layout::block_description + i)), 0);
}

void take_parameters(uint16_t ds, uint16_t bx) {
    resident.min_word_length = static_cast<int16_t>(peek16(ds, at(bx, layout::block_min_word_length)));
    resident.min_before_hyphen = static_cast<int16_t>(peek16(ds, at(bx, layout::block_min_before_hyphen)));
    resident.min_after_hyphen = static_cast<int16_t>(peek16(ds, at(bx, layout::block_min_after_hyphen)));
}

void fill_table(uint16_t ds, uint16_t si) {
    for (uint16_t code = 0; code < layout::table_size; ++code) {
        poke(ds, at(si, code),
             is_word_character(static_cast<uint8_t>(code)) ? layout::word_character
                                                           : layout::not_a_word_character);
    }
}

}  // namespace

namespace resident_program {

void fail(const char* text) {
    real_mode::write_out("RESIDENT: ");
    real_mode::write_out(text);
    real_mode::write_out("\r\n");
}

}  // namespace resident_program

// The far entry's work: the code in AH, the block at DS:BX, the buffer at
// DS:SI; for our own codes the settings record at DS:SI, its size in CX.
void far_entry_serve() {
#ifndef RESIDENT_OF_ANOTHER_KIND
    const auto record = reinterpret_cast<uint8_t*>(&resident);
    const bool whole_record = far_entry_cx == sizeof resident;
#endif
    switch (static_cast<uint8_t>(far_entry_ax >> function_shift)) {
    case layout::function_read_parameters: fill_parameters(far_entry_ds, far_entry_bx); break;
    case layout::function_write_parameters: take_parameters(far_entry_ds, far_entry_bx); break;
    case layout::function_read_table: fill_table(far_entry_ds, far_entry_si); break;
    case layout::function_code_3: far_entry_answer_ax = layout::version; break;
#ifndef RESIDENT_OF_ANOTHER_KIND
    case layout::function_name_patterns:
        for (uint16_t i = 0; i < layout::patterns_path_size; ++i) {
            poke(far_entry_ds, at(far_entry_si, i), static_cast<uint8_t>(resident.patterns[i]));
            if (resident.patterns[i] == '\0') {
                break;
            }
        }
        far_entry_answer_carry = resident.patterns[0] == '\0' ? 1 : 0;
        break;
    case layout::function_give_settings:
        for (uint16_t i = 0; whole_record && i < sizeof resident; ++i) {
            poke(far_entry_ds, at(far_entry_si, i), record[i]);
        }
        far_entry_answer_carry = whole_record ? 0 : 1;
        far_entry_answer_ax = layout::own_answer;
        break;
    case layout::function_take_settings:
        for (uint16_t i = 0; whole_record && i < sizeof resident; ++i) {
            record[i] = real_mode::peek(far_entry_ds, at(far_entry_si, i));
        }
        far_entry_answer_carry = whole_record ? 0 : 1;
        far_entry_answer_ax = layout::own_answer;
        break;
    default: far_entry_answer_carry = 1; break;
#else
    // built for the tests as a resident of another kind: codes 0 to 3
    // served, the carry flag cleared for every other code, nothing done
    default: far_entry_answer_carry = 0; break;
#endif
    }
}

namespace {

using resident_program::exit_failure;
using resident_program::exit_success;
using resident_program::exit_warned;

// Loads this copy, or changes the settings of the one loaded before it;
// the paragraphs to keep resident, or 0 with resident_exit_code set.
uint16_t install() {
    resident.min_word_length = grammar::default_min_word_length;
    resident.min_before_hyphen = grammar::default_min_before_hyphen;
    resident.min_after_hyphen = grammar::default_min_after_hyphen;
    for (std::size_t i = 0; i < sizeof grammar::default_description; ++i) {
        resident.description[i] = grammar::default_description[i];
    }
    grammar::parse_characters(grammar::text_of(grammar::default_characters), resident.characters);
    resident.patterns[0] = '\0';
    resident_exit_code = exit_failure;
    resident_program::Installed installed{};
    const bool loaded = resident_program::find_installed(installed);
    if (loaded && !resident_program::give_settings(installed, resident)) {
        resident_program::fail("another kind of resident dictionary is loaded; RESIDENT /U removes it");
        return 0;
    }
    uint16_t given = 0;
    if (!resident_program::read_settings(resident, given)) {
        return 0;
    }
    const bool language =
        (given & resident_program::field_bit(grammar::Field::patterns)) != 0 && resident.patterns[0] != '\0';
    if (language && !resident_program::take_language(resident, given)) {
        return 0;
    }
    if (loaded) {
        resident_program::take_settings(installed, resident);
        real_mode::write_out("Resident dictionary already loaded: its settings changed.\r\n");
        resident_exit_code =
            language && resident_program::say_language(resident) ? exit_warned : exit_success;
        return 0;
    }
    const uint32_t end = reinterpret_cast<uintptr_t>(resident_end);
    const auto kept =
        static_cast<uint16_t>((end + real_mode::paragraph_size - 1) / real_mode::paragraph_size);
    bool warned = resident_program::warn_if_memory_short(kept, resident.patterns);
    resident_program::release_environment();
    constexpr char signature_start = layout::signature_at(0);
    resident_marker.signature[0] = signature_start;
    resident_marker.entry_offset = real_mode::near_offset(reinterpret_cast<const void*>(&far_entry));
    resident_marker.entry_segment = real_mode::code_segment();
    real_mode::write_out("Resident dictionary installed.\r\n");
    if (language) {
        warned = resident_program::say_language(resident) || warned;
    }
    resident_exit_code = warned ? exit_warned : exit_success;
    return kept;
}

}  // namespace

// Returns the paragraphs to keep resident, or 0 to exit; either way with
// resident_exit_code.
uint16_t resident_main() {
    // not a marker until this copy stays resident: no scan, ours or the
    // module's, may take it for one before
    resident_marker.signature[0] = 0;
    resident_program::Installed installed{};
    switch (resident_program::read_switch()) {
    case resident_program::Switch::usage:
        resident_program::write_usage();
        resident_exit_code = exit_success;
        return 0;
    case resident_program::Switch::unload:
        if (!resident_program::find_installed(installed)) {
            resident_program::fail("no resident dictionary is loaded");
            resident_exit_code = exit_failure;
            return 0;
        }
        resident_exit_code = resident_program::unload(installed);
        return 0;
    case resident_program::Switch::test:
        // the loaded copy's settings, for the patterns it names
        if (!resident_program::find_installed(installed) ||
            !resident_program::give_settings(installed, resident)) {
            resident.patterns[0] = '\0';
        }
        resident_exit_code = resident_program::check_patterns(resident.patterns);
        return 0;
    case resident_program::Switch::bad: resident_exit_code = exit_failure; return 0;
    case resident_program::Switch::none: break;
    }
    return install();
}
