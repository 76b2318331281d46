// A virtual PC for calling the catalogue directly: a drive mounted at a
// fixture folder, a current directory, an environment, the run-time
// started, and a record of every name handed to INT 21h 3Dh.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "platform/core.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace catalogue_test {

constexpr uint8_t dos_open_function = 0x3D;
constexpr std::size_t dos_name_limit = 128;

struct MachineSetup {
    std::string drive;
    std::string current_directory = "\\";
    std::vector<std::string> environment{};
    vpc::MachineOptions options{};
};

struct CatalogueMachine {
    vpc::Machine machine;
    std::vector<std::string> opens;  // names given to the open function, in order

    explicit CatalogueMachine(const MachineSetup& setup) : machine(setup.options) {
        std::string error;
        EXPECT_TRUE(vpc::mount_drive(machine, setup.drive, error)) << error;
        EXPECT_TRUE(vpc::set_current_directory(machine, setup.current_directory, error)) << error;
        EXPECT_TRUE(vpc::load_program(machine, setup.environment));
        const platform::FarAddress dos = machine.vector(vpc::dos_interrupt);
        machine.install_service(vpc::dos_interrupt, [this, dos](vpc::Machine& m, platform::Registers& regs,
                                                                platform::FarAddress) {
            if (regs.ah() == dos_open_function) {
                opens.push_back(m.memory.read_text(regs.ds, regs.dx, dos_name_limit));
            }
            // on to DOS as INT would: flags, then the far return
            regs.sp = static_cast<uint16_t>(regs.sp - 2);
            m.far_call(dos, regs);
            regs.sp = static_cast<uint16_t>(regs.sp + 2);
        });
        vpc::bind_machine(&machine);
        platform::runtime_start();
        silbora::reset_message_catalog();
    }
    ~CatalogueMachine() { vpc::bind_machine(nullptr); }
    CatalogueMachine(const CatalogueMachine&) = delete;
    CatalogueMachine& operator=(const CatalogueMachine&) = delete;

    std::size_t open_files() const { return machine.dos_files.handles.size(); }
};

// The largest block the run-time's heap can give at the moment.
inline std::size_t largest_block() {
    std::size_t low = 0;
    std::size_t high = 0x10000;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        void* block = platform::heap_allocate(mid);
        if (block != nullptr) {
            platform::heap_release(block);
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

}  // namespace catalogue_test
