// A machine snapshot puts back what a run changed: the program's memory,
// the screen, the vectors, DOS memory, open files and the video state.
#include "vpc/snapshot.h"

#include <gtest/gtest.h>

#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

TEST(Snapshot, RestorePutsBackWhatARunChanged) {
    ScratchTree tree;
    tree.file(tree.root() / "A.TXT", "a");
    Dos dos{tree.root()};
    ASSERT_TRUE(dos.mount_ok);
    vpc::Machine& m = dos.m;
    const vpc::MachineSnapshot fresh(m);
    const uint16_t psp = m.program.psp_segment;
    const auto blocks = m.dos_memory.blocks;
    const uint8_t first_cell = m.memory.read8(vpc::text_segment, 0);

    // a run: the data segment, the screen and a vector written, memory
    // taken, a file left open, the cursor moved, keys left over
    m.memory.write8(psp, 0xFFF0, 0x5A);
    m.memory.write8(vpc::text_segment, 0, 'X');
    m.set_vector(0x23, platform::FarAddress{0x1234, 0x5678});
    uint16_t largest = 0;
    ASSERT_NE(m.dos_memory.allocate(16, largest), 0);
    ASSERT_FALSE(dos.call(0x3D00, 0, 0, dos.text(0x200, "A.TXT")).carry());
    m.video.cursor_row = 12;
    m.keyboard.queue.push_back('k');
    m.program.arena_end = 0x200;

    fresh.restore(m);
    EXPECT_EQ(m.memory.read8(psp, 0xFFF0), 0);
    EXPECT_EQ(m.memory.read8(vpc::text_segment, 0), first_cell);
    EXPECT_NE(m.vector(0x23).segment, 0x5678);
    EXPECT_EQ(m.dos_memory.blocks, blocks);
    EXPECT_TRUE(m.dos_files.handles.empty());
    EXPECT_EQ(m.video.cursor_row, 0);
    EXPECT_TRUE(m.keyboard.queue.empty());
    EXPECT_NE(m.program.arena_end, 0x200);
    // and the machine runs again: the file opens on the lowest handle
    EXPECT_EQ(dos.call(0x3D00, 0, 0, dos.text(0x200, "A.TXT")).ax, vpc::first_file_handle);
}

}  // namespace
