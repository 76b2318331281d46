// Machine snapshots: ranges of memory copied out once and back per run.
#include "vpc/snapshot.h"

namespace vpc {

namespace {

// Copies four stretches of memory and the service state beside them in the constructor, and
// restore writes them back without changing the snapshot, so one snapshot serves any number of
// runs.
constexpr uint32_t low_memory_bytes = 0x0500;  // interrupt vectors, BIOS data
constexpr uint32_t program_block_bytes = 0x10000;
constexpr uint32_t environment_bytes = environment_limit;

uint32_t linear_of(uint16_t segment) { return static_cast<uint32_t>(segment) * paragraph_size; }

}  // namespace

MachineSnapshot::MachineSnapshot(const Machine& machine)
    : video_(machine.video),
      dos_memory_(machine.dos_memory),
      program_(machine.program),
      current_directory_(machine.dos_files.current_directory) {
    const uint32_t starts[] = {0, linear_of(machine.program.environment_segment),
                               linear_of(machine.program.psp_segment), linear_of(text_segment)};
    // Paired with starts by index, so an entry added to one needs its partner in the other. Ranges
    // may overlap: all are copied from the same unchanged machine, so shared bytes agree.
    const uint32_t sizes[] = {low_memory_bytes, environment_bytes, program_block_bytes, screen_bytes};
    for (std::size_t i = 0; i < sizeof starts / sizeof starts[0]; ++i) {
        const uint32_t start = starts[i];
        // A block that would run past the end of memory is cut short there.
        const uint32_t size = start + sizes[i] > memory_size ? memory_size - start : sizes[i];
        Range range{start, std::vector<uint8_t>(size)};
        machine.memory.copy_out(start, range.bytes.data(), size);
        ranges_.push_back(std::move(range));
    }
}

void MachineSnapshot::restore(Machine& machine) const {
    for (const Range& range : ranges_) {
        machine.memory.copy_in(range.start, range.bytes.data(), range.bytes.size());
    }
    // This also rewinds generation and bells, so the change count can go down here.
    machine.video = video_;
    machine.dos_memory = dos_memory_;
    machine.program = program_;
    // Handles, closed flags and queued keys are reset, not restored: whatever they held at the
    // snapshot is dropped too.
    machine.dos_files.handles.clear();
    machine.dos_files.current_directory = current_directory_;
    for (bool& closed : machine.dos_files.console_closed) {
        closed = false;
    }
    machine.keyboard.queue.clear();
}

}  // namespace vpc
