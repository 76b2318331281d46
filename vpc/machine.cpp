// The virtual PC's core: native routines and thunks, far calls, the
// interrupt vector table, and running a program.
#include "vpc/machine.h"

#include <cstdio>
#include <cstring>

#include "platform/core.h"

namespace vpc {

namespace {

constexpr const char* program_name = "C:\\SILBORA.COM";
constexpr uint16_t psp_size = 0x100;
constexpr uint16_t program_paragraphs = 0x1000;  // 64 KiB
// Stored low byte first, so the PSP begins with the bytes CD 20, an INT 20h instruction.
constexpr uint16_t psp_int20 = 0x20CD;
constexpr uint16_t initial_stack_pointer = 0xFFFE;
constexpr uint16_t stack_reserve = 0x1000;
constexpr uint16_t rom_thunk_slot = 8;
// The last offset where a whole slot still fits in the segment: FFF8h, its slot ending at FFFFh.
constexpr uint32_t rom_thunk_last_offset = 0x10000 - rom_thunk_slot;

std::string address_text(FarAddress a) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", a.segment, a.offset);
    return text;
}

}  // namespace

namespace detail {
Machine* bound_machine = nullptr;

void no_machine_bound() { throw MachineFault("no machine is running a program"); }
}  // namespace detail

Machine::Machine(const MachineOptions& opts) : options(opts) {
    video.mode = options.video_mode;
    // the address far calls return to: a plain RETF
    memory.write8(rom_segment, return_thunk_offset, retf_opcode);
    install_video_bios(*this);
    install_dos(*this);
}

// Makes routine the current one for number. The built-in handler has to go first: bound_service
// would otherwise keep running it inline and the new routine would not be reached through the
// vector.
void Machine::set_routine(uint16_t number, NativeRoutine routine) {
    // a built-in service whose number is taken over is one no longer
    for (BuiltinService& service : builtins_) {
        if (service.handler != nullptr && service.number == number) {
            service.handler = nullptr;
        }
    }
    // Each routine has its own heap allocation, so the raw pointers in by_number_ and cache_ stay
    // valid when this vector grows.
    kept_routines_.push_back(std::make_unique<const NativeRoutine>(std::move(routine)));
    by_number_[number] = kept_routines_.back().get();
    // Overwriting the slot keeps find_routine from returning the replaced routine. Numbers with
    // the same low byte share a slot: 1000h and 1100h both use slot 0.
    cache_[number % routine_cache_size] = CachedRoutine{number, kept_routines_.back().get()};
}

// Tries the one cache slot of number, then the map, and refills the slot on a hit there. A miss is
// not cached. The null test matters because an unused slot holds number 0 and would otherwise
// match it.
const NativeRoutine* Machine::find_routine(uint16_t number) {
    CachedRoutine& cached = cache_[number % routine_cache_size];
    if (cached.routine != nullptr && cached.number == number) {
        return cached.routine;
    }
    const auto found = by_number_.find(number);
    if (found == by_number_.end()) {
        return nullptr;
    }
    cached = CachedRoutine{number, found->second};
    return found->second;
}

// Passes over numbers already taken by register_native_at, so a fresh number does not displace an
// existing routine.
uint16_t Machine::register_native(NativeRoutine routine) {
    while (by_number_.count(next_number_) != 0) {
        ++next_number_;
    }
    const uint16_t number = next_number_++;
    set_routine(number, std::move(routine));
    return number;
}

void Machine::register_native_at(uint16_t number, NativeRoutine routine) {
    set_routine(number, std::move(routine));
}

// The number goes in low byte first, as far_call reads it: 1234h gives FE 38 34 12 CB.
void Machine::write_thunk(uint16_t segment, uint16_t offset, uint16_t number) {
    const uint8_t bytes[thunk_size] = {thunk_byte_0, thunk_byte_1, static_cast<uint8_t>(number & 0xFF),
                                       static_cast<uint8_t>(number >> 8), retf_opcode};
    memory.write_block(segment, offset, bytes, thunk_size);
}

FarAddress Machine::rom_thunk(NativeRoutine routine) {
    // Tested before registering, so a full ROM leaves no routine without a thunk. The offset is
    // kept in 32 bits: after the slot at FFF8h it becomes 10000h and fails here, where 16 bits
    // would wrap to 0, onto the RETF that far calls return to.
    if (next_rom_offset_ > rom_thunk_last_offset) {
        throw MachineFault("no room left in ROM for another native routine");
    }
    const uint16_t number = register_native(std::move(routine));
    const FarAddress at{static_cast<uint16_t>(next_rom_offset_), rom_segment};
    write_thunk(at.segment, at.offset, number);
    next_rom_offset_ += rom_thunk_slot;
    return at;
}

