// The register contract as a program sees it on the virtual PC: for an
// interrupt, an interrupt with segments and a far call, which registers
// the callee finds loaded from the caller's image, and which of those it
// changes come back to the caller.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/pc.h"
#include "vpc/machine.h"

namespace {

using platform::Registers;

constexpr uint8_t test_interrupt = 0x60;
constexpr uint16_t flags_left = platform::flag_carry | platform::flag_zero;

enum class Transfer { interrupt, interrupt_segments, far_call };

// Every register of an image, in one order, for comparing whole images.
std::array<uint16_t, 12> fields(const Registers& r) {
    return {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.ss, r.sp, r.flags};
}
constexpr std::array<const char*, 12> field_names{"ax", "bx", "cx", "dx", "si", "di",
                                                  "bp", "ds", "es", "ss", "sp", "flags"};

Registers caller_image() {
    Registers r{};
    r.ax = 0x1101;
    r.bx = 0x2202;
    r.cx = 0x3303;
    r.dx = 0x4404;
    r.si = 0x5505;
    r.di = 0x6606;
    r.bp = 0x7707;
    r.ds = 0x8808;
    r.es = 0x9909;
    r.ss = 0xAA0A;
    r.sp = 0xBB0B;
    return r;
}

struct Observed {
    Transfer transfer;
    Registers entered{};  // what the callee found
    Registers after{};    // the caller's image on return
};

Observed* running = nullptr;
platform::FarAddress routine{};

int program() {
    Registers r = caller_image();
    switch (running->transfer) {
    case Transfer::interrupt: platform::interrupt(test_interrupt, r); break;
    case Transfer::interrupt_segments: platform::interrupt_segments(test_interrupt, r); break;
    case Transfer::far_call: platform::far_call(routine, r); break;
    }
    running->after = r;
    return 0;
}

Observed run(Transfer transfer) {
    vpc::Machine m;
    Observed result{transfer};
    routine = m.rom_thunk([&result](vpc::Machine&, Registers& regs, platform::FarAddress) {
        result.entered = regs;
        // the callee changes everything it can
        const uint16_t ss = regs.ss;
        const uint16_t sp = regs.sp;
        regs = Registers{0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0xA006,
                         0xA007, 0xA008, 0xA009, ss,     sp,     flags_left};
    });
    m.set_vector(test_interrupt, routine);
    running = &result;
    vpc::run_program(m, program);
    running = nullptr;
    return result;
}

struct Expected {
    Transfer transfer;
    const char* name;
    const char* loaded;    // registers the callee finds as the caller had them
    const char* returned;  // registers the caller gets back from the callee
};

bool listed(const char* list, const std::string& name) {
    return (std::string(" ") + list + " ").find(" " + name + " ") != std::string::npos;
}

TEST(RegisterContract, EachTransferLoadsAndGivesBackItsRegisters) {
    const Expected cases[] = {
        {Transfer::interrupt, "interrupt", "ax bx cx dx si di", "ax bx cx dx si di flags"},
        {Transfer::interrupt_segments, "interrupt_segments", "ax bx cx dx si di ds es",
         "ax bx cx dx si di ds es flags"},
        {Transfer::far_call, "far_call", "ax bx cx dx si di bp ds es",
         "ax bx cx dx si di bp ds es ss sp flags"},
    };
    const auto before = fields(caller_image());
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        const Observed r = run(c.transfer);
        const auto entered = fields(r.entered);
        const auto after = fields(r.after);
        for (std::size_t i = 0; i < field_names.size(); ++i) {
            const std::string name = field_names[i];
            SCOPED_TRACE(name);
            if (listed(c.loaded, name)) {
                EXPECT_EQ(entered[i], before[i]);
            } else if (name != "ss" && name != "sp" && name != "flags") {
                EXPECT_NE(entered[i], before[i]);  // never the caller's stray value
            }
            if (!listed(c.returned, name)) {
                EXPECT_EQ(after[i], before[i]);
            }
        }
        // what does come back is what the callee left (SS and SP as the
        // far return left them)
        if (listed(c.returned, "ax")) {
            EXPECT_EQ(r.after.ax, 0xA001);
            EXPECT_EQ(r.after.di, 0xA006);
            EXPECT_EQ(r.after.flags, flags_left);
        }
        if (listed(c.returned, "ds")) {
            EXPECT_EQ(r.after.ds, 0xA008);
            EXPECT_EQ(r.after.es, 0xA009);
        }
        // not loaded: DS and ES are the program's data segment, BP is 0
        if (!listed(c.loaded, "ds")) {
            EXPECT_EQ(r.entered.ds, r.entered.ss);
            EXPECT_EQ(r.entered.es, r.entered.ss);
        }
        if (!listed(c.loaded, "bp")) {
            EXPECT_EQ(r.entered.bp, 0);
        }
    }
}

}  // namespace
