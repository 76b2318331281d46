// RESIDENT.COM: the resident dictionary as a DOS resident program. It lays
// its 32-byte marker at offset 0 of one of its paragraphs (the signature
// at bytes 3 to 26, the far entry at 28 and 30), takes its settings from
// the command line, and stays resident through INT 21h 31h.
//
// The far entry serves the function code in AH with the caller's block at
// DS:BX and buffer at DS:SI, on a stack of its own:
//   0  fills the block's parameters, status, switches and description
//   1  takes min_word_length, min_before_hyphen and min_after_hyphen
//   2  fills the 256-byte character table (0xFF: not a word character)
//   3  answers its version in AX
// and returns with the carry flag set for any other code. It touches the
// caller's memory only inside the 512-byte block and the 256-byte table.
//
// Command line: FIELD=VALUE settings separated by blanks. Numbers
// (min_word_length, min_before_hyphen, min_after_hyphen, status,
// option_1, option_2) are decimal or 0x hexadecimal, with a sign;
// characters=SET gives the word characters as characters and ranges
// (A-Z), with \xHH, \\ and \- escapes; description= takes the rest of the
// line but for its trailing blanks. Anything else is refused with exit
// code 1.
//
// INT 21h: 09h/40h output, 31h stay resident, 4Ch exit.
#include "contracts/resident.h"

#include <cstddef>
#include <cstdint>

#include "common/real_mode.h"

namespace {

using real_mode::peek;
using real_mode::peek16;
using real_mode::poke;
using real_mode::poke16;

namespace layout = contracts::resident;

constexpr uint16_t description_limit = layout::description_limit;

constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t dos_stay_resident = 0x3100;
constexpr uint16_t dos_exit_failure = 0x4C01;

constexpr const char default_description[] = "US English hyphenation dictionary (USDICT)";
constexpr const char default_characters[] = "A-Za-z\\x80-\\x9A\\xA0-\\xA5";

using Marker = layout::Marker;

struct Resident {
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
    int16_t status;
    int16_t option_1;
    int16_t option_2;
    char description[description_limit + 1];
    uint8_t characters[32];  // bit set: a word character
};

constexpr Marker make_marker() {
    Marker m{{0xEB, 0x00, 0x00}, {}, 0, 0, 0};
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
[[gnu::section(".data.marker")]] alignas(real_mode::paragraph_size) constinit Marker resident_marker =
    make_marker();
Resident resident;
// the caller's registers, as the entry found them
uint16_t request_ax, request_bx, request_si, request_ds;
uint16_t resident_ax;  // what code 3 answers
uint16_t caller_ss;
uint32_t caller_esp;
uint16_t serve_result;
void resident_entry();
uint16_t resident_serve();
uint16_t resident_main();
extern char resident_stack_top[];
extern char resident_end[];
}

// Start: settings from the command line, the marker's entry, then stay
// resident with everything up to the end of the stack.
asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movl $resident_stack_top, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll resident_main
    testw %ax, %ax
    jz 1f
    movw %ax, %dx
    movw $0x3100, %ax
    int $0x21
1:  movw $0x4C01, %ax
    int $0x21

    .text
    .globl resident_entry
resident_entry:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %ax, %cs:request_ax
    movw %bx, %cs:request_bx
    movw %si, %cs:request_si
    movw %ds, %cs:request_ds
    movw %ss, %cs:caller_ss
    movl %esp, %cs:caller_esp
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl $resident_stack_top, %esp
    cld
    calll resident_serve
    movw %ax, serve_result
    movw %cs:caller_ss, %ss
    movl %cs:caller_esp, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    cmpb $3, %cs:request_ax+1
    jne 2f
    movw %cs:resident_ax, %ax
2:  cmpw $0, %cs:serve_result
    je 3f
    stc
    lretw
3:  clc
    lretw
)");