// Checks and decodes the thunk before touching the stack, so a bad target throws with SP
// unchanged. The routine runs as a plain C++ call; the pushed address is there for code that looks
// at the stack. If the routine throws, SP stays lowered.
void Machine::far_call(FarAddress target, Registers& regs) {
    uint8_t copy[thunk_size];
    const uint8_t* code = memory.run(target.segment, target.offset, thunk_size);
    if (code == nullptr) {
        memory.read_block(target.segment, target.offset, copy, thunk_size);  // wraps in the segment
        code = copy;
    }
    if (code[0] != thunk_byte_0 || code[1] != thunk_byte_1 || code[thunk_size - 1] != retf_opcode) {
        throw MachineFault("far call to " + address_text(target) + ": no code the machine can run there");
    }
    const auto number = static_cast<uint16_t>(code[2] | (code[3] << 8));
    const NativeRoutine* const routine = find_routine(number);
    if (routine == nullptr) {
        throw MachineFault("far call to " + address_text(target) + ": native routine " +
                           std::to_string(number) + " is not registered");
    }
    // CALL FAR: push CS, then IP
    regs.sp = static_cast<uint16_t>(regs.sp - 4);
    // With SP FFFEh on entry, SP is now FFFAh: the offset lies at FFFAh and the segment at FFFCh,
    // the order RETF pops them.
    memory.write16(regs.ss, regs.sp, return_thunk_offset);
    memory.write16(regs.ss, static_cast<uint16_t>(regs.sp + 2), rom_segment);
    (*routine)(*this, regs, target);
    // RETF from wherever the callee left its stack
    regs.sp = static_cast<uint16_t>(regs.sp + 4);
}

// Vector 21h is read at offset 84h; the highest, FFh, at 3FCh, so the four bytes never wrap.
FarAddress Machine::vector(uint8_t number) const {
    const auto at = static_cast<uint16_t>(number * platform::vector_bytes);
    // the table is one run at the bottom of memory; its words little-endian
    const uint8_t* v = memory.run(platform::vector_table_segment, at, platform::vector_bytes);
    return FarAddress{static_cast<uint16_t>(v[0] | (v[1] << 8)), static_cast<uint16_t>(v[2] | (v[3] << 8))};
}

// Leaves builtins_ alone. bound_service compares the table with the recorded thunk address, so
// hooking a vector turns the inline call off and putting the old address back turns it on again.
void Machine::set_vector(uint8_t number, FarAddress address) {
    const auto at = static_cast<uint16_t>(number * platform::vector_bytes);
    memory.write16(platform::vector_table_segment, at, address.offset);
    memory.write16(platform::vector_table_segment, static_cast<uint16_t>(at + 2), address.segment);
}

void Machine::push_frame_elsewhere(uint32_t frame) {
    const auto ss = static_cast<uint16_t>(frame >> 16);
    const auto sp = static_cast<uint16_t>(frame & 0xFFFF);
    // Null when the four bytes are not contiguous. With SP FFFEh the segment word lands at offset
    // 0, so such a frame is written in two words and not remembered; the last one kept stays
    // valid.
    uint8_t* const stack = memory.run(ss, sp, return_address_bytes);
    if (stack == nullptr) {
        memory.write16(ss, sp, return_thunk_offset);
        memory.write16(ss, static_cast<uint16_t>(sp + 2), rom_segment);
        return;
    }
    last_frame_ = frame;
    last_frame_host_ = stack;
    push_builtin_frame(stack);
}

// SP FFFEh puts the frame at FFF8h. Call it again after the program's segment or stack pointer
// changes; until then program_frame sees a different stack and gives nullptr.
void Machine::note_program_frame() {
    const auto sp = static_cast<uint16_t>(program.stack_pointer - interrupt_frame_bytes);
    program_frame_host_ = memory.run(program.psp_segment, sp, return_address_bytes);
    program_frame_stack_ = program_frame_host_ != nullptr ? program.stack() : 0;
}

// Two bytes here and four in far_call make the same six-byte frame as run_builtin; the flags' slot
// is reserved but not written.
void Machine::interrupt_through_vector(uint8_t number, Registers& regs) {
    // INT pushes the flags as well; the thunk returns like IRET would, with
    // the flags the routine left (as services that return status in CF do)
    regs.sp = static_cast<uint16_t>(regs.sp - flags_bytes);
    far_call(vector(number), regs);
    regs.sp = static_cast<uint16_t>(regs.sp + flags_bytes);
}

