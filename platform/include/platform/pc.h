// The PC's numbers, written once for the system, the run-time and both
// machines: the interrupt vector table, the interrupts we use (10h video
// BIOS, 21h DOS, 23h Ctrl-Break), the functions of INT 10h and INT 21h,
// DOS's error codes and the few DOS and BIOS values their callers read.
//
// And the register contract: which registers a software interrupt or a
// far call loads from the caller's image and which of them come back into
// it. Each machine builds its entry image with load_entry_image and takes
// the result with take_returned (or, in the caller's own image,
// enter_in_place and restore_unreturned), so the contract is decided here
// alone.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// ---- interrupts -----------------------------------------------------------

constexpr uint16_t vector_table_segment = 0x0000;  // vector n at 0000:n*4
constexpr uint16_t vector_bytes = 4;               // offset word, segment word

constexpr uint8_t video_interrupt = 0x10;
constexpr uint8_t dos_interrupt = 0x21;
constexpr uint8_t break_interrupt = 0x23;  // raised by DOS on Ctrl-C or Ctrl-Break

// AX from a function (AH) and a subfunction or argument (AL).
constexpr uint16_t function_ax(uint8_t ah, uint8_t al) { return static_cast<uint16_t>((ah << 8) | al); }

// ---- INT 10h, function in AH ----------------------------------------------

namespace video_function {
constexpr uint8_t set_cursor_type = 0x01;      // CH start, CL end scan line
constexpr uint8_t set_cursor_position = 0x02;  // BH page, DH row, DL column
constexpr uint8_t read_cursor = 0x03;          // BH page; CX type, DX position
constexpr uint8_t scroll_up = 0x06;            // AL lines (0 blanks), BH attribute, CX/DX corners
constexpr uint8_t scroll_down = 0x07;
constexpr uint8_t read_char_attr = 0x08;   // BH page; AL character, AH attribute
constexpr uint8_t write_char_attr = 0x09;  // AL character, BH page, BL attribute, CX count
constexpr uint8_t teletype = 0x0E;         // AL character, BH page
constexpr uint8_t get_mode = 0x0F;         // AL mode, AH columns, BH page
}  // namespace video_function

constexpr uint8_t video_mode_colour_text = 3;
constexpr uint8_t video_mode_monochrome = 7;
// Bit 5 of the cursor's start scan line hides the cursor (bit 13 of CX).
constexpr uint8_t cursor_off_bit = 0x20;

// ---- INT 21h, function in AH ----------------------------------------------

namespace dos_function {
constexpr uint8_t direct_console = 0x06;  // DL = FFh reads without waiting, else writes DL
constexpr uint8_t input_no_echo = 0x08;
constexpr uint8_t write_text = 0x09;  // DS:DX a text ending in '$'
constexpr uint8_t set_vector = 0x25;  // AL vector, DS:DX the routine
constexpr uint8_t get_vector = 0x35;  // AL vector; ES:BX the routine
constexpr uint8_t open = 0x3D;        // AL access mode, DS:DX the name; AX handle
constexpr uint8_t close = 0x3E;       // BX handle
constexpr uint8_t read = 0x3F;        // BX handle, CX count, DS:DX buffer; AX read
constexpr uint8_t write = 0x40;       // BX handle, CX count, DS:DX buffer; AX written
constexpr uint8_t ioctl = 0x44;       // AL subfunction
constexpr uint8_t allocate = 0x48;    // BX paragraphs; AX segment, or BX the largest
constexpr uint8_t release = 0x49;     // ES the block
constexpr uint8_t resize = 0x4A;      // ES the block, BX paragraphs
constexpr uint8_t exec = 0x4B;        // AL subfunction
constexpr uint8_t terminate = 0x4C;   // AL exit code

constexpr uint8_t ioctl_device_information = 0x00;  // BX handle; DX the information
constexpr uint8_t exec_load_overlay = 0x03;         // DS:DX the name, ES:BX the parameter block
}  // namespace dos_function

constexpr uint8_t direct_console_input = 0xFF;  // DL of 06h that reads instead of writing
constexpr uint16_t device_information_is_device = 0x0080;
constexpr uint16_t psp_environment_segment = 0x2C;  // word in the PSP
constexpr uint16_t paragraph_size = 16;             // bytes

// ---- DOS error codes (AX with carry set) ----------------------------------

constexpr uint16_t dos_error_invalid_function = 1;
constexpr uint16_t dos_error_file_not_found = 2;
constexpr uint16_t dos_error_path_not_found = 3;
constexpr uint16_t dos_error_too_many_open = 4;
constexpr uint16_t dos_error_access_denied = 5;
constexpr uint16_t dos_error_invalid_handle = 6;
constexpr uint16_t dos_error_insufficient_memory = 8;
constexpr uint16_t dos_error_invalid_block = 9;
constexpr uint16_t dos_error_invalid_format = 11;
constexpr uint16_t dos_error_invalid_access = 12;

// ---- the register contract ------------------------------------------------

// Registers of the image, as bits of a set.
using RegisterSet = uint16_t;
constexpr RegisterSet reg_ax = 1u << 0;
constexpr RegisterSet reg_bx = 1u << 1;
constexpr RegisterSet reg_cx = 1u << 2;
constexpr RegisterSet reg_dx = 1u << 3;
constexpr RegisterSet reg_si = 1u << 4;
constexpr RegisterSet reg_di = 1u << 5;
constexpr RegisterSet reg_bp = 1u << 6;
constexpr RegisterSet reg_ds = 1u << 7;
constexpr RegisterSet reg_es = 1u << 8;
constexpr RegisterSet reg_ss = 1u << 9;
constexpr RegisterSet reg_sp = 1u << 10;
constexpr RegisterSet reg_flags = 1u << 11;

