// The INT 21h functions of the virtual PC, one file per group:
// dos_console.cpp (06h, 08h, the CON device), dos_files.cpp (3Dh, 3Eh, 3Fh,
// 40h, 4400h), dos_names.cpp (DOS names on the mounted drive),
// dos_overlay.cpp (4B03h), dos.cpp (dispatch, 25h, 35h, 48h, 49h, 4Ah, 4Ch).
//
// Each takes the register image as INT 21h received it and leaves the
// results in it; errors as DOS gives them: carry set, AX = error code.
#pragma once

#include <cstdint>
#include <string>

#include "vpc/machine.h"

namespace vpc {

void dos_direct_console(Machine& m, Registers& regs);  // 06h
void dos_input_no_echo(Machine& m, Registers& regs);   // 08h
void dos_open(Machine& m, Registers& regs);            // 3Dh
void dos_close(Machine& m, Registers& regs);           // 3Eh
void dos_read(Machine& m, Registers& regs);            // 3Fh
void dos_write(Machine& m, Registers& regs);           // 40h
void dos_ioctl(Machine& m, Registers& regs);           // 44h
void dos_load_overlay(Machine& m, Registers& regs);    // 4B03h

// Writes bytes to the CON device: at the BIOS cursor through the teletype,
// as DOS's console driver does; tabs to the next multiple of 8.
void console_write_text(Machine& m, const uint8_t* bytes, std::size_t count);
constexpr uint8_t console_tab = 9;
inline void console_write(Machine& m, const uint8_t* bytes, std::size_t count) {
    if (count == 1 && bytes[0] != console_tab) {
        video_teletype_char(m, bytes[0]);  // the program's usual write: one character
        return;
    }
    console_write_text(m, bytes, count);
}

// Sets the DOS error result: carry set, AX = code.
inline void dos_fail(Registers& regs, uint16_t code) {
    regs.ax = code;
    regs.set_carry(true);
}

}  // namespace vpc
