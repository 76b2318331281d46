// The run-time library on the virtual PC: formatting, the heap, strings.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core.h"
#include "vpc/machine.h"

namespace {

struct RuntimeOnMachine : ::testing::Test {
    vpc::Machine machine;
    void SetUp() override {
        ASSERT_TRUE(vpc::load_program(machine, {}));
        vpc::bind_machine(&machine);
        platform::runtime_start();
    }
    void TearDown() override { vpc::bind_machine(nullptr); }
};

TEST(Format, ConversionsAndCutting) {
    char buffer[64];
    EXPECT_EQ(platform::format(buffer, sizeof buffer, "%s%d    %s%d", "a:", -32768, "b:", 7), 15);
    EXPECT_STREQ(buffer, "a:-32768    b:7");
    platform::format(buffer, sizeof buffer, "[%5d|%-4d|%04x|%X|%c|%u|%%]", 42, -3, 0xbeef, 0xab, 'z', 65535u);
    EXPECT_STREQ(buffer, "[   42|-3  |beef|AB|z|65535|%]");
    EXPECT_EQ(platform::format(buffer, 6, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(buffer, "abcde");
    platform::format(buffer, sizeof buffer, "%05d", -42);
    EXPECT_STREQ(buffer, "-0042");
}

TEST_F(RuntimeOnMachine, HeapLiesInTheDataSegmentAndIsBounded) {
    void* a = platform::heap_allocate(100);
    ASSERT_NE(a, nullptr);
    const uint16_t offset = platform::data_offset(a);
    EXPECT_GE(offset, machine.program.arena_start);
    EXPECT_LT(offset, machine.program.arena_end);
    std::memset(a, 0xAA, 100);
    EXPECT_EQ(machine.memory.read8(machine.program.psp_segment, offset), 0xAA);

    // exhaust, then release and reuse
    std::size_t taken = 0;
    void* blocks[1024];
    while (taken < 1024 && (blocks[taken] = platform::heap_allocate(1000)) != nullptr) {
        ++taken;
    }
    EXPECT_LT(taken, 1024u);
    EXPECT_EQ(platform::heap_allocate(1000), nullptr);
    platform::heap_release(blocks[0]);
    platform::heap_release(blocks[1]);
    EXPECT_NE(platform::heap_allocate(1900), nullptr);
    auto* z = static_cast<uint8_t*>(platform::fixed_storage(32));
    if (z == nullptr) {
        platform::heap_release(blocks[2]);
        z = static_cast<uint8_t*>(platform::fixed_storage(32));
    }
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(z[i], 0);
    }
}

TEST(Strings, CopyOverlappingAndBounded) {
    char text[16] = "abcdef";
    platform::copy_bytes(text + 1, text, 5);
    EXPECT_STREQ(text, "aabcde");
    platform::copy_bytes(text, text + 2, 4);
    EXPECT_EQ(std::string(text, 4), "bcde");
    char small[4];
    EXPECT_EQ(platform::copy_string(small, "hello", sizeof small), 5u);
    EXPECT_STREQ(small, "hel");
    EXPECT_LT(platform::compare_strings("abc", "abd"), 0);
    EXPECT_EQ(platform::compare_bytes("ab\x80", "ab\x80", 3), 0);
    EXPECT_GT(platform::compare_bytes("\x80", "\x01", 1), 0);
}

}  // namespace