namespace {

void set_character(uint8_t c) {
    resident.characters[c >> 3] = static_cast<uint8_t>(resident.characters[c >> 3] | (1u << (c & 7)));
}

bool is_word_character(uint8_t c) { return c != 0 && (resident.characters[c >> 3] & (1u << (c & 7))) != 0; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One character of a set, escapes read; false on a bad escape.
bool next_character(const char* text, uint16_t length, uint16_t& at, uint8_t& c) {
    if (text[at] != '\\') {
        c = static_cast<uint8_t>(text[at++]);
        return true;
    }
    if (at + 1 < length && (text[at + 1] == '\\' || text[at + 1] == '-')) {
        c = static_cast<uint8_t>(text[at + 1]);
        at = static_cast<uint16_t>(at + 2);
        return true;
    }
    if (at + 3 < length && text[at + 1] == 'x' && hex_digit(text[at + 2]) >= 0 &&
        hex_digit(text[at + 3]) >= 0) {
        c = static_cast<uint8_t>(hex_digit(text[at + 2]) * 16 + hex_digit(text[at + 3]));
        at = static_cast<uint16_t>(at + 4);
        return true;
    }
    return false;
}

bool parse_characters(const char* text, uint16_t length) {
    for (uint8_t& b : resident.characters) {
        b = 0;
    }
    uint16_t at = 0;
    while (at < length) {
        uint8_t first = 0;
        if (!next_character(text, length, at, first)) {
            return false;
        }
        uint8_t last = first;
        if (at + 1 < length && text[at] == '-') {
            ++at;
            if (!next_character(text, length, at, last) || last < first) {
                return false;
            }
        }
        if (first == 0) {
            return false;
        }
        for (uint16_t c = first; c <= last; ++c) {
            set_character(static_cast<uint8_t>(c));
        }
    }
    return true;
}

bool parse_number(const char* text, uint16_t length, int16_t& value) {
    uint16_t at = 0;
    bool negative = false;
    if (at < length && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    uint16_t base = 10;
    if (length - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at = static_cast<uint16_t>(at + 2);
    }
    if (at == length) {
        return false;
    }
    int32_t magnitude = 0;
    for (; at < length; ++at) {
        const int d = hex_digit(text[at]);
        if (d < 0 || d >= static_cast<int>(base)) {
            return false;
        }
        magnitude = magnitude * base + d;
        if (magnitude > 0xFFFF) {
            return false;
        }
    }
    const int32_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value < -32768) {
        return false;
    }
    value = static_cast<int16_t>(static_cast<uint16_t>(signed_value));
    return true;
}

bool same(const char* a, uint16_t length, const char* name) {
    uint16_t i = 0;
    for (; i < length && name[i] != '\0'; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != name[i]) {
            return false;
        }
    }
    return i == length && name[i] == '\0';
}

void fail(const char* text) {
    real_mode::write_out("RESIDENT: ");
    real_mode::write_out(text);
    real_mode::write_out("\r\n");
}

// Reads the command tail into the settings; false (with a message) when a
// setting is not understood.
bool read_settings() {
    const uint16_t ds = real_mode::code_segment();
    uint16_t length = peek(ds, psp_tail_length);
    if (length > 126) {
        length = 126;
    }
    static char tail[128];
    for (uint16_t i = 0; i < length; ++i) {
        tail[i] = static_cast<char>(peek(ds, static_cast<uint16_t>(psp_tail + i)));
    }
    tail[length] = '\0';
    uint16_t at = 0;
    while (at < length) {
        while (at < length && (tail[at] == ' ' || tail[at] == '\t')) {
            ++at;
        }
        if (at >= length || tail[at] == '\r') {
            break;
        }
        const uint16_t field = at;
        while (at < length && tail[at] != '=' && tail[at] != ' ' && tail[at] != '\r') {
            ++at;
        }
        if (at >= length || tail[at] != '=') {
            fail("a setting is FIELD=VALUE");
            return false;
        }
        const uint16_t field_length = static_cast<uint16_t>(at - field);
        const uint16_t value = ++at;
        if (same(tail + field, field_length, "description")) {
            // the rest of the line, without the blanks that end it
            uint16_t end = value;
            while (end < length && tail[end] != '\r') {
                ++end;
            }
            while (end > value && (tail[end - 1] == ' ' || tail[end - 1] == '\t')) {
                --end;
            }
            const uint16_t n = static_cast<uint16_t>(end - value);
            for (uint16_t i = 0; i < n && i < description_limit; ++i) {
                resident.description[i] = tail[value + i];
            }
            resident.description[n < description_limit ? n : description_limit] = '\0';
            break;
        }
        while (at < length && tail[at] != ' ' && tail[at] != '\t' && tail[at] != '\r') {
            ++at;
        }
        const uint16_t value_length = static_cast<uint16_t>(at - value);
        int16_t* number = nullptr;
        if (same(tail + field, field_length, "min_word_length")) {
            number = &resident.min_word_length;
        } else if (same(tail + field, field_length, "min_before_hyphen")) {
            number = &resident.min_before_hyphen;
        } else if (same(tail + field, field_length, "min_after_hyphen")) {
            number = &resident.min_after_hyphen;
        } else if (same(tail + field, field_length, "status")) {
            number = &resident.status;
        } else if (same(tail + field, field_length, "option_1")) {
            number = &resident.option_1;
        } else if (same(tail + field, field_length, "option_2")) {
            number = &resident.option_2;
        }
        if (number != nullptr) {
            if (!parse_number(tail + value, value_length, *number)) {
                fail("a number is decimal or 0x hexadecimal, 16 bits");
                return false;
            }
        } else if (same(tail + field, field_length, "characters")) {
            if (!parse_characters(tail + value, value_length)) {
                fail("bad characters (ranges A-Z; escapes \\xHH, \\\\, \\-; never code 0)");
                return false;
            }
        } else {
            fail(
                "unknown setting (min_word_length, min_before_hyphen, min_after_hyphen, status, option_1, "
                "option_2, characters, description)");
            return false;
        }
    }
    return true;
}

void fill_parameters(uint16_t ds, uint16_t bx) {
    poke16(ds, static_cast<uint16_t>(bx + layout::block_min_word_length),
           static_cast<uint16_t>(resident.min_word_length));
    poke16(ds, static_cast<uint16_t>(bx + layout::block_min_before_hyphen),
           static_cast<uint16_t>(resident.min_before_hyphen));
    poke16(ds, static_cast<uint16_t>(bx + layout::block_min_after_hyphen),
           static_cast<uint16_t>(resident.min_after_hyphen));
    poke16(ds, static_cast<uint16_t>(bx + layout::block_status), static_cast<uint16_t>(resident.status));
    poke16(ds, static_cast<uint16_t>(bx + layout::block_option_1), static_cast<uint16_t>(resident.option_1));
    poke16(ds, static_cast<uint16_t>(bx + layout::block_option_2), static_cast<uint16_t>(resident.option_2));
    uint16_t i = 0;
    for (; i < description_limit && resident.description[i] != '\0'; ++i) {
        poke(ds, static_cast<uint16_t>(bx + layout::block_description + i),
             static_cast<uint8_t>(resident.description[i]));
    }
    poke(ds, static_cast<uint16_t>(bx + layout::block_description + i), 0);
}

void take_parameters(uint16_t ds, uint16_t bx) {
    resident.min_word_length =
        static_cast<int16_t>(peek16(ds, static_cast<uint16_t>(bx + layout::block_min_word_length)));
    resident.min_before_hyphen =
        static_cast<int16_t>(peek16(ds, static_cast<uint16_t>(bx + layout::block_min_before_hyphen)));
    resident.min_after_hyphen =
        static_cast<int16_t>(peek16(ds, static_cast<uint16_t>(bx + layout::block_min_after_hyphen)));
}

void fill_table(uint16_t ds, uint16_t si) {
    for (uint16_t code = 0; code < layout::table_size; ++code) {
        poke(ds, static_cast<uint16_t>(si + code),
             is_word_character(static_cast<uint8_t>(code)) ? layout::word_character
                                                           : layout::not_a_word_character);
    }
}

}  // namespace

