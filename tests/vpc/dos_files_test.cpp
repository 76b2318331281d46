// DOS file handles on the read-only drive: open errors, reading in pieces
// to the end, running out of handles, and the CON device on handles 0-2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/vpc_support.h"

namespace {

using namespace vpc_test;

// Each test sets AX to a function, BX to a handle, CX to a byte count and DX to an offset in
// dos.segment, then checks carry and AX: a result when carry is clear, a DOS error code when it is
// set. The fixture is rebuilt for each test, so handle numbers start over.
constexpr uint16_t open_file = 0x3D00;
constexpr uint16_t close_file = 0x3E00;
constexpr uint16_t read_file = 0x3F00;
constexpr uint16_t write_file = 0x4000;
constexpr uint16_t device_information = 0x4400;
constexpr uint16_t name_at = 0x0200;
constexpr uint16_t buffer_at = 0x1000;

struct Files : ::testing::Test {
    void SetUp() override {
        // Because 7 is odd, the first 256 bytes all differ, so data landing a few places off shows
        // up. Byte 37, for example, is 259 cut to 3.
        for (int i = 0; i < 300; ++i) {
            data.push_back(static_cast<uint8_t>(i * 7));
        }
        tree.file(tree.root() / "DATA.BIN", data);
        tree.file(tree.outside() / "secret.txt", "secret");
        fs::create_directory(tree.root() / "MSGS");
        fs::create_directory_symlink(tree.outside(), tree.root() / "OUT");
        // A plain open of a FIFO for reading waits for a writer, and none comes here, so a
        // blocking open would hang the test.
        ASSERT_EQ(mkfifo((tree.root() / "FIFO").c_str(), 0600), 0);
        ASSERT_TRUE(dos.mount_ok);
    }

    Registers open(const std::string& name, uint8_t mode = 0) {
        return dos.call(static_cast<uint16_t>(open_file | mode), 0, 0, dos.text(name_at, name));
    }

    ScratchTree tree;
    // Initialised from tree, so it must stay declared after it.
    Dos dos{tree.root()};
    std::vector<uint8_t> data;
};

TEST_F(Files, OpenFailsAsDosDoes) {
    struct Case {
        std::string name;
        uint8_t mode;
        uint16_t code;
    };
    // Code 2 is a missing file, 3 a missing path, 5 access denied and 12 a bad access mode. The
    // last row pairs a missing file with mode 7 and expects 12, so the mode is judged before the
    // name.
    const Case cases[] = {
        {"NOPE.TXT", 0, 2},
        {"NOPE\\DATA.BIN", 0, 3},
        {"D:\\DATA.BIN", 0, 3},
        {"OUT\\secret.txt", 0, 3},
        {std::string(130, 'A'), 0, 3},  // no terminator within DOS's limit
        {"MSGS", 0, 5},                 // a directory
        {"FIFO", 0, 5},                 // opened without waiting, and no file
        {"DATA.BIN", 1, 5},             // the drive is read-only
        {"DATA.BIN", 2, 5},
        {"DATA.BIN", 3, 12},
        {"NOPE.TXT", 7, 12},
    };
    for (const Case& c : cases) {
        const Registers r = open(c.name, c.mode);
        EXPECT_TRUE(r.carry()) << c.name;
        EXPECT_EQ(r.ax, c.code) << c.name << " mode " << int(c.mode);
    }
    // The directory and the FIFO do exist on the host; refusing them must leave no entry behind.
    EXPECT_TRUE(dos.m.dos_files.handles.empty());
}

TEST_F(Files, ReadInPiecesToTheEndThenClose) {
    const Registers opened = open("c:/data.bin", 0x40);  // sharing bits are accepted
    ASSERT_FALSE(opened.carry());
    const uint16_t handle = opened.ax;
    EXPECT_EQ(handle, vpc::first_file_handle);

    Registers r = dos.call(read_file, handle, 256, buffer_at);
    ASSERT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 256);
    // After 256 of 300 bytes, 44 are left, so asking for 100 gives a short count and no error.
    // This piece goes right behind the first so the whole can be compared.
    r = dos.call(read_file, handle, 100, static_cast<uint16_t>(buffer_at + 256));
    ASSERT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 44);
    std::vector<uint8_t> got(300);
    dos.m.memory.read_block(dos.segment, buffer_at, got.data(), got.size());
    EXPECT_EQ(got, data);
    r = dos.call(read_file, handle, 100, buffer_at);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 0);  // at the end, and it stays there

    EXPECT_FALSE(dos.call(close_file, handle).carry());
    // Writing to an open file gives 5, but a closed handle must give 6 even for a write.
    for (uint16_t ax : {close_file, read_file, write_file}) {
        r = dos.call(ax, handle, 1, buffer_at);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, 6) << std::hex << ax;
    }
}

