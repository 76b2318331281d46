// Small real-mode helpers for the stand-alone DOS programs (the resident
// dictionary, the hyphenation module, the screen dump): memory by
// segment:offset through FS, and a few INT 21h calls with fixed registers.
//
// INT 21h: 09h write a $-terminated text, 3Ch create, 3Dh open, 3Eh close,
// 3Fh read, 40h write, 42h seek, 48h/49h/4Ah allocate, free and shrink
// memory, 6601h the code page.
#pragma once

#include <cstdint>

namespace real_mode {

constexpr uint16_t paragraph_size = 16;

// INT 21h calls the components make, AH and AL together as AX
constexpr uint16_t dos_open_read = 0x3D00;  // open, read only
constexpr uint16_t dos_close = 0x3E00;
constexpr uint16_t dos_read = 0x3F00;
constexpr uint16_t dos_seek_start = 0x4200;  // move the file pointer from the start
constexpr uint16_t dos_seek_end = 0x4202;    // from the end: the file's size
constexpr uint16_t dos_allocate = 0x4800;
constexpr uint16_t dos_free = 0x4900;
constexpr uint16_t dos_shrink = 0x4A00;
constexpr uint16_t dos_get_code_page = 0x6601;  // the active code page in BX
// what one far read moves at a time
constexpr uint16_t dos_chunk = 0x8000;
constexpr uint16_t chunk_paragraphs = dos_chunk / paragraph_size;

inline uint8_t peek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t{offset}));
    return value;
}

inline uint16_t peek16(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peek(segment, offset) |
                                 (peek(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

inline void poke(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b1, %%fs:(%k2)"
                 :
                 : "r"(segment), "q"(value), "r"(uint32_t{offset})
                 : "memory");
}

inline void poke16(uint16_t segment, uint16_t offset, uint16_t value) {
    poke(segment, offset, static_cast<uint8_t>(value & 0xFF));
    poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

inline uint16_t code_segment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

inline uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// INT 21h with AX, BX, CX, DX (DS = ES = this program's segment); returns
// AX, and carry in the flag.
inline uint16_t dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, bool& carry) {
    uint8_t failed;
    asm volatile("int $0x21\n\tsetc %1"
                 : "+a"(ax), "=qm"(failed), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "memory", "cc");
    carry = failed != 0;
    return ax;
}

inline uint16_t dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    bool carry;
    return dos(ax, bx, cx, dx, carry);
}

// The size of the open file handle (a seek to its end), and back to its start.
inline uint32_t file_size(uint16_t handle) {
    uint16_t ax = dos_seek_end;
    uint16_t dx = 0;
    asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : "b"(handle), "c"(0) : "cc", "memory");
    dos(dos_seek_start, handle, 0, 0);
    return (uint32_t{dx} << 16) | ax;
}

// Writes count bytes to handle 1.
inline void write_out(const char* text, uint16_t count) { dos(0x4000, 1, count, near_offset(text)); }

inline void write_out(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    write_out(text, n);
}

}  // namespace real_mode
