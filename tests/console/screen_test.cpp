// Screen services: the registers each operation hands the video BIOS, and
// what they do to the virtual PC's screen and cursor.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/console_machine_support.h"

namespace {

using namespace silbora;

using console_test::Call;
using console_test::ConsoleMachine;

// A case passes only when the recorded calls equal expected in number, order and all four
// registers, so an extra call fails it as much as a wrong value does, and an empty list demands
// that no call was made.
struct RegisterCase {
    const char* name;
    std::function<void()> operation;
    std::vector<Call> expected;  // AX, BX, CX, DX of each INT 10h call
};

// The cursor stands on a cell with attribute 1Eh when each case starts, so
// a read of the attribute under the cursor gives 1E00h in AX.
TEST(ScreenServices, LoadExactlyTheNamedRegistersWithLowBytes) {
    // Arguments wider than a byte show where each is cut: column 300 is 12Ch and leaves 2Ch in DL,
    // so with row 5 DX is 052Ch, and row -1 leaves FFh in DH. The repeat count of write_char_attr
    // is not cut: 300 reaches CX whole. Window corners pack as row, then column, so row 20, column
    // 70 is 1446h.
    const std::vector<RegisterCase> cases = {
        {"set_cursor", [] { set_cursor(5, 300); }, {{0x0200, 0, 0, 0x052C}}},
        {"set_cursor negative", [] { set_cursor(-1, 0x1234); }, {{0x0200, 0, 0, 0xFF34}}},
        {"clear_screen", [] { clear_screen(); }, {{0x0600, 0x0700, 0, 0x184F}}},
        {"clear_window",
         [] { clear_window(10, 0, 10, 79); },
         {{0x0800, 0, 0, 0}, {0x0600, 0x1E00, 0x0A00, 0x0A4F}}},
        {"clear_window low bytes",
         [] { clear_window(0x102, 0x203, 0x304, 0x405); },
         {{0x0800, 0, 0, 0}, {0x0600, 0x1E00, 0x0203, 0x0405}}},
        {"get_cursor_shape",
         [] {
             uint16_t s, e;
             get_cursor_shape(s, e);
         },
         {{0x0300, 0, 0, 0}}},
        {"set_cursor_shape", [] { set_cursor_shape(0x126, 0x307); }, {{0x0100, 0, 0x2607, 0}}},
        {"get_video_mode", [] { get_video_mode(); }, {{0x0F00, 0, 0, 0}}},
        {"is_monochrome", [] { is_monochrome(); }, {{0x0F00, 0, 0, 0}}},
        {"get_cursor",
         [] {
             uint16_t r, c;
             get_cursor(r, c);
         },
         {{0x0300, 0, 0, 0}}},
        {"get_cursor_type", [] { get_cursor_type(); }, {{0x0300, 0, 0, 0}}},
        {"show_cursor on", [] { show_cursor(1); }, {{0x0300, 0, 0, 0}, {0x0100, 0, 0x0607, 0}}},
        {"show_cursor off", [] { show_cursor(0); }, {{0x0300, 0, 0, 0}, {0x0100, 0, 0x2607, 0}}},
        {"scroll_up",
         [] { scroll_up(3, 1, 2, 20, 70); },
         {{0x0800, 0, 0, 0}, {0x0603, 0x1E00, 0x0102, 0x1446}}},
        {"scroll_down",
         [] { scroll_down(0x101, 1, 2, 20, 70); },
         {{0x0800, 0, 0, 0}, {0x0701, 0x1E00, 0x0102, 0x1446}}},
        {"write_char_attr", [] { write_char_attr(0x141, 0x170, 300); }, {{0x0941, 0x0070, 300, 0}}},
        {"tty_put_char", [] { tty_put_char(0x1FF); }, {{0x0EFF, 0, 0, 0}}},
        {"tty_put_string", [] { tty_put_string("ab"); }, {{0x0E61, 0, 0, 0}, {0x0E62, 0, 0, 0}}},
        {"write_string_at",
         [] { write_string_at(5, 10, "xy", 0x4F); },
         {{0x0200, 0, 0, 0x050A}, {0x0978, 0x004F, 1, 0}, {0x0200, 0, 0, 0x050B}, {0x0979, 0x004F, 1, 0}}},
        {"write_string_at empty", [] { write_string_at(5, 10, "", 0x4F); }, {}},
    };
    for (const RegisterCase& c : cases) {
        // The operations take no machine argument, so m must be alive while they run. A new one
        // for each case starts with no recorded calls and the cursor on the 1Eh cell, which an
        // earlier set_cursor would otherwise have left.
        ConsoleMachine m;
        m.put(0, 0, ' ', 0x1E);
        c.operation();
        EXPECT_EQ(m.video_calls, c.expected) << c.name;
    }
}

TEST(ScreenServices, ClearsTakeTheirAttributeAndLeaveTheCursor) {
    ConsoleMachine m;
    m.fill_screen('#', 0x1E);
    // The cell under the cursor gets an attribute unlike the rest and lies outside row 10, so 4Fh
    // in the cleared row can only have come from the cursor's cell.
    m.put(3, 4, '#', 0x4F);
    m.machine.video.cursor_row = 3;
    m.machine.video.cursor_column = 4;

    clear_window(10, 0, 10, 79);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(m.character(r, c), r == 10 ? ' ' : '#') << r << "," << c;
            ASSERT_EQ(m.attribute(r, c), r == 10 ? 0x4F : (r == 3 && c == 4 ? 0x4F : 0x1E)) << r << "," << c;
        }
    }
    EXPECT_EQ(m.machine.video.cursor_row, 3);
    EXPECT_EQ(m.machine.video.cursor_column, 4);

    // The cursor's cell still holds 4Fh here, so 07h across the whole screen shows that
    // clear_screen uses a fixed attribute where clear_window reads one.
    clear_screen();
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(m.character(r, c), ' ');
            ASSERT_EQ(m.attribute(r, c), 0x07);
        }
    }
    EXPECT_EQ(m.machine.video.cursor_row, 3);
    EXPECT_EQ(m.machine.video.cursor_column, 4);
}

