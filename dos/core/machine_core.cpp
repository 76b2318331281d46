// The platform core in real mode: software interrupts and far calls
// through a register image, memory by segment:offset, the data segment,
// the run-time's arena and the Ctrl-Break entry.
//
// Tiny model: CS = DS = ES = SS = the PSP's segment, so a near pointer's
// low 16 bits are its offset in the data segment. An interrupt is made as
// the processor makes one (flags pushed, interrupts off, far call through
// the vector at 0000:n*4); the routine that does it and the Ctrl-Break
// entry (interrupt 23h) are written in assembly below. The registers loaded
// and given back are pc.h's register contract.
#include <cstddef>

#include "platform/core.h"
#include "platform/pc.h"

namespace platform {
namespace {

// What the call routine reads and writes; reached through CS, since the
// callee may leave DS and SS anywhere.
struct CallFrame {
    Registers image;
    FarAddress target;
    uint32_t saved_esp;
    uint16_t saved_ss;
    uint16_t as_interrupt;  // non-zero: flags pushed before the far call
};

static_assert(offsetof(CallFrame, image) == 0);
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bp) == 12 &&
              offsetof(Registers, ds) == 14 && offsetof(Registers, es) == 16 &&
              offsetof(Registers, ss) == 18 && offsetof(Registers, sp) == 20 &&
              offsetof(Registers, flags) == 22);
static_assert(offsetof(CallFrame, target) == 24 && offsetof(CallFrame, saved_esp) == 28 &&
              offsetof(CallFrame, saved_ss) == 32 && offsetof(CallFrame, as_interrupt) == 34);

}  // namespace
}  // namespace platform

extern "C" {
platform::CallFrame dos_call_frame;
platform::BreakRoutine dos_break_routine;
void dos_call();
void dos_break_stub();
int dos_break_dispatch();
// symbols of the link map
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern char __bss_end[];
extern char __arena_end[];
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
}

// dos_call: loads the image (DS last), far-calls the target (after PUSHF
// and CLI for an interrupt), stores what the callee left, then takes back
// the caller's stack and segments, and clears the direction flag that the
// compiled code relies on. gcc addresses locals through ESP, so the whole
// ESP is saved and reloaded.
asm(R"(
    .text
    .globl dos_call
dos_call:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl %esp, dos_call_frame+28
    movw %ss, dos_call_frame+32
    movw dos_call_frame+0, %ax
    movw dos_call_frame+2, %bx
    movw dos_call_frame+4, %cx
    movw dos_call_frame+6, %dx
    movw dos_call_frame+8, %si
    movw dos_call_frame+10, %di
    movw dos_call_frame+12, %bp
    movw dos_call_frame+16, %es
    cmpw $0, dos_call_frame+34
    movw dos_call_frame+14, %ds
    je 1f
    pushfw
    cli
1:  lcallw *%cs:dos_call_frame+24
    movw %ax, %cs:dos_call_frame+0
    movw %bx, %cs:dos_call_frame+2
    movw %cx, %cs:dos_call_frame+4
    movw %dx, %cs:dos_call_frame+6
    movw %si, %cs:dos_call_frame+8
    movw %di, %cs:dos_call_frame+10
    movw %bp, %cs:dos_call_frame+12
    movw %ds, %cs:dos_call_frame+14
    movw %es, %cs:dos_call_frame+16
    movw %ss, %cs:dos_call_frame+18
    movw %sp, %cs:dos_call_frame+20
    movw %cs:dos_call_frame+32, %ss
    movl %cs:dos_call_frame+28, %esp
    pushfw
    popw %cs:dos_call_frame+22
    cld
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    retl

    .globl dos_break_stub
dos_break_stub:
    pushal
    pushw %ds
    pushw %es
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    cld
    calll dos_break_dispatch
    testw %ax, %ax
    popw %es
    popw %ds
    popal
    jnz 2f
    iretw
2:  stc
    lretw $2
)");

// Runs the installed routine; a call the routine makes keeps the frame of
// the DOS call it interrupted intact.
int dos_break_dispatch() {
    const platform::CallFrame interrupted = dos_call_frame;
    const int result = dos_break_routine != nullptr ? dos_break_routine() : 0;
    dos_call_frame = interrupted;
    return result;
}

namespace platform {

namespace {

uint16_t code_segment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

void call(FarAddress target, bool as_interrupt) {
    dos_call_frame.target = target;
    dos_call_frame.as_interrupt = as_interrupt ? 1 : 0;
    dos_call();
}

// The vector's two words in one read (a vector never straddles the end of
// its segment), as the processor takes them.
FarAddress vector(uint8_t number) {
    uint32_t both;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%k2), %0"
                 : "=r"(both)
                 : "r"(vector_table_segment), "r"(uint32_t{number} * vector_bytes));
    return FarAddress{static_cast<uint16_t>(both & 0xFFFF), static_cast<uint16_t>(both >> 16)};
}

}  // namespace

void interrupt(uint8_t number, Registers& regs) {
    load_entry_image<interrupt_contract>(regs, data_segment(), dos_call_frame.image);
    call(vector(number), true);
    take_returned<interrupt_contract>(dos_call_frame.image, regs);
}

void interrupt_segments(uint8_t number, Registers& regs) {
    load_entry_image<interrupt_segments_contract>(regs, data_segment(), dos_call_frame.image);
    call(vector(number), true);
    take_returned<interrupt_segments_contract>(dos_call_frame.image, regs);
}

void far_call(FarAddress target, Registers& regs) {
    load_entry_image<far_call_contract>(regs, data_segment(), dos_call_frame.image);
    call(target, false);
    take_returned<far_call_contract>(dos_call_frame.image, regs);
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t{offset}));
    return value;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peek_byte(segment, offset) |
                                 (peek_byte(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b1, %%fs:(%k2)"
                 :
                 : "r"(segment), "q"(value), "r"(uint32_t{offset})
                 : "memory");
}

uint16_t data_segment() {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));  // the same throughout the program: may be left out
    return ds;
}

uint16_t data_offset(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

void* data_pointer(uint16_t offset) {
    return reinterpret_cast<void*>(uintptr_t{offset});  // NOLINT(performance-no-int-to-ptr): tiny model
}

DataArea data_area() { return DataArea{data_offset(__bss_end), data_offset(__arena_end)}; }

FarAddress break_entry(BreakRoutine routine) {
    dos_break_routine = routine;
    return FarAddress{data_offset(reinterpret_cast<const void*>(&dos_break_stub)), code_segment()};
}

}  // namespace platform
