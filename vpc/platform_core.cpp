// The platform core on the virtual PC: the system's near pointers are host
// pointers into the machine's memory at the program's data segment.
// Interrupts and far calls load and give back registers as pc.h's register
// contract says.
//
// A build with SILBORA_CALL_LOG=ON logs every one of those calls to the file
// the environment's SILBORA_CALL_LOG names: the registers before and after
// and a hash of the PC's memory after it, one line a call, so that a change
// of the system or of the machine can be held to the build before it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core.h"
#include "platform/pc.h"
#include "vpc/dos_services.h"

#ifndef SILBORA_CALL_LOG
#define SILBORA_CALL_LOG 0
#endif

namespace platform {

namespace {

vpc::Machine& machine() { return vpc::active_machine(); }

uint16_t ds() { return machine().program.psp_segment; }

// One transfer under contract: the entry image on the program's stack
// (the callee runs there), the machine's call, the registers given back.
template <platform::RegisterContract contract, typename Call>
void transfer(Registers& regs, Call call) {
    vpc::Machine& m = machine();
    Registers r;
    load_entry_image<contract>(regs, m.program.psp_segment, r);
    r.ss = m.program.psp_segment;
    r.sp = m.program.stack_pointer;
    call(m, r);
    take_returned<contract>(r, regs);
}

// The same in the caller's own image, for the program's many interrupts:
// what the contract does not load is put in for the call and put back after
// it, so the callee sees the same image and the caller gets the same
// registers back without a copy each way. (A call that ends the program by
// a throw leaves the image as the callee left it; the program's frames that
// held it are gone by then.)
template <platform::RegisterContract contract, typename Call>
void transfer_in_place(Registers& regs, Call call) {
    vpc::Machine& m = machine();
    const Registers saved = regs;
    enter_in_place<contract>(regs, m.program.psp_segment);
    regs.ss = m.program.psp_segment;
    regs.sp = m.program.stack_pointer;
    call(m, regs);
    restore_unreturned<contract>(saved, regs);
}

constexpr bool logging_calls = SILBORA_CALL_LOG != 0;

// FNV-1a over the PC's memory, eight bytes at a time.
uint64_t memory_hash(const vpc::Machine& m) {
    constexpr uint64_t offset_basis = 14695981039346656037ull;
    constexpr uint64_t prime = 1099511628211ull;
    const uint8_t* bytes = m.memory.host(0);
    uint64_t hash = offset_basis;
    for (uint32_t at = 0; at < vpc::memory_size; at += sizeof(uint64_t)) {
        uint64_t eight = 0;
        std::memcpy(&eight, bytes + at, sizeof eight);
        hash = (hash ^ eight) * prime;
    }
    return hash;
}

// One line of the call log: the kind of call, its interrupt or target, the
// registers before and after, the memory's hash.
[[gnu::noinline]] void log_call(const char* kind, uint32_t what, const Registers& before,
                                const Registers& after) {
    static std::FILE* const log = [] {
        const char* name = std::getenv("SILBORA_CALL_LOG");
        return name != nullptr ? std::fopen(name, "w") : nullptr;
    }();
    if (log == nullptr) {
        return;
    }
    std::fprintf(log, "%s %X", kind, what);
    for (const Registers* r : {&before, &after}) {
        std::fprintf(log, " %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X", r->ax, r->bx, r->cx,
                     r->dx, r->si, r->di, r->bp, r->ds, r->es, r->ss, r->sp, r->flags);
    }
    std::fprintf(log, " %016llX\n", static_cast<unsigned long long>(memory_hash(machine())));
}

// Every interrupt that run_interrupt does not run itself: through the
// contract's entry image (out of line, so that the calls below keep their
// registers to themselves). Notes where the program's frame lies for the
// next ones.
[[gnu::noinline]] void interrupt_by_contract(uint8_t number, Registers& regs) {
    machine().note_program_frame();
    transfer_in_place<interrupt_contract>(
        regs, [number](vpc::Machine& m, Registers& r) { m.interrupt(number, r); });
}

// The program's calls for each key, when the vector still points at the
// machine's own video BIOS or DOS: run straight on the caller's image as it
// stands, without the contract's entry image. Those services read and
// write only AX to DI and the flags of the image (INT 10h all of it, INT
// 21h as dos_service_in_place says), so the callee finds what the contract
// would load and the caller gets back what it would return; the frame INT
// pushes is written where the entry image's SS:SP puts it. Any other call
// goes through the contract (which writes the same frame again).
inline void run_interrupt(vpc::Machine& m, uint8_t number, Registers& regs) {
    uint8_t* const frame = m.program_frame();
    if (frame != nullptr) {
        if (number == video_interrupt && m.bound_service(video_interrupt) == vpc::video_service) {
            vpc::Machine::push_builtin_frame(frame);
            vpc::video_service_inline(m, regs);
            return;
        }
        if (number == dos_interrupt && m.bound_service(dos_interrupt) == vpc::dos_service) {
            vpc::Machine::push_builtin_frame(frame);
            vpc::dos_service_in_place(m, m.program.psp_segment, regs,
                                      [number, &regs] { interrupt_by_contract(number, regs); });
            return;
        }
    }
    interrupt_by_contract(number, regs);
}

}  // namespace

void interrupt(uint8_t number, Registers& regs) {
    const Registers before = regs;
    run_interrupt(machine(), number, regs);
    if (logging_calls) {
        log_call("int", number, before, regs);
    }
}

void interrupt_segments(uint8_t number, Registers& regs) {
    const Registers before = regs;
    transfer<interrupt_segments_contract>(
        regs, [number](vpc::Machine& m, Registers& r) { m.interrupt(number, r); });
    if (logging_calls) {
        log_call("int+segments", number, before, regs);
    }
}

void far_call(FarAddress target, Registers& regs) {
    const Registers before = regs;
    transfer<far_call_contract>(regs, [target](vpc::Machine& m, Registers& r) { m.far_call(target, r); });
    if (logging_calls) {
        log_call("far", (static_cast<uint32_t>(target.segment) << 16) | target.offset, before, regs);
    }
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
    const FarAddress entry = m.rom_thunk(
        [routine](vpc::Machine&, Registers& regs, FarAddress) { regs.set_carry(routine() != 0); });
    m.break_entries.emplace(routine, entry);
    return entry;
}

}  // namespace platform
