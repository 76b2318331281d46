// The INT 21h functions of the virtual PC, one file per group:
// dos_console.cpp (06h, 08h, the CON device), dos_files.cpp (3Dh, 3Eh, 3Fh,
// 40h, 4400h), dos_names.cpp (DOS names on the mounted drive),
// dos_overlay.cpp (4B03h), dos.cpp (dispatch, 25h, 35h, 48h, 49h, 4Ah, 4Ch).
//
// Each takes the register image as INT 21h received it and leaves the
// results in it; errors as DOS gives them: carry set, AX = error code.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "vpc/machine.h"

namespace vpc {

void dos_open(Machine& m, Registers& regs);          // 3Dh
void dos_close(Machine& m, Registers& regs);         // 3Eh
void dos_read(Machine& m, Registers& regs);          // 3Fh
void dos_write(Machine& m, Registers& regs);         // 40h
void dos_ioctl(Machine& m, Registers& regs);         // 44h
void dos_load_overlay(Machine& m, Registers& regs);  // 4B03h

// Writes bytes to the CON device: at the BIOS cursor through the teletype,
// as DOS's console driver does; tabs to the next multiple of 8.
void console_write_text(Machine& m, const uint8_t* bytes, std::size_t count);
constexpr uint8_t console_tab = 9;
// A tab: blanks to the next multiple of 8.
void console_write_tab(Machine& m);
// One character, the program's usual write.
inline void console_write_char(Machine& m, uint8_t c) {
    if (c != console_tab) {
        video_teletype_char(m, c);
        return;
    }
    console_write_tab(m);
}
inline void console_write(Machine& m, const uint8_t* bytes, std::size_t count) {
    if (count == 1) {
        console_write_char(m, bytes[0]);
        return;
    }
    console_write_text(m, bytes, count);
}

// Sets the DOS error result: carry set, AX = code.
inline void dos_fail(Registers& regs, uint16_t code) {
    regs.ax = code;
    regs.set_carry(true);
}

// ---- the calls for each key
// INT 21h is dos_service on the DOS vector (dos.cpp): 40h, 06h and 08h
// ahead of the rest, dos_service_seldom, out of line. dos_service_in_place
// runs the program's calls for each key for a caller that reaches the
// service straight, on the caller's image as it stands: 40h to the
// console, 06h, and 08h with a key queued that is no Ctrl-C. Those read
// and write no register of the image but AX to DI and the flags, and take
// DS as data_segment, which is what the interrupt's contract loads into
// it; any other call goes to otherwise(), nothing done.

void dos_service(Machine& m, Registers& regs);
void dos_service_seldom(Machine& m, Registers& regs);
void dos_direct_console_read(Machine& m, Registers& regs);    // 06h with DL = FFh
void dos_input_no_echo_waiting(Machine& m, Registers& regs);  // 08h from its first key on
// Writes count bytes from segment:offset to the CON device, as 40h does
// for handles 0 to 2 (more than one byte: dos_files.cpp).
void console_write_memory(Machine& m, uint16_t segment, uint16_t offset, uint16_t count);

constexpr uint8_t ctrl_c = 3;

inline bool is_console(const DosFiles& files, uint16_t handle) {
    return handle < console_handles && !files.console_closed[handle];
}

inline void console_write_from(Machine& m, uint16_t segment, uint16_t offset, uint16_t count) {
    if (count == 1) {
        console_write_char(m, m.memory.read8(segment, offset));
        return;
    }
    console_write_memory(m, segment, offset, count);
}

// 06h: the write, the program's usual call; the read out of line.
inline void dos_direct_console(Machine& m, Registers& regs) {
    if (regs.dl() == platform::direct_console_input) {
        dos_direct_console_read(m, regs);
        return;
    }
    const uint8_t c = regs.dl();
    regs.set_al(c);
    console_write_char(m, c);
}

// 08h: a queued key that is no Ctrl-C, everything else out of line.
inline bool key_ready(const Keyboard& keyboard) {
    return !keyboard.queue.empty() && keyboard.queue.front() != ctrl_c;
}
inline void take_key(Machine& m, Registers& regs) {
    regs.set_al(m.keyboard.queue.front());
    m.keyboard.queue.pop_front();
}
inline void dos_input_no_echo(Machine& m, Registers& regs) {
    if (key_ready(m.keyboard)) {
        take_key(m, regs);
        return;
    }
    dos_input_no_echo_waiting(m, regs);
}

template <typename Otherwise>
inline void dos_service_in_place(Machine& m, uint16_t data_segment, Registers& regs, Otherwise otherwise) {
    switch (regs.ah()) {
    case platform::dos_function::write:
        if (!is_console(m.dos_files, regs.bx)) {
            break;
        }
        // the result first: the write reads no register
        regs.ax = regs.cx;
        regs.set_carry(false);
        console_write_from(m, data_segment, regs.dx, regs.cx);
        return;
    case platform::dos_function::direct_console: dos_direct_console(m, regs); return;
    case platform::dos_function::input_no_echo:
        if (!key_ready(m.keyboard)) {
            break;
        }
        take_key(m, regs);
        return;
    default: break;
    }
    otherwise();
}

}  // namespace vpc
