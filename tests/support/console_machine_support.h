// A virtual PC with the run-time started, for calling the console
// operations directly, with a log of the registers each INT 10h and
// INT 21h call was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core.h"
#include "vpc/machine.h"

namespace console_test {

// Sets up a virtual PC whose INT 10h and INT 21h handlers are wrapped, so that each call's AX, BX,
// CX and DX are logged before the earlier handler does the work. The constructor loads a program,
// hooks both interrupts, binds the machine and starts the run-time, then empties the logs, leaving
// a test only its own calls. Screen cells are read and written straight in text memory and keys go
// straight into the queue, so neither adds to the logs.
struct Call {
    uint16_t ax, bx, cx, dx;
    bool operator==(const Call& o) const { return ax == o.ax && bx == o.bx && cx == o.cx && dx == o.dx; }
};

// GoogleTest finds this by argument-dependent lookup and prints calls with it when a comparison
// fails. The text is always 33 characters, so the buffer has room.
inline std::ostream& operator<<(std::ostream& out, const Call& c) {
    char text[48];
    std::snprintf(text, sizeof text, "{AX=%04X BX=%04X CX=%04X DX=%04X}", c.ax, c.bx, c.cx, c.dx);
    return out << text;
}

struct ConsoleMachine {
    vpc::Machine machine;
    std::vector<Call> video_calls;
    std::vector<Call> dos_calls;

    explicit ConsoleMachine(uint8_t video_mode = 3) : machine(vpc::MachineOptions{video_mode}) {
        EXPECT_TRUE(vpc::load_program(machine, {}));
        log_calls(vpc::video_interrupt, video_calls);
        log_calls(vpc::dos_interrupt, dos_calls);
        vpc::bind_machine(&machine);
        platform::runtime_start();
        video_calls.clear();
        dos_calls.clear();
    }
    // Runs before the members are destroyed, so the binding never points at a dead machine.
    ~ConsoleMachine() { vpc::bind_machine(nullptr); }
    // The installed handlers hold references to this object's logs, which a copy would not
    // redirect.
    ConsoleMachine(const ConsoleMachine&) = delete;
    ConsoleMachine& operator=(const ConsoleMachine&) = delete;

    void log_calls(uint8_t number, std::vector<Call>& log) {
        // Read before installing, or the handler would forward to itself.
        const platform::FarAddress service = machine.vector(number);
        machine.install_service(
            number, [&log, service](vpc::Machine& m, platform::Registers& regs, platform::FarAddress) {
                log.push_back(Call{regs.ax, regs.bx, regs.cx, regs.dx});
                // on to the service as INT would: flags, then the far return
                regs.sp = static_cast<uint16_t>(regs.sp - 2);
                m.far_call(service, regs);
                regs.sp = static_cast<uint16_t>(regs.sp + 2);
            });
    }

    // A cell is two bytes, character then attribute: row 1, column 2 is at (80 + 2) * 2 = 164, its
    // attribute at 165.
    uint8_t character(int row, int column) const {
        return machine.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * 80 + column) * 2));
    }
    uint8_t attribute(int row, int column) const {
        return machine.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * 80 + column) * 2 + 1));
    }
    void put(int row, int column, uint8_t character, uint8_t attribute) {
        machine.memory.write8(vpc::text_segment, static_cast<uint16_t>((row * 80 + column) * 2), character);
        machine.memory.write8(vpc::text_segment, static_cast<uint16_t>((row * 80 + column) * 2 + 1),
                              attribute);
    }
    // Trailing blanks stay, and a range past column 79 runs on into the next row.
    std::string row_text(int row, int from = 0, int count = 80) const {
        std::string s;
        for (int c = from; c < from + count; ++c) {
            s.push_back(static_cast<char>(character(row, c)));
        }
        return s;
    }
    void fill_screen(uint8_t character, uint8_t attribute) {
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                put(r, c, character, attribute);
            }
        }
    }
    // Appends, so keys already queued are read first.
    void keys(const std::vector<uint8_t>& bytes) {
        machine.keyboard.queue.insert(machine.keyboard.queue.end(), bytes.begin(), bytes.end());
    }
};

}  // namespace console_test
