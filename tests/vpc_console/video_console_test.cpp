// The virtual PC's video BIOS and DOS console: teletype wrap and scroll,
// windows, cursor state, console input and Ctrl-C handling.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run_support.h"
#include "vpc/machine.h"

namespace {

using platform::Registers;

using test_support::row_text;

uint8_t attribute(const vpc::Machine& m, int row, int column) {
    return m.memory.read8(vpc::text_segment, static_cast<uint16_t>((row * 80 + column) * 2 + 1));
}

Registers call(vpc::Machine& m, uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
               uint16_t dx = 0) {
    Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ss = 0x9000;
    r.sp = 0xFFFE;
    m.interrupt(number, r);
    return r;
}

void teletype(vpc::Machine& m, const std::string& text) {
    for (char c : text) {
        call(m, 0x10, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
    }
}

TEST(VideoBios, TeletypeControlsWrapAndScroll) {
    vpc::Machine m;
    teletype(m, "ab\bc\r\nxy\x07");
    EXPECT_EQ(row_text(m, 0), "ac");
    EXPECT_EQ(row_text(m, 1), "xy");
    EXPECT_EQ(m.video.bells, 1u);
    EXPECT_EQ(m.video.cursor_column, 2);

    // the 80th column wraps; a line feed on the last row scrolls
    call(m, 0x10, 0x0200, 0, 0, 0x1800);  // row 24, column 0
    teletype(m, std::string(80, 'z') + "!");
    EXPECT_EQ(row_text(m, 23), std::string(80, 'z'));
    EXPECT_EQ(row_text(m, 24), "!");
    EXPECT_EQ(row_text(m, 0), "xy");  // row 1 moved up
    EXPECT_EQ(m.video.cursor_row, 24);
    EXPECT_EQ(m.video.cursor_column, 1);
}

TEST(VideoBios, WindowsCursorAndMode) {
    vpc::Machine m(vpc::MachineOptions{.video_mode = 7});
    teletype(m, "line0\r\nline1\r\nline2");
    // write 'Q' with attribute 1Eh three times at (1, 2): the cursor stays
    call(m, 0x10, 0x0200, 0, 0, 0x0102);
    call(m, 0x10, 0x0900 | 'Q', 0x001E, 3);
    EXPECT_EQ(row_text(m, 1), "liQQQ");
    EXPECT_EQ(attribute(m, 1, 4), 0x1E);
    Registers r = call(m, 0x10, 0x0800);
    EXPECT_EQ(r.al(), 'Q');
    EXPECT_EQ(r.ah(), 0x1E);
    // scroll rows 0..2, columns 0..79 up by one with attribute 70h
    call(m, 0x10, 0x0601, 0x7000, 0x0000, 0x024F);
    EXPECT_EQ(row_text(m, 0), "liQQQ");
    EXPECT_EQ(row_text(m, 1), "line2");
    EXPECT_EQ(row_text(m, 2), "");
    EXPECT_EQ(attribute(m, 2, 0), 0x70);
    // down by one: the rows move down, the top one is new
    call(m, 0x10, 0x0701, 0x1F00, 0x0000, 0x024F);
    EXPECT_EQ(row_text(m, 0), "");
    EXPECT_EQ(attribute(m, 0, 79), 0x1F);
    EXPECT_EQ(row_text(m, 1), "liQQQ");
    EXPECT_EQ(row_text(m, 2), "line2");
    // a window narrower than the screen moves its own columns only
    call(m, 0x10, 0x0601, 0x0700, 0x0101, 0x0202);
    EXPECT_EQ(row_text(m, 1), "linQQ");
    EXPECT_EQ(row_text(m, 2), "l  e2");
    // AL = 0 blanks the window; coordinates past the screen are clipped
    call(m, 0x10, 0x0700, 0x0700, 0x0000, 0xFFFF);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(row_text(m, row), "");
    }
    // cursor type round trip with the cursor-off bit, mode 7
    call(m, 0x10, 0x0100, 0, 0x2607);
    r = call(m, 0x10, 0x0300);
    EXPECT_EQ(r.cx, 0x2607);
    EXPECT_EQ(r.dx, 0x0102);
    r = call(m, 0x10, 0x0F00);
    EXPECT_EQ(r.al(), 7);
    EXPECT_EQ(r.ah(), 80);
}

TEST(DosConsole, OutputInputAndBreak) {
    vpc::Machine m;
    // 06h writes DL; a tab goes to the next multiple of 8
    for (uint8_t c : std::string("a\tb")) {
        call(m, 0x21, 0x0600, 0, 0, c);
    }
    EXPECT_EQ(row_text(m, 0), "a       b");

    // 06h DL=FFh: no key -> ZF set; a key -> AL and ZF clear
    Registers r = call(m, 0x21, 0x0600, 0, 0, 0x00FF);
    EXPECT_NE(r.flags & platform::flag_zero, 0);
    m.keyboard.queue = {'k', 3, 'x', 3};
    r = call(m, 0x21, 0x0600, 0, 0, 0x00FF);
    EXPECT_EQ(r.flags & platform::flag_zero, 0);
    EXPECT_EQ(r.al(), 'k');

    // 08h: a routine on vector 23h that clears carry lets the read go on
    int breaks = 0;
    m.set_vector(0x23, m.rom_thunk([&breaks](vpc::Machine&, Registers& regs, platform::FarAddress) {
        ++breaks;
        regs.set_carry(false);
    }));
    r = call(m, 0x21, 0x0800);
    EXPECT_EQ(r.al(), 'x');
    EXPECT_EQ(breaks, 1);
    // DOS's own handling ends the program
    vpc::Machine fresh;
    fresh.keyboard.queue = {3};
    try {
        call(fresh, 0x21, 0x0800);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const vpc::ProgramExit& exit) {
        EXPECT_TRUE(exit.by_break);
    }
    // no keys left and nobody to wait for: the read cannot go on
    EXPECT_THROW(call(m, 0x21, 0x0800), vpc::KeysExhausted);
}

// DOS enters the Ctrl-C routine with carry clear, so a routine that returns
// without touching the flags lets the read go on, whatever the flags were
// when the program asked for the key.
TEST(DosConsole, BreakRoutineIsEnteredWithCarryClear) {
    vpc::Machine m;
    bool carry_on_entry = true;
    m.set_vector(0x23, m.rom_thunk([&carry_on_entry](vpc::Machine&, Registers& regs, platform::FarAddress) {
        carry_on_entry = regs.carry();
    }));
    m.keyboard.queue = {3, 'y'};
    Registers r{};
    r.ax = 0x0800;
    r.ss = 0x9000;
    r.sp = 0xFFFE;
    r.set_carry(true);  // left over from an earlier call
    m.interrupt(0x21, r);
    EXPECT_FALSE(carry_on_entry);
    EXPECT_EQ(r.al(), 'y');
}

TEST(DosConsole, WaitForInputFeedsTheQueue) {
    vpc::Machine m;
    int asked = 0;
    m.keyboard.wait_for_input = [&asked](vpc::Machine& machine) {
        if (++asked <= 3) {
            machine.keyboard.queue.push_back(static_cast<uint8_t>('0' + asked));
        }
        return asked < 3;
    };
    EXPECT_EQ(call(m, 0x21, 0x0800).al(), '1');
    EXPECT_EQ(call(m, 0x21, 0x0800).al(), '2');
    EXPECT_EQ(call(m, 0x21, 0x0800).al(), '3');
    EXPECT_THROW(call(m, 0x21, 0x0800), vpc::KeysExhausted);
}

// A run written through handle 1 shows what its characters show written one
// at a time through 06h: wraps, acting characters and tabs inside the run,
// the bottom row's scroll, and a run that lies on the screen it changes
// (its bytes as they were when the write began).
TEST(DosConsole, ARunShowsWhatItsCharactersShowOneByOne) {
    constexpr uint16_t data_segment = 0x2000;
    constexpr uint16_t screen_segment = 0xB800;
    struct Case {
        const char* name;
        std::string text;  // placed at DS:0, unless on_screen
        uint16_t cursor;   // DH row, DL column
        bool on_screen;    // the run is the first cells of row 0 instead
    };
    const Case cases[] = {
        {"plain run", "hello", 0x0203, false},
        {"past the last column", std::string(12, 'w') + "\tx", 0x034B, false},
        {"acting characters", "ab\bc\r\nde\x07\tf\t", 0x0510, false},
        {"bottom row", "xyz\nq\r\n", 0x184E, false},
        {"on the screen", "", 0x0002, true},
    };
    for (const Case& c : cases) {
        vpc::Machine run;
        vpc::Machine one_by_one;
        for (vpc::Machine* m : {&run, &one_by_one}) {
            teletype(*m, "top row\r\nsecond");
            call(*m, 0x10, 0x0200, 0, 0, c.cursor);
        }
        Registers r{};
        r.ax = 0x4000;
        r.bx = 1;
        r.ss = 0x9000;
        r.sp = 0xFFFE;
        std::string bytes = c.text;
        if (c.on_screen) {
            r.ds = screen_segment;
            r.cx = 20;
            for (uint16_t i = 0; i < r.cx; ++i) {
                bytes.push_back(static_cast<char>(run.memory.read8(screen_segment, i)));
            }
        } else {
            r.ds = data_segment;
            r.cx = static_cast<uint16_t>(bytes.size());
            run.memory.write_block(data_segment, 0, bytes.data(), bytes.size());
        }
        run.interrupt(0x21, r);
        EXPECT_EQ(r.ax, r.cx) << c.name;
        for (const char byte : bytes) {
            call(one_by_one, 0x21, 0x0600, 0, 0, static_cast<uint8_t>(byte));
        }
        for (int row = 0; row < vpc::screen_rows; ++row) {
            EXPECT_EQ(row_text(run, row), row_text(one_by_one, row)) << c.name << ", row " << row;
        }
        EXPECT_EQ(run.video.cursor_row, one_by_one.video.cursor_row) << c.name;
        EXPECT_EQ(run.video.cursor_column, one_by_one.video.cursor_column) << c.name;
        EXPECT_EQ(run.video.bells, one_by_one.video.bells) << c.name;
    }
}

}  // namespace
