// A small program written against the platform interface alone, run on the
// virtual PC: it takes DOS memory, loads a file holding a thunk as an
// overlay, far-calls it, reads the file back through the run-time, writes
// at a cursor position and reads keys.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

// The program reports only through seen and its exit code, and the test sets up the drive, the
// native routine and the keys before running it. The routine number ties the two together: the
// thunk in the file carries it, and the test registers its routine under the same number.
constexpr uint16_t routine_number = 0x7E01;
constexpr uint16_t module_paragraphs = 0x0010;
constexpr uint16_t call_marker = 0x1111;

// What the program saw, for the test to look at afterwards.
struct Seen {
    uint16_t step = 0;  // how far it got
    uint16_t segment = 0;
    uint16_t answer = 0;
    int16_t read = 0;
    uint8_t first_byte = 0;
    uint8_t keys[3] = {};
} seen;

// ---- the program: platform.h only

struct OverlayBlock {
    // DOS reads these two words in this order, the segment at offset 0 and the factor at offset 2.
    uint16_t load_segment;
    uint16_t relocation_factor;
};

// Exit codes 10 to 13 each name the step that failed, and seen.step keeps the last one completed.
int platform_program() {
    using namespace platform;
    Registers r{};
    r.ax = 0x4800;
    r.bx = module_paragraphs;
    interrupt(0x21, r);
    if (r.carry()) {
        return 10;
    }
    seen.step = 1;
    seen.segment = r.ax;

    auto* path = static_cast<char*>(fixed_storage(32));
    auto* block = static_cast<OverlayBlock*>(fixed_storage(sizeof(OverlayBlock)));
    if (path == nullptr || block == nullptr) {
        return 11;
    }
    copy_string(path, "\\SUB\\THUNK.BIN", 32);
    block->load_segment = seen.segment;
    block->relocation_factor = seen.segment;
    Registers l{};
    l.ax = 0x4B03;
    // 4B03h takes the file name at DS:DX and the parameter block at ES:BX, so both segments must
    // be set.
    l.ds = data_segment();
    l.dx = data_offset(path);
    l.es = data_segment();
    l.bx = data_offset(block);
    interrupt_segments(0x21, l);
    if (l.carry()) {
        return 12;
    }
    seen.step = 2;

    Registers c{};
    c.ax = call_marker;
    c.cx = 3;
    c.es = data_segment();
    c.bx = data_offset(block);
    // The overlay was loaded at offset 0 of this segment, so the call lands on the thunk's first
    // byte.
    far_call(FarAddress{0, seen.segment}, c);
    seen.answer = c.ax;
    seen.step = 3;

    const int16_t handle = file_open("sub/thunk.bin", open_read_only);
    if (handle < 0) {
        return 13;
    }
    uint8_t bytes[16];
    // Asks for 16 bytes of a 5-byte file, so the count returned must be 5.
    seen.read = file_read(handle, bytes, sizeof bytes);
    seen.first_byte = bytes[0];
    file_close(handle);
    seen.step = 4;

    Registers v{};
    v.ax = 0x0200;
    v.dx = 0x0A14;  // row 10, column 20
    interrupt(0x10, v);
    print("answer %d", seen.answer);
    seen.step = 5;

    // Function 08h gives one byte a call, so a key queued as 0 and 48h takes two calls.
    for (uint8_t& key : seen.keys) {
        Registers k{};
        k.ax = 0x0800;
        interrupt(0x21, k);
        key = k.al();
    }
    seen.step = 6;
    return 0;
}

// ---- the machine around it

std::string screen_text(const vpc::Machine& m, int row, int column, int length) {
    std::string s;
    for (int c = column; c < column + length; ++c) {
        // A cell is a character byte and an attribute byte, so row 10, column 20 starts at (800 +
        // 20) * 2 = 1640.
        s.push_back(
            static_cast<char>(m.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * 80 + c) * 2))));
    }
    return s;
}

TEST(PlatformProgram, AllocatesLoadsCallsDrawsAndReadsKeys) {
    ScratchTree tree;
    const std::vector<uint8_t> thunk{vpc::thunk_byte_0, vpc::thunk_byte_1, routine_number & 0xFF,
                                     routine_number >> 8, vpc::retf_opcode};
    tree.file(tree.root() / "SUB" / "THUNK.BIN", thunk);
    vpc::Machine m;
    std::string error;
    ASSERT_TRUE(vpc::mount_drive(m, tree.root().string(), error)) << error;

    struct Entry {
        uint16_t ax, cx, es, bx;
    } entry{};
    m.register_native_at(routine_number, [&entry](vpc::Machine&, Registers& regs, platform::FarAddress) {
        entry = Entry{regs.ax, regs.cx, regs.es, regs.bx};
        regs.ax = 4321;
        // The program must still open, print and read keys after the far call, whatever the
        // routine leaves in these registers.
        regs.ds = regs.es = 0xDEAD;  // as a module may leave them
        regs.si = regs.di = regs.bp = 0xBEEF;
    });
    m.keyboard.queue = {'x', 0, 0x48};
    // seen is global, so results of an earlier run in the same process are cleared first.
    seen = Seen{};

    const vpc::RunResult result = vpc::run_program(m, platform_program);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(seen.step, 6);
    EXPECT_GE(seen.segment, vpc::first_dos_paragraph);
    EXPECT_EQ(entry.ax, call_marker);
    EXPECT_EQ(entry.cx, 3);
    EXPECT_EQ(entry.es, m.program.psp_segment);
    EXPECT_EQ(seen.answer, 4321);
    EXPECT_EQ(seen.read, 5);
    EXPECT_EQ(seen.first_byte, vpc::thunk_byte_0);
    EXPECT_EQ(screen_text(m, 10, 20, 11), "answer 4321");
    EXPECT_EQ(m.video.cursor_row, 10);
    // Printing 11 characters from column 20 leaves the cursor at 31.
    EXPECT_EQ(m.video.cursor_column, 31);
    EXPECT_EQ(seen.keys[0], 'x');
    EXPECT_EQ(seen.keys[1], 0);
    EXPECT_EQ(seen.keys[2], 0x48);
    EXPECT_TRUE(m.dos_files.handles.empty());
}

}  // namespace