// The far entry's work; non-zero sets the carry flag.
uint16_t resident_serve() {
    switch (static_cast<uint8_t>(request_ax >> 8)) {
    case layout::function_read_parameters: fill_parameters(request_ds, request_bx); return 0;
    case layout::function_write_parameters: take_parameters(request_ds, request_bx); return 0;
    case layout::function_read_table: fill_table(request_ds, request_si); return 0;
    case layout::function_code_3: resident_ax = layout::version; return 0;
    default: return 1;
    }
}

// Returns the paragraphs to keep, or 0 to exit with code 1.
uint16_t resident_main() {
    resident.min_word_length = 5;
    resident.min_before_hyphen = 2;
    resident.min_after_hyphen = 3;
    constexpr uint16_t default_length = sizeof default_description;
    for (uint16_t i = 0; i < default_length; ++i) {
        resident.description[i] = default_description[i];
    }
    parse_characters(default_characters, sizeof default_characters - 1);
    if (!read_settings()) {
        return 0;
    }
    resident_marker.entry_offset = real_mode::near_offset(reinterpret_cast<const void*>(&resident_entry));
    resident_marker.entry_segment = real_mode::code_segment();
    real_mode::write_out("Resident dictionary installed.\r\n");
    const uint32_t end = reinterpret_cast<uintptr_t>(resident_end);
    return static_cast<uint16_t>((end + real_mode::paragraph_size - 1) / real_mode::paragraph_size);
}