constexpr RegisterSet general_registers = reg_ax | reg_bx | reg_cx | reg_dx | reg_si | reg_di;
constexpr RegisterSet data_segments = reg_ds | reg_es;
constexpr RegisterSet every_register =
    general_registers | reg_bp | data_segments | reg_ss | reg_sp | reg_flags;

// What a transfer loads from the caller's image, and what comes back.
// Never loaded: SS and SP (the callee runs on the caller's own stack, which
// the machine supplies) and the flags (no callee reads them on entry). A data
// segment register that is not loaded holds the program's data segment on
// entry; BP, or a general register, that is not loaded holds 0.
struct RegisterContract {
    RegisterSet loaded;
    RegisterSet returned;
};

// interrupt(): the general registers in, the general registers and the
// flags back; DS and ES are the data segment during the call.
constexpr RegisterContract interrupt_contract{general_registers, general_registers | reg_flags};
// interrupt_segments(): as interrupt(), with DS and ES in and back too.
constexpr RegisterContract interrupt_segments_contract{general_registers | data_segments,
                                                       general_registers | data_segments | reg_flags};
// far_call(): everything but the stack in; everything the callee left back,
// SS, SP and the flags included.
constexpr RegisterContract far_call_contract{general_registers | reg_bp | data_segments, every_register};

// The registers a transfer does not load, put into the image it enters
// with. SS and SP are left as they were, for the machine to set.
template <RegisterContract contract>
void enter_in_place(Registers& image, uint16_t data_segment) {
    constexpr RegisterSet in = contract.loaded;
    if constexpr ((in & reg_ax) == 0) {
        image.ax = 0;
    }
    if constexpr ((in & reg_bx) == 0) {
        image.bx = 0;
    }
    if constexpr ((in & reg_cx) == 0) {
        image.cx = 0;
    }
    if constexpr ((in & reg_dx) == 0) {
        image.dx = 0;
    }
    if constexpr ((in & reg_si) == 0) {
        image.si = 0;
    }
    if constexpr ((in & reg_di) == 0) {
        image.di = 0;
    }
    if constexpr ((in & reg_bp) == 0) {
        image.bp = 0;
    }
    if constexpr ((in & reg_ds) == 0) {
        image.ds = data_segment;
    }
    if constexpr ((in & reg_es) == 0) {
        image.es = data_segment;
    }
}

// The image a transfer enters with, from the caller's image.
template <RegisterContract contract>
void load_entry_image(const Registers& caller, uint16_t data_segment, Registers& image) {
    image = caller;
    enter_in_place<contract>(image, data_segment);
}

// After a transfer made in the caller's own image: what the contract does
// not return put back as the caller had it (saved before the call).
template <RegisterContract contract>
void restore_unreturned(const Registers& saved, Registers& image) {
    constexpr RegisterSet out = contract.returned;
    if constexpr ((out & reg_ax) == 0) {
        image.ax = saved.ax;
    }
    if constexpr ((out & reg_bx) == 0) {
        image.bx = saved.bx;
    }
    if constexpr ((out & reg_cx) == 0) {
        image.cx = saved.cx;
    }
    if constexpr ((out & reg_dx) == 0) {
        image.dx = saved.dx;
    }
    if constexpr ((out & reg_si) == 0) {
        image.si = saved.si;
    }
    if constexpr ((out & reg_di) == 0) {
        image.di = saved.di;
    }
    if constexpr ((out & reg_bp) == 0) {
        image.bp = saved.bp;
    }
    if constexpr ((out & reg_ds) == 0) {
        image.ds = saved.ds;
    }
    if constexpr ((out & reg_es) == 0) {
        image.es = saved.es;
    }
    if constexpr ((out & reg_ss) == 0) {
        image.ss = saved.ss;
    }
    if constexpr ((out & reg_sp) == 0) {
        image.sp = saved.sp;
    }
    if constexpr ((out & reg_flags) == 0) {
        image.flags = saved.flags;
    }
}

// Copies what the contract returns from the image the callee left into the
// caller's image; the rest of the caller's image stays as it was.
template <RegisterContract contract>
void take_returned(const Registers& left, Registers& caller) {
    constexpr RegisterSet out = contract.returned;
    if constexpr (out == every_register) {
        caller = left;
    } else {
        if constexpr ((out & reg_ax) != 0) {
            caller.ax = left.ax;
        }
        if constexpr ((out & reg_bx) != 0) {
            caller.bx = left.bx;
        }
        if constexpr ((out & reg_cx) != 0) {
            caller.cx = left.cx;
        }
        if constexpr ((out & reg_dx) != 0) {
            caller.dx = left.dx;
        }
        if constexpr ((out & reg_si) != 0) {
            caller.si = left.si;
        }
        if constexpr ((out & reg_di) != 0) {
            caller.di = left.di;
        }
        if constexpr ((out & reg_bp) != 0) {
            caller.bp = left.bp;
        }
        if constexpr ((out & reg_ds) != 0) {
            caller.ds = left.ds;
        }
        if constexpr ((out & reg_es) != 0) {
            caller.es = left.es;
        }
        if constexpr ((out & reg_ss) != 0) {
            caller.ss = left.ss;
        }
        if constexpr ((out & reg_sp) != 0) {
            caller.sp = left.sp;
        }
        if constexpr ((out & reg_flags) != 0) {
            caller.flags = left.flags;
        }
    }
}

}  // namespace platform
