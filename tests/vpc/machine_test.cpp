// The machine's contracts under everything else: DOS memory blocks (48h,
// 49h, 4Ah) running short, vectors through 25h and 35h, far calls to
// memory that holds no code, and the frame a built-in service's interrupt
// pushes.
#include <gtest/gtest.h>

#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

constexpr uint16_t allocate = 0x4800;
constexpr uint16_t release = 0x4900;
constexpr uint16_t resize = 0x4A00;
constexpr uint16_t scratch_stack_segment = 0x0060;  // below DOS memory
constexpr uint16_t scratch_stack_top = 0x0200;
constexpr uint16_t conventional_paragraphs = vpc::end_of_conventional - vpc::first_dos_paragraph;

Registers call(vpc::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t es = 0, uint16_t dx = 0,
               uint16_t ds = 0) {
    Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    r.ds = ds;
    r.es = es;
    r.ss = scratch_stack_segment;
    r.sp = scratch_stack_top;
    m.interrupt(vpc_test::dos, r);
    return r;
}

TEST(DosMemory, ExhaustionReportsTheLargestBlock) {
    vpc::Machine m;
    Registers r = call(m, allocate, 0xFFFF);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(r.bx, conventional_paragraphs);

    const uint16_t a = call(m, allocate, 0x1000).ax;
    const uint16_t b = call(m, allocate, 0x1000).ax;
    EXPECT_EQ(a, vpc::first_dos_paragraph);
    EXPECT_EQ(b, a + 0x1000);
    EXPECT_FALSE(call(m, release, 0, a).carry());
    r = call(m, allocate, 0xFFFF);
    EXPECT_EQ(r.bx, conventional_paragraphs - 0x2000);  // the run after b beats the hole
    EXPECT_FALSE(call(m, allocate, r.bx).carry());
    r = call(m, allocate, 0x1001);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(r.bx, 0x1000);  // only the hole is left
    r = call(m, allocate, 0x1000);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, a);  // first fit
    r = call(m, allocate, 1);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.bx, 0);

    // 49h and 4Ah on a segment that is no block; 4Ah past the next block
    for (uint16_t ax : {release, resize}) {
        r = call(m, ax, 1, 0x1234);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, 9) << std::hex << ax;
    }
    r = call(m, resize, 0x1001, a);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(r.bx, 0x1000);
    EXPECT_FALSE(call(m, resize, 0x0800, a).carry());
    r = call(m, allocate, 0x0800);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, a + 0x0800);  // the freed tail is free again
}

TEST(Vectors, SetThenGetRoundTrip) {
    vpc::Machine m;
    const platform::FarAddress dos_own = m.vector(vpc::break_interrupt);
    Registers r = call(m, 0x3523);
    EXPECT_EQ(r.es, dos_own.segment);
    EXPECT_EQ(r.bx, dos_own.offset);
    call(m, 0x2523, 0, 0, 0x0067, 0x2345);
    r = call(m, 0x3523);
    EXPECT_EQ(r.es, 0x2345);
    EXPECT_EQ(r.bx, 0x0067);
    EXPECT_EQ(m.memory.read16(0, 0x23 * 4), 0x0067);  // in the table in memory
    EXPECT_EQ(m.memory.read16(0, 0x23 * 4 + 2), 0x2345);
}

TEST(FarCall, MemoryWithoutCodeFaultsNamingTheAddress) {
    vpc::Machine m;
    m.memory.write8(0x2000, 0x0020, vpc::thunk_byte_0);  // half a thunk
    m.write_thunk(0x2000, 0x0040, 0x7FFF);               // a routine nobody registered
    bool ran = false;
    const uint16_t known =
        m.register_native([&ran](vpc::Machine&, Registers&, platform::FarAddress) { ran = true; });
    m.write_thunk(0x2000, 0x0060, known);
    m.memory.write8(0x2000, 0x0064, 0x90);  // a registered routine, but no RETF after it
    const platform::FarAddress targets[] = {
        {0x0010, 0x1234}, {0x0020, 0x2000}, {0x0040, 0x2000}, {0x0060, 0x2000}};
    const char* named[] = {"1234:0010", "2000:0020", "2000:0040", "2000:0060"};
    for (std::size_t i = 0; i < 4; ++i) {
        Registers r{};
        r.ss = scratch_stack_segment;
        r.sp = scratch_stack_top;
        try {
            m.far_call(targets[i], r);
            ADD_FAILURE() << "no fault for " << named[i];
        } catch (const vpc::MachineFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(named[i]), std::string::npos) << fault.what();
        }
    }
    EXPECT_FALSE(ran);
}

// A program may make breaks harmless and restore them as often as it likes:
// the machine's own services stay where their vectors point.
int16_t ignore_break() { return 0; }

