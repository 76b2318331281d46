// SCRDUMP.COM: writes the 80x25 text screen of display page 0 and its
// cursor to the file named on the command line (SCREEN.BIN when it names
// none), for the tests that run the program under DOS. The file holds 2,000 character bytes, row by row, then
// the cursor's row and column (one byte each).
//
// BIOS data: 0040:0050 cursor of page 0 (column, row). Screen: B800:0000.
// INT 21h: 3Ch create, 40h write, 3Eh close, 4Ch exit.
#include <cstdint>

#include "common/real_mode.h"

namespace {

constexpr uint16_t screen_segment = 0xB800;
constexpr uint16_t screen_cells = 80 * 25;
constexpr uint16_t bios_segment = 0x0040;
constexpr uint16_t bios_cursor = 0x0050;
constexpr uint16_t psp_tail_length = 0x80;
constexpr uint16_t psp_tail = 0x81;
constexpr uint16_t dos_create = 0x3C00;
constexpr uint16_t dos_write = 0x4000;
constexpr uint16_t dos_close = 0x3E00;
// the file when the command line names none
constexpr char default_name[] = "SCREEN.BIN";

struct Dump {
    char name[128];
    uint8_t bytes[screen_cells + 2];
};

}  // namespace

extern "C" {
Dump dump;
uint16_t dump_main();
}

asm(R"(
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movl $0xFFFC, %esp
    calll dump_main
    movb $0x4C, %ah
    int $0x21
)");

uint16_t dump_main() {
    const uint16_t ds = real_mode::code_segment();
    const uint16_t length = real_mode::peek(ds, psp_tail_length);
    uint16_t n = 0;
    for (uint16_t i = 0; i < length && i < 126; ++i) {
        const char c = static_cast<char>(real_mode::peek(ds, static_cast<uint16_t>(psp_tail + i)));
        if (c != ' ' && c != '\t' && c != '\r') {
            dump.name[n++] = c;
        }
    }
    if (n == 0) {
        for (const char c : default_name) {
            dump.name[n++] = c;
        }
        --n;
    }
    dump.name[n] = '\0';
    for (uint16_t i = 0; i < screen_cells; ++i) {
        dump.bytes[i] = real_mode::peek(screen_segment, static_cast<uint16_t>(i * 2));
    }
    dump.bytes[screen_cells] = real_mode::peek(bios_segment, bios_cursor + 1);
    dump.bytes[screen_cells + 1] = real_mode::peek(bios_segment, bios_cursor);
    bool carry = false;
    const uint16_t handle = real_mode::dos(dos_create, 0, 0, real_mode::near_offset(dump.name), carry);
    if (carry) {
        return 1;
    }
    const uint16_t written =
        real_mode::dos(dos_write, handle, sizeof dump.bytes, real_mode::near_offset(dump.bytes), carry);
    real_mode::dos(dos_close, handle, 0, 0);
    return carry || written != sizeof dump.bytes ? 1 : 0;
}
