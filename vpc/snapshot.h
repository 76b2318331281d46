// A machine put back to a state taken once, for running many short programs
// on one machine (fuzzing, benchmarks) without building it again. Only what
// a program run can change is kept: the interrupt vectors and the BIOS data,
// the program's environment and block, the text screen, and the state of
// the BIOS and DOS services beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vpc/machine.h"

namespace vpc {

class MachineSnapshot {
public:
    // Takes the state of machine, whose program must be loaded.
    explicit MachineSnapshot(const Machine& machine);

    // Puts machine back as it was taken: memory ranges, services, the
    // program's place; files a run left open are closed, the keyboard is
    // emptied. Routines registered since stay registered.
    void restore(Machine& machine) const;

private:
    struct Range {
        uint32_t start;  // linear address
        std::vector<uint8_t> bytes;
    };
    std::vector<Range> ranges_;
    VideoState video_;
    DosMemory dos_memory_;
    ProgramInfo program_;
    std::string current_directory_;
};

}  // namespace vpc