TEST(ScreenServices, ScrollsMoveTheWindowAndBlankWithTheCursorsAttribute) {
    ConsoleMachine m;
    for (int r = 0; r < 25; ++r) {
        m.put(r, 0, static_cast<uint8_t>('A' + r), 0x07);
    }
    m.put(24, 79, ' ', 0x30);
    set_cursor(24, 79);
    // Rows 1 to 5 hold BCDEF; two lines up leaves DEF and two blanks, so rows 1, 3, 4 and 5 read
    // D, F, blank, blank. The blanks take 30h from the cursor's cell at 24,79, outside the window.
    scroll_up(2, 1, 0, 5, 0);
    EXPECT_EQ(m.row_text(1, 0, 1) + m.row_text(3, 0, 1) + m.row_text(4, 0, 1) + m.row_text(5, 0, 1), "DF  ");
    EXPECT_EQ(m.attribute(5, 0), 0x30);
    // One line down turns DEF and two blanks into a blank, DEF and a blank. Row 6 keeps its G
    // because it lies below the window.
    scroll_down(1, 1, 0, 5, 0);
    EXPECT_EQ(m.row_text(1, 0, 1) + m.row_text(2, 0, 1) + m.row_text(6, 0, 1), " DG");
}

TEST(ScreenServices, CursorPositionAndShapeRoundTrip) {
    ConsoleMachine m;
    set_cursor(7, 300);
    uint16_t row = 0;
    uint16_t column = 0;
    get_cursor(row, column);
    EXPECT_EQ(row, 7);
    // 300 is 12Ch, and only the low byte, 2Ch or 44, is kept as the column.
    EXPECT_EQ(column, 44);

    // a hidden cursor with lines above 127 comes back unsigned and goes
    // back unchanged, cursor-off bit included
    m.machine.video.cursor_start = 0xA6;
    m.machine.video.cursor_end = 0x87;
    uint16_t start = 0;
    uint16_t end = 0;
    get_cursor_shape(start, end);
    EXPECT_EQ(start, 0xA6);
    EXPECT_EQ(end, 0x87);
    EXPECT_EQ(get_cursor_type(), 0xA687);
    // The shape is overwritten first, or the checks below would pass even if the restore did
    // nothing.
    set_cursor_shape(0, 0);
    set_cursor_shape(static_cast<int16_t>(start), static_cast<int16_t>(end));
    EXPECT_EQ(m.machine.video.cursor_start, 0xA6);
    EXPECT_EQ(m.machine.video.cursor_end, 0x87);
}

