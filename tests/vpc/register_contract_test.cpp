// The register contract as a program sees it on the virtual PC: for an
// interrupt, an interrupt with segments and a far call, which registers
// the callee finds loaded from the caller's image, and which of those it
// changes come back to the caller; and the machine's own video BIOS and
// DOS, which the program's interrupts reach straight, keeping to it as a
// service reached through its vector does.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "vpc/dos_services.h"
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

// ---- the machine's own services

// Calls of the program's kinds, each on an image whose registers the
// contract does not load hold stray values; DX names the text of a 40h
// write by its place in the text below.
struct ServiceCall {
    uint8_t number;
    uint16_t ax, bx, cx, dx;
};
constexpr char service_text[] = "ab\tc\r\nd";
constexpr uint16_t tab_at = 2;
constexpr ServiceCall service_calls[] = {
    {0x10, 0x0200, 0x0000, 0, 0x0503},              // set the cursor
    {0x10, 0x0200, 0x0100, 0, 0x0101},              // on another page: ignored
    {0x10, 0x0300, 0x0000, 0, 0},                   // read it back
    {0x10, 0x0E41, 0x0000, 0, 0},                   // teletype
    {0x21, 0x4000, 1, 1, 0},                        // one character to standard output
    {0x21, 0x4000, 1, 1, tab_at},                   // a tab
    {0x21, 0x4000, 2, sizeof service_text - 1, 0},  // a text with controls, to standard error
    {0x21, 0x4000, 7, 1, 0},                        // a handle that is not open
    {0x21, 0x0600, 0, 0, 'x'},                      // 06h writes
    {0x21, 0x0600, 0, 0, 0x00FF},                   // 06h reads the queued key
    {0x21, 0x0800, 0, 0, 0},                        // 08h takes the next
    {0x21, 0x0600, 0, 0, 0x00FF},                   // 06h finds none
    {0x21, 0x3000, 0, 0, 0},                        // a function DOS does not have
    {0x10, 0x0F00, 0x0000, 0, 0},                   // read the video mode
};
constexpr std::size_t service_call_count = std::size(service_calls);

// What a call left: the caller's registers, the cursor, the return address
// INT put on the program's stack, the screen, the keys still queued.
struct ServiceResult {
    std::array<uint16_t, 12> registers{};
    uint8_t row = 0, column = 0;
    uint16_t return_offset = 0, return_segment = 0;
    std::string screen;
    std::size_t keys = 0;
    bool operator==(const ServiceResult&) const = default;
};
std::vector<ServiceResult> service_results;

int service_program() {
    vpc::Machine& m = vpc::active_machine();
    auto* text = static_cast<char*>(platform::fixed_storage(sizeof service_text));
    platform::copy_bytes(text, service_text, sizeof service_text);
    const uint16_t frame = static_cast<uint16_t>(m.program.stack_pointer - vpc::interrupt_frame_bytes);
    for (const ServiceCall& c : service_calls) {
        m.memory.write16(platform::data_segment(), frame, 0xDEAD);
        m.memory.write16(platform::data_segment(), static_cast<uint16_t>(frame + 2), 0xBEEF);
        Registers r = caller_image();
        r.ax = c.ax;
        r.bx = c.bx;
        r.cx = c.cx;
        r.dx = c.number == 0x21 && (c.ax >> 8) == 0x40
                   ? static_cast<uint16_t>(platform::data_offset(text) + c.dx)
                   : c.dx;
        platform::interrupt(c.number, r);
        ServiceResult seen;
        seen.registers = fields(r);
        seen.row = m.video.cursor_row;
        seen.column = m.video.cursor_column;
        seen.return_offset = m.memory.read16(platform::data_segment(), frame);
        seen.return_segment = m.memory.read16(platform::data_segment(), static_cast<uint16_t>(frame + 2));
        std::vector<char> cells(vpc::screen_bytes);
        m.memory.read_block(vpc::text_segment, 0, cells.data(), cells.size());
        seen.screen.assign(cells.begin(), cells.end());
        seen.keys = m.keyboard.queue.size();
        service_results.push_back(seen);
    }
    return 0;
}

// The calls above on a machine whose video and DOS vectors are its own, or
// hooked by a routine that hands each call to the same service.
std::vector<ServiceResult> run_service_calls(bool hooked, int& handed_on) {
    vpc::Machine m;
    m.keyboard.queue = {'k', 'q'};
    if (hooked) {
        m.set_vector(platform::video_interrupt,
                     m.rom_thunk([&handed_on](vpc::Machine& machine, Registers& regs, platform::FarAddress) {
                         ++handed_on;
                         vpc::video_service(machine, regs);
                     }));
        m.set_vector(platform::dos_interrupt,
                     m.rom_thunk([&handed_on](vpc::Machine& machine, Registers& regs, platform::FarAddress) {
                         ++handed_on;
                         vpc::dos_service(machine, regs);
                     }));
    }
    service_results.clear();
    vpc::run_program(m, service_program);
    return service_results;
}

TEST(RegisterContract, TheMachinesOwnServicesActAsThroughTheirVectors) {
    int straight_handed_on = 0;
    int hooked_handed_on = 0;
    const std::vector<ServiceResult> straight = run_service_calls(false, straight_handed_on);
    const std::vector<ServiceResult> hooked = run_service_calls(true, hooked_handed_on);
    EXPECT_EQ(straight_handed_on, 0);
    // a hooked vector is honoured: every call reached the hook, and the
    // run-time's exit (4Ch) too
    EXPECT_EQ(hooked_handed_on, static_cast<int>(service_call_count) + 1);
    ASSERT_EQ(straight.size(), service_call_count);
    ASSERT_EQ(hooked.size(), service_call_count);
    for (std::size_t i = 0; i < service_call_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(straight[i].registers, hooked[i].registers);
        EXPECT_EQ(straight[i].row, hooked[i].row);
        EXPECT_EQ(straight[i].column, hooked[i].column);
        EXPECT_EQ(straight[i].screen, hooked[i].screen);
        EXPECT_EQ(straight[i].keys, hooked[i].keys);
        // INT's return address, as a built-in service's ROM thunk has it
        EXPECT_EQ(straight[i].return_offset, vpc::return_thunk_offset);
        EXPECT_EQ(straight[i].return_segment, vpc::rom_segment);
        EXPECT_EQ(hooked[i].return_offset, vpc::return_thunk_offset);
        EXPECT_EQ(hooked[i].return_segment, vpc::rom_segment);
        // what the contract does not return is the caller's own
        const auto before = fields(caller_image());
        for (std::size_t f = 6; f < 11; ++f) {  // bp, ds, es, ss, sp
            EXPECT_EQ(straight[i].registers[f], before[f]) << field_names[f];
        }
    }
    // the texts came from the data segment, not from the image's stray DS
    const auto row = [&straight](int r) {
        std::string text;
        for (int c = 0; c < vpc::screen_columns; ++c) {
            text.push_back(straight.back().screen[vpc::cell_offset(r, c)]);
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(5), "   Aa   ab      c");
    EXPECT_EQ(row(6), "dx");
}

}  // namespace