void Machine::install_builtin_service(uint8_t number, ServiceHandler handler) {
    const FarAddress entry =
        rom_thunk([handler](Machine& m, Registers& regs, FarAddress) { handler(m, regs); });
    set_vector(number, entry);
    // rom_thunk returns only the address, so the number is read back from the thunk's third and
    // fourth bytes. set_routine needs it to recognise the service when that number is registered
    // again.
    const auto routine_number = memory.read16(entry.segment, static_cast<uint16_t>(entry.offset + 2));
    builtins_[number] =
        BuiltinService{entry.offset | (static_cast<uint32_t>(entry.segment) << 16), routine_number, handler};
}

void Machine::install_service(uint8_t number, NativeRoutine routine) {
    set_vector(number, rom_thunk(std::move(routine)));
}

// Must count exactly what load_program appends. No entries give 1 + 2 + 14 + 1 = 18 bytes; a
// single "A=B" adds 4, making 22.
std::size_t environment_block_bytes(const std::vector<std::string>& environment) {
    std::size_t bytes = 1 + 2 + std::strlen(program_name) + 1;  // end, word count, name
    for (const std::string& entry : environment) {
        bytes += entry.size() + 1;
    }
    return bytes;
}

bool load_program(Machine& machine, const std::vector<std::string>& environment) {
    std::vector<uint8_t> block;
    for (const std::string& entry : environment) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(0);
    }
    // An empty string ends the entries; with no entries this zero is the whole list.
    block.push_back(0);
    // DOS 3+: a word count and the program's name follow the entries
    block.push_back(1);
    block.push_back(0);
    const std::string name = program_name;
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);
    if (block.size() > environment_limit) {
        return false;
    }
    uint16_t largest = 0;
    // Rounded up to whole paragraphs: 22 bytes take 2.
    const auto env_paragraphs = static_cast<uint16_t>((block.size() + paragraph_size - 1) / paragraph_size);
    const uint16_t env = machine.dos_memory.allocate(env_paragraphs, largest);
    if (env == 0) {
        return false;
    }
    machine.memory.write_block(env, 0, block.data(), block.size());
    const uint16_t psp = machine.dos_memory.allocate(program_paragraphs, largest);
    if (psp == 0) {
        // The environment block is given back so that a failed load keeps no memory;
        // machine.program has not been changed yet either.
        machine.dos_memory.release(env);
        return false;
    }
    // Has to come before the PSP words below, which it would erase.
    machine.memory.fill(psp, 0, 0, 0x10000);
    machine.memory.write16(psp, 0, psp_int20);
    // The first paragraph past the program's block: a PSP at 0200h stores 1200h.
    machine.memory.write16(psp, 2, static_cast<uint16_t>(psp + program_paragraphs));
    machine.memory.write16(psp, platform::psp_environment_segment, env);
    machine.program.psp_segment = psp;
    machine.program.environment_segment = env;
    machine.program.stack_pointer = initial_stack_pointer;
    machine.program.arena_start = psp_size;
    const uint32_t limit = 0x10000u - stack_reserve;
    // Added in 32 bits so that a large arena_bytes cannot wrap. The default 8000h ends the arena
    // at 8100h; FFFFh would give 100FFh and is cut to F000h, leaving the top 4 KiB to the stack.
    const uint32_t end = static_cast<uint32_t>(psp_size) + machine.options.arena_bytes;
    machine.program.arena_end = static_cast<uint16_t>(end < limit ? end : limit);
    return true;
}

void bind_machine(Machine* machine) { detail::bound_machine = machine; }

RunResult run_program(Machine& machine, int (*entry)()) {
    // A nonzero psp_segment means load_program has already run, so a caller wanting its own
    // environment loads first; otherwise the program gets an empty one.
    if (machine.program.psp_segment == 0 && !load_program(machine, {})) {
        throw MachineFault("not enough memory to load the program");
    }
    // Unbinds on every way out, including a MachineFault passing through, so active_machine is not
    // left with a pointer to a machine that may be gone. The exit event below is still traced with
    // the machine bound.
    struct Binding {
        explicit Binding(Machine* m) { bind_machine(m); }
        ~Binding() { bind_machine(nullptr); }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;
    } binding(&machine);
    try {
        platform::runtime_start();
        const int code = entry();
        platform::exit_program(static_cast<int16_t>(code));
    } catch (const ProgramExit& exit) {
        machine.trace_event("exit " + std::to_string(exit.code) + (exit.by_break ? " break" : ""));
        return RunResult{exit.code, exit.by_break};
    }
}

}  // namespace vpc
