// The machine as the system sees it: the register image, software
// interrupts, far calls, conventional memory by segment:offset, the
// program's data segment, and the run-time library (formatted output,
// string helpers, a small heap, raw DOS file I/O, the environment, the
// Ctrl-Break hook, exit).
//
// Nothing here names a host facility. The run-time part is written once
// (platform/runtime) on top of a small core (core.h) that each machine
// implements: the virtual PC on Linux, real mode on DOS.
//
// Interrupts used by the run-time: INT 21h 3Dh/3Eh/3Fh (files), 40h and
// 4400h (standard output), 25h/35h (vector 23h), 4Ch (exit).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace platform {

// ---- register image -------------------------------------------------------

constexpr uint16_t flag_carry = 0x0001;
constexpr uint16_t flag_zero = 0x0040;
constexpr uint16_t flag_interrupt = 0x0200;

struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, ss, sp, flags;

    uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx & 0xFF); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx & 0xFF); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    void set_al(uint8_t v) { ax = low_into(ax, v); }
    void set_ah(uint8_t v) { ax = high_into(ax, v); }
    void set_bl(uint8_t v) { bx = low_into(bx, v); }
    void set_bh(uint8_t v) { bx = high_into(bx, v); }
    void set_cl(uint8_t v) { cx = low_into(cx, v); }
    void set_ch(uint8_t v) { cx = high_into(cx, v); }
    void set_dl(uint8_t v) { dx = low_into(dx, v); }
    void set_dh(uint8_t v) { dx = high_into(dx, v); }
    bool carry() const { return (flags & flag_carry) != 0; }
    void set_carry(bool on) {
        flags = static_cast<uint16_t>(on ? (flags | flag_carry) : (flags & ~flag_carry));
    }

    static uint16_t low_into(uint16_t word, uint8_t v) { return static_cast<uint16_t>((word & 0xFF00) | v); }
    static uint16_t high_into(uint16_t word, uint8_t v) {
        return static_cast<uint16_t>((word & 0x00FF) | (v << 8));
    }
};

// A far address as it is stored in memory: offset word, then segment word.
struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

// ---- machine access -------------------------------------------------------

// The registers each transfer loads and gives back are the register
// contract of pc.h (interrupt_contract, interrupt_segments_contract,
// far_call_contract); in short:

// INT number with AX, BX, CX, DX, SI and DI loaded from the image; on return
// those six and the flags hold what the service left. DS and ES are the
// program's data segment during the call; the image's DS, ES, BP, SS and SP
// are neither used nor changed.
void interrupt(uint8_t number, Registers& regs);

// As interrupt(), but DS and ES are loaded from the image too and come back
// as the service left them.
void interrupt_segments(uint8_t number, Registers& regs);

// Far call to target with AX, BX, CX, DX, SI, DI, BP, DS and ES loaded from
// the image. The callee runs on the caller's stack with the far return
// address on top (the image's SS and SP are not loaded). On return the whole
// image, SS, SP and flags included, holds what the callee left; the caller's
// own machine state (its stack, its segment registers) is restored whatever
// the callee did.
void far_call(FarAddress target, Registers& regs);

uint8_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);  // little-endian
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value);

// The program's data segment, and the offset in it of an object that lies
// there: anything from fixed_storage or heap_allocate. (Objects on the
// stack or in static storage lie there on DOS only; records that a DOS
// service or an outside component reaches belong in fixed_storage.)
uint16_t data_segment();
uint16_t data_offset(const void* object);

// Zero-filled storage in the data segment that lasts for the whole run:
// where records live that an outside component reaches by segment:offset.
// Comes from the same bounded arena as the heap; nullptr when it is full.
void* fixed_storage(std::size_t size);

// ---- formatted output -----------------------------------------------------
// Conversions: %d %u %x %X %c %s %% with an optional '-', '0' and width;
// 'l' before d/u/x takes a 32-bit argument.

// To standard output (DOS handle 1). Unbuffered when handle 1 is a
// character device, buffered otherwise and flushed at exit. "\n" goes out
// as CR LF.
void print(const char* format, ...);
void vprint(const char* format, va_list args);
void put_char(char c);  // one byte through print's path
// What print("%s", text) does, the same bytes and the same writes, without
// the formatter.
void put_text(const char* text);
void flush_output();

// Into buffer of size bytes, always terminated when size > 0; a text that
// does not fit is cut. Returns the length the whole text would have had.
int format(char* buffer, std::size_t size, const char* format, ...);
int vformat(char* buffer, std::size_t size, const char* format, va_list args);

// ---- strings and blocks ---------------------------------------------------

void copy_bytes(void* destination, const void* source, std::size_t count);  // may overlap
void fill_bytes(void* destination, uint8_t value, std::size_t count);
int compare_bytes(const void* a, const void* b, std::size_t count);  // <0, 0, >0
std::size_t string_length(const char* text);
// Bytes before the terminator, at most limit: never reads past text[limit - 1].
std::size_t bounded_length(const char* text, std::size_t limit);
int compare_strings(const char* a, const char* b);
// Copies at most size - 1 characters and terminates; returns the source length.
std::size_t copy_string(char* destination, const char* source, std::size_t size);

// ---- heap -----------------------------------------------------------------
// A bounded arena in the data segment; allocations fail with nullptr.

void* heap_allocate(std::size_t size);
void* heap_allocate_zeroed(std::size_t size);
void heap_release(void* block);  // nullptr is ignored

// ---- files (DOS handles, always untranslated) ------------------------------

constexpr uint8_t open_read_only = 0x00;
constexpr uint8_t open_write_only = 0x01;
constexpr uint8_t open_read_write = 0x02;

// Opens name (a DOS file name, up to 127 characters) with the DOS access
// mode. Returns the handle, or -1 with last_error() set to DOS's code (the
// codes are named in pc.h).
int16_t file_open(const char* name, uint8_t mode);
// Reads up to count bytes; returns the number read (0 at end of file), or -1.
int16_t file_read(int16_t handle, void* buffer, uint16_t count);
// Returns 0, or -1.
int16_t file_close(int16_t handle);
uint16_t last_error();
void set_last_error(uint16_t code);

// ---- environment ----------------------------------------------------------

// Copies the index-th "NAME=VALUE" entry of the program's environment into
// buffer (terminated, cut to size - 1). Returns the entry's full length, or
// -1 past the last entry.
int16_t environment_entry(uint16_t index, char* buffer, uint16_t size);

// ---- Ctrl-Break -----------------------------------------------------------

// The routine DOS calls on Ctrl-C or Ctrl-Break (interrupt 23h). A result of
// 0 lets the program go on; any other value makes DOS end it.
using BreakRoutine = int16_t (*)();

// Installs routine on vector 23h, keeping the vector it replaces.
void install_break_routine(BreakRoutine routine);
// Puts back the vector that install_break_routine replaced.
void remove_break_routine();

// ---- exit -----------------------------------------------------------------

// Flushes standard output and ends the program through INT 21h 4Ch with the
// low byte of code.
[[noreturn]] void exit_program(int16_t code);

}  // namespace platform
