// INT 21h on the virtual PC: the dispatcher, and the vector (25h, 35h),
// memory (48h, 49h, 4Ah) and terminate (4Ch) functions. DOS's own Ctrl-C
// routine on vector 23h ends the program.
#include <string>

#include "vpc/dos_services.h"

namespace vpc {

namespace {

namespace fn = platform::dos_function;

void allocate(Machine& m, Registers& regs) {
    uint16_t largest = 0;
    const uint16_t segment = m.dos_memory.allocate(regs.bx, largest);
    if (segment == 0) {
        regs.bx = largest;
        dos_fail(regs, platform::dos_error_insufficient_memory);
        return;
    }
    regs.ax = segment;
    regs.set_carry(false);
}

void release(Machine& m, Registers& regs) {
    if (!m.dos_memory.release(regs.es)) {
        dos_fail(regs, platform::dos_error_invalid_block);
        return;
    }
    regs.set_carry(false);
}

void resize(Machine& m, Registers& regs) {
    uint16_t largest = 0;
    if (m.dos_memory.blocks.count(regs.es) == 0) {
        dos_fail(regs, platform::dos_error_invalid_block);
        return;
    }
    if (!m.dos_memory.resize(regs.es, regs.bx, largest)) {
        regs.bx = largest;
        dos_fail(regs, platform::dos_error_insufficient_memory);
        return;
    }
    regs.set_carry(false);
}

}  // namespace

// The functions a program calls seldom (the table, out of line so that
// the calls for each key pay nothing for it).
[[gnu::noinline]] void dos_service_seldom(Machine& m, Registers& regs) {
    switch (regs.ah()) {
    case fn::set_vector: m.set_vector(regs.al(), FarAddress{regs.dx, regs.ds}); break;
    case fn::get_vector: {
        const FarAddress v = m.vector(regs.al());
        regs.bx = v.offset;
        regs.es = v.segment;
        break;
    }
    case fn::open: dos_open(m, regs); break;
    case fn::close: dos_close(m, regs); break;
    case fn::read: dos_read(m, regs); break;
    case fn::ioctl: dos_ioctl(m, regs); break;
    case fn::allocate: allocate(m, regs); break;
    case fn::release: release(m, regs); break;
    case fn::resize: resize(m, regs); break;
    case fn::exec:
        if (regs.al() == fn::exec_load_overlay) {
            dos_load_overlay(m, regs);
        } else {
            dos_fail(regs, platform::dos_error_invalid_function);
        }
        break;
    case fn::terminate: throw ProgramExit{regs.al(), false};
    default: dos_fail(regs, platform::dos_error_invalid_function); break;
    }
}

void dos_service(Machine& m, Registers& regs) {
    // the program's calls for each key, ahead of the table
    const uint8_t function = regs.ah();
    if (function == fn::write) {
        dos_write(m, regs);
    } else if (function == fn::direct_console) {
        dos_direct_console(m, regs);
    } else if (function == fn::input_no_echo) {
        dos_input_no_echo(m, regs);
    } else {
        dos_service_seldom(m, regs);
    }
}

void install_dos(Machine& machine) {
    machine.install_builtin_service(dos_interrupt, dos_service);
    // DOS's own Ctrl-C handling: end the program
    machine.install_service(break_interrupt, [](Machine&, Registers&, FarAddress) {
        throw ProgramExit{0, true};
    });
}

}  // namespace vpc
