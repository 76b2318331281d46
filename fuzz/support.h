// What every fuzz target shares: how a finding ends the run, the folder a
// target keeps its files in, and how it writes one of them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "vpc/machine.h"

namespace fuzz {

// A finding: "TARGET: why" on standard error, then abort, so that libFuzzer
// keeps the input. TARGET is the executable's name (pattern_walk_fuzz).
[[noreturn]] void fail(std::string_view why);

// The target's own folder, in memory where the host has /dev/shm, made on
// the first call and removed when the run ends (not after a finding: what
// a failed input found is left to look at).
const std::filesystem::path& scratch_folder();

// The file at path made to hold exactly bytes; any error is a finding.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Runs one input on the virtual PC: a fault of the machine is a finding.
template <typename Run>
void on_machine(Run run) {
    try {
        run();
    } catch (const vpc::MachineFault& fault) {
        fail(fault.what());
    }
}

}  // namespace fuzz