std::vector<uint8_t> service_code(const vpc::Machine& m, uint8_t number) {
    std::vector<uint8_t> code(vpc::thunk_size);
    const platform::FarAddress at = m.vector(number);
    m.memory.read_block(at.segment, at.offset, code.data(), code.size());
    return code;
}

int install_and_remove_often() {
    constexpr int rounds = 9000;
    const std::vector<uint8_t> dos_code = service_code(vpc::active_machine(), vpc_test::dos);
    for (int i = 0; i < rounds; ++i) {
        platform::install_break_routine(ignore_break);
        platform::remove_break_routine();
    }
    // without its code DOS could not even end the program
    if (service_code(vpc::active_machine(), vpc_test::dos) != dos_code) {
        throw std::runtime_error("DOS's code was overwritten");
    }
    platform::install_break_routine(ignore_break);
    Registers r{};
    r.ax = 0x0800;
    platform::interrupt(vpc_test::dos, r);  // Ctrl-C, then 'k'
    platform::remove_break_routine();
    return r.al();
}

TEST(FarCall, ManyBreakRoutineInstallsLeaveTheServicesAlone) {
    vpc::Machine m;
    const platform::FarAddress dos_own = m.vector(vpc::break_interrupt);
    m.keyboard.queue = {3, 'k'};
    const vpc::RunResult result = vpc::run_program(m, install_and_remove_often);
    EXPECT_FALSE(result.by_break);
    EXPECT_EQ(result.exit_code, 'k');
    EXPECT_EQ(m.vector(vpc::break_interrupt).segment, dos_own.segment);
    EXPECT_EQ(m.vector(vpc::break_interrupt).offset, dos_own.offset);

    // when the ROM has no room left, the machine says so and overwrites nothing
    vpc::Machine full;
    EXPECT_THROW(
        for (;;) { full.rom_thunk([](vpc::Machine&, Registers&, platform::FarAddress) {}); },
        vpc::MachineFault);
    EXPECT_EQ(call(full, 0x3523).bx, dos_own.offset);
}

// A built-in service's interrupt pushes its frame at each caller's SS:SP,
// however the stacks alternate, and wraps the segment or memory's end as a
// PC does.
struct SeenFrame {
    uint16_t ss, sp, return_offset, return_segment;
};
std::vector<SeenFrame> seen_frames;

void record_frame(vpc::Machine& m, Registers& regs) {
    seen_frames.push_back({regs.ss, regs.sp, m.memory.read16(regs.ss, regs.sp),
                           m.memory.read16(regs.ss, static_cast<uint16_t>(regs.sp + 2))});
}

TEST(Interrupt, BuiltInServiceFrameFollowsEachCallersStack) {
    constexpr uint8_t spare_vector = 0x60;
    struct Stack {
        uint16_t ss, sp;
    };
    // SP as the caller has it; the return address goes at SP - 6
    const Stack stacks[] = {
        {scratch_stack_segment, scratch_stack_top},
        {scratch_stack_segment, scratch_stack_top},
        {0x2000, scratch_stack_top},  // same SP, other segment
        {0x1FF0, 0x0300},             // same place, other SS:SP
        {scratch_stack_segment, scratch_stack_top},
        {0x3000, 0x0002},  // at FFFCh: the segment's last four bytes
        {0x3000, 0x0004},  // at FFFEh: wraps to the segment's start
        {0xFFFF, 0x0012},  // memory's last four bytes
        {0xFFFF, 0x0014},  // across memory's end
        {0xFFFF, 0x0016},  // past it, at linear 0
        {scratch_stack_segment, scratch_stack_top},
    };
    vpc::Machine m;
    m.install_builtin_service(spare_vector, record_frame);
    seen_frames.clear();
    for (const Stack& s : stacks) {
        const auto frame_sp = static_cast<uint16_t>(s.sp - vpc::interrupt_frame_bytes);
        m.memory.write16(s.ss, frame_sp, 0xDEAD);
        m.memory.write16(s.ss, static_cast<uint16_t>(frame_sp + 2), 0xBEEF);
        Registers r{};
        r.ss = s.ss;
        r.sp = s.sp;
        m.interrupt(spare_vector, r);
        EXPECT_EQ(r.sp, s.sp);
    }
    ASSERT_EQ(seen_frames.size(), std::size(stacks));
    for (std::size_t i = 0; i < seen_frames.size(); ++i) {
        const SeenFrame& f = seen_frames[i];
        EXPECT_EQ(f.ss, stacks[i].ss) << i;
        EXPECT_EQ(f.sp, static_cast<uint16_t>(stacks[i].sp - vpc::interrupt_frame_bytes)) << i;
        EXPECT_EQ(f.return_offset, vpc::return_thunk_offset) << i;
        EXPECT_EQ(f.return_segment, vpc::rom_segment) << i;
    }
}

}  // namespace
