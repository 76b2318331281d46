// INT 21h 4B03h: a plain file and an executable with a relocation land at
// the load segment, errors leave memory alone, and every register but the
// result comes back changed.
#include <gtest/gtest.h>

#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

// Loads small files from a scratch drive through a two-word parameter block and checks memory,
// error codes and registers. The fixture's load() fills the registers with known values, keeps a
// copy in before and raises the interrupt; expect_all_changed() then compares against that copy,
// so it is only meaningful for the latest load().
constexpr uint16_t load_overlay = 0x4B03;
constexpr uint16_t name_at = 0x0200;
constexpr uint16_t block_at = 0x0300;
constexpr uint16_t load_segment = 0x5000;

// An executable: 32-byte header, relocation table at 1Ch, then the module.
std::vector<uint8_t> executable(const std::vector<uint8_t>& module, uint16_t fix_offset, uint16_t fix_segment,
                                uint16_t header_paragraphs = 2) {
    std::vector<uint8_t> file(32, 0);
    const std::size_t total = file.size() + module.size();
    // Stores a word low byte first, as the header needs: 1234h becomes 34h 12h.
    auto put = [&file](std::size_t at, uint16_t v) {
        file[at] = static_cast<uint8_t>(v & 0xFF);
        file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    file[0] = 'M';
    file[1] = 'Z';
    // Bytes used in the last 512-byte page, then the page count rounded up. A 5-byte module gives
    // a total of 37, so 37 and 1.
    put(0x02, static_cast<uint16_t>(total % 512));
    put(0x04, static_cast<uint16_t>((total + 511) / 512));
    put(0x06, 1);
    // The header size counts 16-byte paragraphs, so 2 matches the 32 bytes built here. Passing 40
    // claims 640 bytes, far more than the file holds.
    put(0x08, header_paragraphs);
    put(0x18, 0x1C);
    // The single relocation entry is offset, then segment, and fills the header's last four bytes.
    put(0x1C, fix_offset);
    put(0x1E, fix_segment);
    file.insert(file.end(), module.begin(), module.end());
    return file;
}

struct Overlay : ::testing::Test {
    void SetUp() override {
        tree.file(tree.root() / "QUILMAR" / "MOD.BIN", plain);
        // The word 1234h sits at module offset 2, which is where the fix-up points.
        tree.file(tree.root() / "FIX.EXE", executable({0xAA, 0xBB, 0x34, 0x12, 0xCC}, 2, 0));
        tree.file(tree.root() / "EXACT.BIN", std::vector<uint8_t>(16, 0x90));
        tree.file(tree.root() / "BIG.BIN", std::vector<uint8_t>(17, 0x90));
        tree.file(tree.root() / "SHORT.EXE", std::vector<uint8_t>{'M', 'Z', 1, 0});
        // The fix-up 0001:0010 means byte 1 * 16 + 16 = 32 of a module only 2 bytes long.
        tree.file(tree.root() / "FAROUT.EXE", executable({0xAA, 0xBB}, 0x10, 1));
        tree.file(tree.root() / "HUGEHDR.EXE", executable({0xAA, 0xBB}, 0, 0, 40));
        ASSERT_TRUE(dos.mount_ok);
    }

    Registers load(const std::string& name, uint16_t segment, uint16_t factor) {
        dos.m.memory.write16(dos.segment, block_at, segment);
        dos.m.memory.write16(dos.segment, block_at + 2, factor);
        Registers r = dos.image(load_overlay, block_at, 0x1111, dos.text(name_at, name));
        r.si = 0x2222;
        r.di = 0x3333;
        r.bp = 0x4444;
        // Copied after the last register is set and before the interrupt, so any difference comes
        // from the call.
        before = r;
        dos.m.interrupt(dos_interrupt_number, r);
        return r;
    }

    void expect_all_changed(const Registers& after) const {
        EXPECT_NE(after.bx, before.bx);
        EXPECT_NE(after.cx, before.cx);
        EXPECT_NE(after.dx, before.dx);
        EXPECT_NE(after.si, before.si);
        EXPECT_NE(after.di, before.di);
        EXPECT_NE(after.bp, before.bp);
        EXPECT_NE(after.ds, before.ds);
        EXPECT_NE(after.es, before.es);
        EXPECT_NE(after.ss, before.ss);
        EXPECT_NE(after.sp, before.sp);
    }

    // Inside the fixture the name dos means the member below, so the interrupt number needs a name
    // of its own.
    static constexpr uint8_t dos_interrupt_number = vpc_test::dos;
    const std::vector<uint8_t> plain{0xFE, 0x38, 0x44, 0x4D, 0xCB, 1, 2, 3, 4, 5, 6, 7};
    ScratchTree tree;
    Dos dos{tree.root()};
    Registers before{};
};

TEST_F(Overlay, PlainFileLandsAtTheLoadSegment) {
    const Registers r = load("\\quilmar\\mod.bin", load_segment, load_segment);
    ASSERT_FALSE(r.carry()) << r.ax;
    std::vector<uint8_t> got(plain.size());
    dos.m.memory.read_block(load_segment, 0, got.data(), got.size());
    EXPECT_EQ(got, plain);
    // The byte just past the image is still zero, so no more than the file's 12 bytes were
    // written.
    EXPECT_EQ(dos.m.memory.read8(load_segment, static_cast<uint16_t>(plain.size())), 0);
    expect_all_changed(r);
}

TEST_F(Overlay, ExecutableGetsItsFixupsRelocated) {
    // Segment and factor differ on purpose: the word must become 1234h + 6100h = 7334h, whereas
    // adding the load segment would give 7234h.
    const Registers r = load("FIX.EXE", 0x6000, 0x6100);
    ASSERT_FALSE(r.carry()) << r.ax;
    EXPECT_EQ(dos.m.memory.read8(0x6000, 0), 0xAA);  // the header is not loaded
    EXPECT_EQ(dos.m.memory.read16(0x6000, 2), 0x1234 + 0x6100);
    EXPECT_EQ(dos.m.memory.read8(0x6000, 4), 0xCC);
}

TEST_F(Overlay, FailuresLoadNothing) {
    struct Case {
        const char* name;
        uint16_t segment;
        uint16_t code;
    };
    // Code 8 is too little memory and 11 a bad format. From 9FFF:0 to A000:0 there are 16 bytes,
    // so 17 fail where EXACT.BIN's 16 fit.
    const Case cases[] = {
        {"\\QUILMAR\\NOPE.DH1", load_segment, 2},
        {"\\NOPE\\MOD.BIN", load_segment, 3},
        {"D:\\QUILMAR\\MOD.BIN", load_segment, 3},
        {"\\QUILMAR", load_segment, 5},
        {"BIG.BIN", 0x9FFF, 8},  // 17 bytes from 9FFF:0 pass A000:0
        {"SHORT.EXE", load_segment, 11},
        {"FAROUT.EXE", load_segment, 11},   // a fix-up past the module
        {"HUGEHDR.EXE", load_segment, 11},  // header longer than the file
    };
    for (const Case& c : cases) {
        const Registers r = load(c.name, c.segment, c.segment);
        EXPECT_TRUE(r.carry()) << c.name;
        EXPECT_EQ(r.ax, c.code) << c.name;
        // Most rows share one segment, so a byte written by an earlier failure would show here
        // too.
        EXPECT_EQ(dos.m.memory.read8(c.segment, 0), 0) << c.name;
        expect_all_changed(r);
    }
    // the image may end exactly at the end of conventional memory
    EXPECT_FALSE(load("EXACT.BIN", 0x9FFF, 0).carry());
    // other 4Bh functions are not provided
    const Registers r = dos.call(0x4B00);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 1);
}

}  // namespace