TEST_F(Files, TwentyFilesAtOnceAndTheLowestFreeHandleIsReused) {
    for (uint16_t i = 0; i < vpc::most_open_files; ++i) {
        const Registers r = open("DATA.BIN");
        ASSERT_FALSE(r.carry());
        EXPECT_EQ(r.ax, vpc::first_file_handle + i);
    }
    Registers r = open("DATA.BIN");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 4);
    // With every handle taken, closing 7 leaves one free number, which the next open must return.
    EXPECT_FALSE(dos.call(close_file, 7).carry());
    r = open("DATA.BIN");
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 7);
}

TEST_F(Files, ConsoleHandlesAndDeviceInformation) {
    dos.text(buffer_at, "hi\r\nyo");
    // CR and LF count among the 6 bytes but fill no cell. A row is 80 cells of two bytes, so y
    // lands at 160, o at 162, and the next character at 164.
    Registers r = dos.call(write_file, 1, 6, buffer_at);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 6);
    r = dos.call(write_file, 2, 1, buffer_at);
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(dos.m.memory.read8(vpc::text_segment, 0), 'h');
    EXPECT_EQ(dos.m.memory.read8(vpc::text_segment, 2), 'i');
    EXPECT_EQ(dos.m.memory.read8(vpc::text_segment, 160), 'y');  // row 1
    EXPECT_EQ(dos.m.memory.read8(vpc::text_segment, 164), 'h');  // handle 2 wrote at the cursor

    for (uint16_t handle : {0, 1, 2}) {
        r = dos.call(device_information, handle);
        EXPECT_FALSE(r.carry());
        EXPECT_EQ(r.dx, 0x80D3) << handle;
    }
    const uint16_t file = open("DATA.BIN").ax;
    r = dos.call(device_information, file);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.dx & 0x80, 0);  // a file, not a device

    struct Case {
        uint16_t ax;
        uint16_t bx;
        uint16_t code;
    };
    // Handles 3 and 9 are not open and give 6, while the open file refuses a write with 5. 4401h
    // has a good handle but an unsupported function, hence 1.
    const Case failures[] = {
        {device_information, 9, 6}, {device_information, 3, 6}, {0x4401, 1, 1},
        {write_file, file, 5},      {write_file, 9, 6},         {read_file, 0, 5},
    };
    for (const Case& c : failures) {
        r = dos.call(c.ax, c.bx, 1, buffer_at);
        EXPECT_TRUE(r.carry()) << std::hex << c.ax << " " << c.bx;
        EXPECT_EQ(r.ax, c.code) << std::hex << c.ax << " " << c.bx;
    }

    // a closed console handle is gone
    EXPECT_FALSE(dos.call(close_file, 2).carry());
    r = dos.call(write_file, 2, 1, buffer_at);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 6);
}

// A link swapped between a directory inside the drive and one outside,
// as fast as it goes, while the program opens and reads a file through it:
// every open finds the inside file or nothing, never the outside one.
TEST_F(Files, ALinkSwappedDuringRunsNeverReachesOutside) {
    tree.file(tree.root() / "INNER" / "FILE.TXT", "inside");
    tree.file(tree.outside() / "FILE.TXT", "outside");
    const fs::path link = tree.root() / "SWAP";
    const fs::path spare = tree.root() / "SWAP.NEW";
    fs::create_directory_symlink("INNER", link);
    std::atomic<bool> done{false};
    // Each new link is built under the spare name and renamed over the old one. The error_code
    // overloads do not throw; an exception leaving this thread would end the whole test program.
    std::thread swapper([&] {
        for (bool out = true; !done; out = !out) {
            std::error_code ec;
            fs::remove(spare, ec);
            fs::create_directory_symlink(out ? tree.outside() : fs::path("INNER"), spare, ec);
            fs::rename(spare, link, ec);  // atomic: the link is always there
        }
    });
    int inside = 0;
    int outside = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 20000 && outside == 0 && std::chrono::steady_clock::now() < until; ++i) {
        const Registers opened = open("SWAP\\FILE.TXT");
        // A refused open is a correct answer while the link points outside, so it counts for
        // neither side.
        if (opened.carry()) {
            continue;
        }
        const Registers r = dos.call(read_file, opened.ax, 16, buffer_at);
        const std::string got = dos.m.memory.read_text(dos.segment, buffer_at, r.ax);
        (got.rfind("outside", 0) == 0 ? outside : inside) += 1;
        // Wiped so that this round's text cannot be counted again in the next.
        dos.m.memory.fill(dos.segment, buffer_at, 0, 16);
        // Without this the handles would run out after vpc::most_open_files successful rounds.
        dos.call(close_file, opened.ax);
    }
    // Must come before join, or the swapper would never leave its loop.
    done = true;
    swapper.join();
    EXPECT_EQ(outside, 0) << "opens that reached outside the drive (inside: " << inside << ")";
    // Keeps the test from passing merely because every open failed.
    EXPECT_GT(inside, 0);
}

}  // namespace
