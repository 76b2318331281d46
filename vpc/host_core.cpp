// The platform core on the virtual PC: the system's near pointers are host
// pointers into the machine's memory at the program's data segment.
#include "platform/core.h"
#include "vpc/machine.h"

namespace platform {

namespace {

// Looked up afresh at each use, so every function here that reaches it throws a MachineFault while
// no machine is bound.
vpc::Machine& machine() { return vpc::active_machine(); }

uint16_t ds() { return machine().program.psp_segment; }

// Works on a copy, leaving the caller's image untouched. SS:SP become the program's own stack
// because the machine pushes the return frame there; with segments false, DS and ES are forced to
// the data segment as well.
Registers call_image(const Registers& regs, bool segments) {
    Registers r = regs;
    if (!segments) {
        r.ds = ds();
        r.es = ds();
    }
    r.bp = 0;
    r.ss = ds();
    r.sp = machine().program.stack_pointer;
    return r;
}

}  // namespace

// Only AX to DI and the flags come back; what the service leaves in BP, SP or a segment register
// is dropped.
void interrupt(uint8_t number, Registers& regs) {
    Registers r = call_image(regs, false);
    machine().interrupt(number, r);
    regs.ax = r.ax;
    regs.bx = r.bx;
    regs.cx = r.cx;
    regs.dx = r.dx;
    regs.si = r.si;
    regs.di = r.di;
    regs.flags = r.flags;
}

void interrupt_segments(uint8_t number, Registers& regs) {
    Registers r = call_image(regs, true);
    machine().interrupt(number, r);
    // Saved before the whole image is assigned, which would otherwise hand the caller call_image's
    // zero BP and the program's SS:SP.
    const uint16_t bp = regs.bp;
    const uint16_t ss = regs.ss;
    const uint16_t sp = regs.sp;
    regs = r;
    regs.bp = bp;
    regs.ss = ss;
    regs.sp = sp;
}

// Unlike the interrupts, this passes BP, DS and ES as given and copies everything back, including
// the SS:SP the callee left.
void far_call(FarAddress target, Registers& regs) {
    Registers r = regs;
    r.ss = ds();
    r.sp = machine().program.stack_pointer;
    machine().far_call(target, r);
    regs = r;
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) { return machine().memory.read8(segment, offset); }

uint16_t peek_word(uint16_t segment, uint16_t offset) { return machine().memory.read16(segment, offset); }

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    machine().memory.write8(segment, offset, value);
}

uint16_t data_segment() { return ds(); }

uint16_t data_offset(const void* object) {
    vpc::Machine& m = machine();
    const uint8_t* base = m.memory.host(vpc::Memory::linear(ds(), 0));
    const auto* p = static_cast<const uint8_t*>(object);
    // Offsets 0 to FFFFh pass; base + 1234h gives 1234h. Without the check the cast below would
    // silently cut a distant pointer to 16 bits.
    if (p < base || p >= base + 0x10000) {
        throw vpc::MachineFault("an address outside the program's data segment was passed to the machine");
    }
    return static_cast<uint16_t>(p - base);
}

void* data_pointer(uint16_t offset) { return machine().memory.host(vpc::Memory::linear(ds(), offset)); }

DataArea data_area() {
    const vpc::ProgramInfo& p = machine().program;
    return DataArea{p.arena_start, p.arena_end};
}

FarAddress break_entry(BreakRoutine routine) {
    vpc::Machine& m = machine();
    const auto known = m.break_entries.find(routine);
    if (known != m.break_entries.end()) {
        return known->second;
    }
    // The routine's result becomes the carry flag: nonzero sets it. ROM slots are not given back,
    // hence the look-up first.
    const FarAddress entry = m.rom_thunk(
        [routine](vpc::Machine&, Registers& regs, FarAddress) { regs.set_carry(routine() != 0); });
    m.break_entries.emplace(routine, entry);
    return entry;
}

}  // namespace platform
