// The run-time library on the virtual PC: formatting, the heap, strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// Standard output: on the console every print shows at once, "\n" as CR LF;
// when handle 1 is a file the text waits in the buffer until it is full or
// the program exits.
struct OutputSeen {
    std::string written;           // what reached handle 1, when it is a file
    std::vector<uint16_t> writes;  // the byte count of each write
    std::size_t after_first_print = 0;
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
} output_seen;

int print_twice() {
    platform::print("ab\n");
    const vpc::Machine& m = vpc::active_machine();
    output_seen.after_first_print = output_seen.written.size();
    output_seen.cursor_row = m.video.cursor_row;
    output_seen.cursor_column = m.video.cursor_column;
    for (int i = 0; i < 100; ++i) {
        platform::print("%d123456789", i % 10);
    }
    return 0;
}

// Line feeds where the buffer fills: the CR takes its last place, the LF
// goes in front of the next write; text that fills it exactly waits.
int print_to_the_buffer_end() {
    const std::string xs(510, 'x');
    platform::print("%s\n\n", xs.c_str());
    const std::string ws(510, 'w');
    platform::print("%s", ws.c_str());
    platform::print("z");
    return 0;
}

// Texts print("%s", text) and put_text(text) are both given: a '%', line
// feeds, a run past the buffer's end, an empty text, none at all.
bool through_put_text = false;

int print_texts() {
    const std::string long_text = std::string(300, 'a') + "\n" + std::string(300, 'b');
    const char* const texts[] = {"50% off\n", "", long_text.c_str(), nullptr, "%s%d\n"};
    for (const char* text : texts) {
        if (through_put_text) {
            platform::put_text(text);
        } else {
            platform::print("%s", text);
        }
    }
    return 0;
}

constexpr uint16_t a_file_on_c = 0x0042;
constexpr uint16_t the_console = 0x0083;

// Runs program with handle 1 a file (or the device that device_information
// describes); what it wrote is in output_seen.
void run_redirected(vpc::Machine& redirected, int (*program)(), uint16_t device_information = a_file_on_c) {
    ASSERT_TRUE(vpc::load_program(redirected, {}));
    const platform::FarAddress dos = redirected.vector(0x21);
    redirected.install_service(
        0x21, [dos, device_information](vpc::Machine& m, platform::Registers& r, platform::FarAddress) {
            if (r.ax == 0x4400 && r.bx == 1) {
                r.dx = device_information;
                r.set_carry(false);
            } else if (r.ah() == 0x40 && r.bx == 1) {
                for (uint16_t i = 0; i < r.cx; ++i) {
                    output_seen.written.push_back(
                        static_cast<char>(m.memory.read8(r.ds, static_cast<uint16_t>(r.dx + i))));
                }
                output_seen.writes.push_back(r.cx);
                r.ax = r.cx;
                r.set_carry(false);
            } else {
                m.far_call(dos, r);
            }
        });
    output_seen = OutputSeen{};
    EXPECT_EQ(vpc::run_program(redirected, program).exit_code, 0);
}

TEST(StandardOutput, UnbufferedOnTheConsoleBufferedWhenAFile) {
    {
        vpc::Machine console;
        output_seen = OutputSeen{};
        vpc::run_program(console, print_twice);
        EXPECT_EQ(output_seen.cursor_row, 1);  // CR LF already shown
        EXPECT_EQ(output_seen.cursor_column, 0);
        EXPECT_EQ(console.memory.read8(vpc::text_segment, 2), 'b');
    }
    vpc::Machine redirected;
    run_redirected(redirected, print_twice);
    EXPECT_EQ(output_seen.after_first_print, 0u);
    std::string expected = "ab\r\n";
    for (int i = 0; i < 100; ++i) {
        expected += std::to_string(i % 10) + "123456789";
    }
    EXPECT_EQ(output_seen.written, expected);  // all of it, by the exit
    EXPECT_EQ(redirected.video.cursor_column, 0);
    EXPECT_EQ(redirected.memory.read8(vpc::text_segment, 0), ' ');  // nothing went to the screen

    vpc::Machine filled;
    run_redirected(filled, print_to_the_buffer_end);
    EXPECT_EQ(output_seen.written, std::string(510, 'x') + "\r\n\r\n" + std::string(510, 'w') + "z");
    EXPECT_EQ(output_seen.writes, (std::vector<uint16_t>{512, 512, 1}));
}

TEST(StandardOutput, PutTextWritesWhatPrintOfItsTextWrites) {
    const std::string long_text = std::string(300, 'a') + "\r\n" + std::string(300, 'b');
    const std::string expected = "50% off\r\n" + long_text + "(null)%s%d\r\n";
    for (const uint16_t device : {a_file_on_c, the_console}) {
        SCOPED_TRACE(device);
        through_put_text = false;
        vpc::Machine by_print;
        run_redirected(by_print, print_texts, device);
        const OutputSeen printed = output_seen;
        through_put_text = true;
        vpc::Machine by_put_text;
        run_redirected(by_put_text, print_texts, device);
        EXPECT_EQ(output_seen.written, expected);
        EXPECT_EQ(output_seen.writes, printed.writes);
        EXPECT_EQ(printed.written, expected);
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

// A bounded length stops at the terminator or at the limit, whichever comes
// first, and reads nothing at or past the limit (the byte there is poison:
// a field filled to its last byte has no terminator).
TEST(Strings, BoundedLengthStopsAtTheLimit) {
    struct Case {
        const char* text;
        std::size_t limit;
        std::size_t expected;
    };
    const Case cases[] = {{"abc", 8, 3}, {"abc", 3, 3}, {"abcdef", 4, 4}, {"", 5, 0}, {"abc", 0, 0}};
    for (const Case& c : cases) {
        std::string bytes(c.text, std::strlen(c.text) + 1);
        bytes.resize(std::max(bytes.size(), c.limit), 'x');
        // exactly limit bytes on the heap, so the sanitizers see a read past them
        const std::vector<char> field(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.limit));
        EXPECT_EQ(platform::bounded_length(field.data(), c.limit), c.expected)
            << c.text << ", limit " << c.limit;
    }
}

}  // namespace