TEST(ScreenServices, ShowCursorClearsOrSetsTheOffBit) {
    struct Case {
        uint8_t start, end;
        // Zero hides the cursor and a nonzero value shows it, hence the case with 5.
        int16_t visible;
        uint8_t want_start, want_end;
    };
    const Case cases[] = {
        {0x26, 0x07, 1, 0x06, 0x07}, {0x06, 0x07, 0, 0x26, 0x07},
        {0x2C, 0xFD, 1, 0x0C, 0x0D},  // bits 4 to 7 of the end line go too
        {0x26, 0x07, 0, 0x26, 0x07}, {0x06, 0x07, 5, 0x06, 0x07},
    };
    for (const Case& c : cases) {
        ConsoleMachine m;
        m.machine.video.cursor_start = c.start;
        m.machine.video.cursor_end = c.end;
        show_cursor(c.visible);
        EXPECT_EQ(m.machine.video.cursor_start, c.want_start) << int(c.start) << " " << c.visible;
        EXPECT_EQ(m.machine.video.cursor_end, c.want_end) << int(c.start) << " " << c.visible;
    }
}

TEST(ScreenServices, WriteStringAtLeavesTheCursorOnTheLastCharacter) {
    ConsoleMachine m;
    write_string_at(5, 10, "ab\xE9", 0x1F);
    EXPECT_EQ(m.row_text(5, 9, 5), " ab\xE9 ");
    EXPECT_EQ(m.attribute(5, 12), 0x1F);
    EXPECT_EQ(m.attribute(5, 13), 0x07);
    EXPECT_EQ(m.machine.video.cursor_row, 5);
    EXPECT_EQ(m.machine.video.cursor_column, 12);

    // The three copies start at the cursor, column 12, so the first z replaces the E9h character
    // and the others fill columns 13 and 14.
    write_char_attr('z', 0x70, 3);  // the cursor does not move
    EXPECT_EQ(m.row_text(5, 12, 4), "zzz ");
    EXPECT_EQ(m.machine.video.cursor_column, 12);

    set_cursor(2, 78);
    // p and q fill columns 78 and 79 and r goes to column 0 of row 3; the cursor ends one past it,
    // at column 1, where write_string_at stops on its last character.
    tty_put_string("pqr");  // the teletype wraps to the next row
    EXPECT_EQ(m.row_text(2, 78, 2) + m.row_text(3, 0, 1), "pqr");
    EXPECT_EQ(m.machine.video.cursor_row, 3);
    EXPECT_EQ(m.machine.video.cursor_column, 1);
}

TEST(ScreenServices, MonochromeOnlyInMode7) {
    // 0Fh and 87h both have 7 in their low three bits and still count as not monochrome, so a test
    // of only part of the mode byte would fail here.
    const std::pair<uint8_t, int16_t> cases[] = {{7, 1}, {2, 0}, {3, 0}, {0x0F, 0}, {0x87, 0}};
    for (const auto& [mode, monochrome] : cases) {
        ConsoleMachine m(mode);
        EXPECT_EQ(get_video_mode(), mode);
        EXPECT_EQ(is_monochrome(), monochrome) << int(mode);
    }
}

}  // namespace
