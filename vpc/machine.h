// The virtual PC: memory, native code reached through thunks, interrupt
// vectors, the state of the BIOS and DOS services, the keyboard, and the
// program that runs on it.
//
// Native code. The only code the machine runs is a native thunk: the bytes
// FE 38, a 16-bit routine number, then CB (RETF). A far call or an
// interrupt whose target holds a thunk of a registered routine runs that
// routine with the register image; any other target stops the machine with
// a MachineFault naming segment:offset.
//
// Memory map: 0000:0000 interrupt vectors; 0040:0000 BIOS data; DOS memory
// blocks from paragraph 0100h to 9FFFh (the resident and the program live
// there); B800:0000 the 80x25 text screen; F000:0000 the ROM thunks of the
// BIOS and DOS services.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "vpc/dos_files.h"
#include "vpc/dos_memory.h"
#include "vpc/keyboard.h"
#include "vpc/memory.h"
#include "vpc/video_bios.h"

namespace vpc {

using platform::FarAddress;
using platform::Registers;

class Machine;

constexpr uint8_t thunk_byte_0 = 0xFE;
constexpr uint8_t thunk_byte_1 = 0x38;
constexpr uint8_t retf_opcode = 0xCB;
constexpr uint16_t thunk_size = 5;

constexpr uint16_t rom_segment = 0xF000;
constexpr uint16_t first_dos_paragraph = 0x0100;
constexpr uint16_t return_thunk_offset = 0x0000;  // F000:0000, the RETF far calls return to
constexpr uint16_t flags_bytes = 2;               // INT pushes the flags,
constexpr uint16_t return_address_bytes = 4;      // then CS and IP
constexpr uint16_t interrupt_frame_bytes = flags_bytes + return_address_bytes;
constexpr uint16_t end_of_conventional = 0xA000;  // first paragraph past it

using platform::break_interrupt;
using platform::dos_interrupt;
using platform::video_interrupt;

// A native routine: gets the machine, the register image (changes are what
// the caller sees) and the address it was entered at.
using NativeRoutine = std::function<void(Machine&, Registers&, FarAddress entered_at)>;

// The machine stopped as a crash would stop real hardware.
struct MachineFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program ended through INT 21h 4Ch (or DOS's Ctrl-C handling).
struct ProgramExit {
    uint8_t code;
    bool by_break;
};

// The program waited for a key and no more keys will come.
struct KeysExhausted {};

// Where the running program lives.
struct ProgramInfo {
    uint16_t psp_segment;    // also its data, code and stack segment
    uint16_t stack_pointer;  // SP while the program runs
    uint16_t environment_segment;
    uint16_t arena_start;  // offsets of the run-time's arena
    uint16_t arena_end;

    // SS:SP while the program runs, as one number to compare (the bytes of
    // the first two fields).
    uint32_t stack() const {
        uint32_t both = 0;
        std::memcpy(&both, this, sizeof both);
        return both;
    }
};
static_assert(offsetof(ProgramInfo, stack_pointer) == sizeof(uint16_t), "stack() reads the first two fields");

struct MachineOptions {
    uint8_t video_mode = platform::video_mode_colour_text;
    // the code page of the character generator: the glyphs the screen shows
    uint16_t code_page = 437;
    // bytes of the program's data segment given to the run-time's arena
    uint16_t arena_bytes = 0x8000;
};

class Machine {
public:
    explicit Machine(const MachineOptions& options = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory memory;
    VideoState video;
    Keyboard keyboard;
    DosMemory dos_memory;
    DosFiles dos_files;
    ProgramInfo program{};
    MachineOptions options;

    // The ROM thunk made for each Ctrl-C routine of the program, so that
    // installing the same routine again reuses it.
    std::map<platform::BreakRoutine, FarAddress> break_entries;

    // Event log (--trace); empty when nobody listens. Build an event's text
    // only when tracing() is true.
    std::function<void(const std::string&)> trace;
    bool tracing() const { return static_cast<bool>(trace); }
    void trace_event(const std::string& line) {
        if (trace) {
            trace(line);
        }
    }

    // ---- native code
    // Registers a routine under a fresh number and returns the number.
    uint16_t register_native(NativeRoutine routine);
    // Registers a routine under a fixed number (for images kept in files).
    void register_native_at(uint16_t number, NativeRoutine routine);
    void write_thunk(uint16_t segment, uint16_t offset, uint16_t number);
    // A thunk in the ROM area for routine; returns its address. A
    // MachineFault when the ROM area has no room left.
    FarAddress rom_thunk(NativeRoutine routine);

    // Far call: pushes the return address on SS:SP of the image, runs the
    // code at target, pops it again as RETF would.
    void far_call(FarAddress target, Registers& regs);

    // ---- interrupts, through the vector table
    FarAddress vector(uint8_t number) const;
    void set_vector(uint8_t number, FarAddress address);
    // Software interrupt: runs the code the vector points at. A built-in
    // service whose vector still points at its thunk is run here, inline:
    // the program's usual calls cost no look-up.
    void interrupt(uint8_t number, Registers& regs) {
        if (const ServiceHandler handler = bound_service(number)) {
            run_builtin(regs, [this, handler](Registers& r) { handler(*this, r); });
            return;
        }
        interrupt_through_vector(number, regs);
    }
    // Points vector number at a ROM thunk of routine.
    void install_service(uint8_t number, NativeRoutine routine);
    // The same for one of the machine's own services, a plain function: an
    // interrupt through the vector while it still points at that thunk
    // calls it straight away (the thunk is taken as ROM: bytes a program
    // writes over it change nothing), until its routine number is
    // registered again.
    using ServiceHandler = void (*)(Machine&, Registers&);
    void install_builtin_service(uint8_t number, ServiceHandler handler);
    // The built-in service that an interrupt through vector number runs
    // now: its handler while the vector (read from the table, which a
    // program may have hooked) still points at the service's thunk, else
    // nullptr.
    ServiceHandler bound_service(uint8_t number) const {
        const BuiltinService& service = builtins_[number];
        return vector_bits(number) == service.entry_vector ? service.handler : nullptr;
    }
    // What INT and the thunk's RETF do around a routine known in advance:
    // the flags' slot and the return address (the ROM's RETF) pushed, the
    // routine run (run(regs)), the frame taken off again.
    template <typename Run>
    void run_builtin(Registers& regs, Run run) {
        regs.sp = static_cast<uint16_t>(regs.sp - interrupt_frame_bytes);
        push_builtin_frame(regs.ss, regs.sp);
        run(regs);
        regs.sp = static_cast<uint16_t>(regs.sp + interrupt_frame_bytes);
    }
    // The bytes INT leaves for a built-in service: its return address (the
    // ROM's RETF) at SS:SP, SP being what INT left (the flags' slot above
    // it is not written).
    void push_builtin_frame(uint16_t ss, uint16_t sp) {
        const uint32_t frame = (static_cast<uint32_t>(ss) << 16) | sp;
        if (frame == last_frame_) {
            push_builtin_frame(last_frame_host_);
            return;
        }
        push_frame_elsewhere(frame);
    }
    // The same where it lies in one run: stack, its place in memory.
    static void push_builtin_frame(uint8_t* stack) {
        std::memcpy(stack, builtin_return_address, return_address_bytes);
    }
    // Where the frame of a built-in service lies in memory when the program
    // makes the interrupt on its own stack (SS:SP the program's, as the
    // register contract enters): kept by note_program_frame, nullptr while
    // the program's stack is not the one noted, or its frame wraps.
    uint8_t* program_frame() const {
        return program.stack() == program_frame_stack_ ? program_frame_host_ : nullptr;
    }
    void note_program_frame();
    // Any other interrupt: a far call through the vector, the flags pushed.
    void interrupt_through_vector(uint8_t number, Registers& regs);

private:
    const NativeRoutine* find_routine(uint16_t number);
    void set_routine(uint16_t number, NativeRoutine routine);

    // Every routine registered stays with the machine, so that a call in
    // progress keeps its routine even when its number is registered again
    // meanwhile; by_number_ names the current routine of each number, and
    // cache_ holds the ones last called, by the number's low byte.
    struct CachedRoutine {
        uint16_t number = 0;
        const NativeRoutine* routine = nullptr;
    };
    static constexpr std::size_t routine_cache_size = 256;
    std::vector<std::unique_ptr<const NativeRoutine>> kept_routines_;
    std::map<uint16_t, const NativeRoutine*> by_number_;
    std::array<CachedRoutine, routine_cache_size> cache_{};
    struct BuiltinService {
        uint32_t entry_vector = 0;  // its thunk's address as the vector holds it: segment high, offset low
        uint16_t number = 0;        // of its routine
        ServiceHandler handler = nullptr;
    };
    static constexpr std::size_t vector_count = 256;
    std::array<BuiltinService, vector_count> builtins_{};
    // Vector number's four bytes as one little-endian number: segment high,
    // offset low. The table lies at the bottom of memory, so no offset wraps.
    uint32_t vector_bits(uint8_t number) const {
        const uint8_t* v = memory.host(static_cast<uint32_t>(number) * platform::vector_bytes);
        return static_cast<uint32_t>(v[0]) | (static_cast<uint32_t>(v[1]) << 8) |
               (static_cast<uint32_t>(v[2]) << 16) | (static_cast<uint32_t>(v[3]) << 24);
    }
    // The frame at SS:SP (frame: SS high, SP low) other than the last one:
    // a frame whose four bytes lie in one run is kept with its place, as
    // the program's interrupts all push theirs at the same SS:SP; one that
    // wraps the segment or memory's end is written byte by byte.
    void push_frame_elsewhere(uint32_t frame);
    // the frame's four bytes: the return address, offset then segment
    static constexpr uint8_t builtin_return_address[return_address_bytes] = {
        static_cast<uint8_t>(return_thunk_offset & 0xFF), static_cast<uint8_t>(return_thunk_offset >> 8),
        static_cast<uint8_t>(rom_segment & 0xFF), static_cast<uint8_t>(rom_segment >> 8)};
    // an SP past 0xFFFC never lies in one run, so no frame matches at first
    uint32_t last_frame_ = 0xFFFFFFFF;
    uint8_t* last_frame_host_ = nullptr;
    uint32_t program_frame_stack_ = 0;  // SS 0 is no program's: nothing noted at first
    uint8_t* program_frame_host_ = nullptr;
    uint16_t next_number_ = 0x1000;
    uint32_t next_rom_offset_ = 0x0800;  // past 0xFFFF once the ROM is full
};

[[gnu::always_inline]] inline void video_teletype_char(Machine& m, uint8_t c) {
    VideoState& v = m.video;
    if (teletype_acts(c) || v.cursor_row >= screen_rows || v.cursor_column + 1 >= screen_columns) {
        video_teletype(m, c);
        return;
    }
    // what video_teletype does for it: the character in, the attribute kept
    m.memory.write8(text_segment, static_cast<uint16_t>(cell_offset(v.cursor_row, v.cursor_column)), c);
    ++v.cursor_column;
    ++v.generation;
}

// INT 10h as video_service runs it, for a caller that reaches the service
// straight: setting the cursor, the program's call for each key, inline;
// the other functions out of line.
inline void video_service_inline(Machine& m, Registers& regs) {
    if (regs.ah() != platform::video_function::set_cursor_position) {
        video_service_seldom(m, regs);
    } else if (regs.bh() == 0) {
        m.video.cursor_row = regs.dh();
        m.video.cursor_column = regs.dl();
        ++m.video.generation;
    }
}

// Installs the BIOS and DOS services (video_bios.cpp, dos.cpp).
void install_video_bios(Machine& machine);
void install_dos(Machine& machine);

// The bytes of the environment block that load_program builds from
// entries, and the most DOS lets it hold.
constexpr std::size_t environment_limit = 0x8000;
std::size_t environment_block_bytes(const std::vector<std::string>& environment);

// Builds the program's memory: the environment block from entries
// ("NAME=VALUE", in order) and a 64 KiB block whose first 256 bytes are the
// PSP; the data segment is the PSP's segment. Returns false when memory is
// short.
bool load_program(Machine& machine, const std::vector<std::string>& environment);

// How a run ended.
struct RunResult {
    int exit_code;  // 0 to 255
    bool by_break;  // ended by DOS's own Ctrl-C handling
};

// Runs entry as the program on machine: binds the platform core to it,
// starts the run-time and calls entry; a return from entry exits with its
// value. MachineFault and KeysExhausted pass through to the caller.
RunResult run_program(Machine& machine, int (*entry)());

// The machine the platform core is bound to while a program runs.
namespace detail {
extern Machine* bound_machine;
[[noreturn]] void no_machine_bound();
}  // namespace detail
inline Machine& active_machine() {
    if (detail::bound_machine == nullptr) {
        detail::no_machine_bound();
    }
    return *detail::bound_machine;
}
void bind_machine(Machine* machine);

}  // namespace vpc
