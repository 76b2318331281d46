// The screen in a terminal of any size: which part the view shows, the
// hint that more lies beyond it, and the bytes that bring the terminal
// from one frame to the next.
#include "launcher/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_image_support.h"

namespace {

using launcher::Frame;
using launcher::ScreenImage;
using launcher::TerminalState;
using launcher::TerminalStyle;
using launcher::View;

using launcher_test::put;

// Rows like the working screen's: a title, a prompt with the cursor after
// it on row 10, help lines down to row 22, rows 23 and 24 blank.
ScreenImage working_screen() {
    ScreenImage s;
    put(s, 2, 18, "SILBORA  -  Interactive Hyphenation Checker");
    put(s, 10, 10, "Word to hyphenate: ");
    put(s, 22, 24, "Press Esc to leave the program.");
    s.cursor_row = 10;
    s.cursor_column = 29;
    return s;
}

TEST(FollowView, KeepsTheCursorAndTheRowsBeingWrittenInSight) {
    const ScreenImage screen = working_screen();
    struct Case {
        const char* what;
        int rows, columns;
        View previous;
        int cursor_row, cursor_column;
        int written_row;  // a row changed since before; -1: none
        View expected;
    };
    const Case cases[] = {
        {"80x25 shows it all", 25, 80, {3, 7}, 10, 29, -1, {0, 0}},
        {"80x24: rows 0 to 23 hold all that is written", 24, 80, {0, 0}, 10, 29, -1, {0, 0}},
        {"a row written below comes in", 24, 80, {0, 0}, 10, 29, 24, {1, 0}},
        {"20 rows: the cursor's row and row 22 fit", 20, 80, {0, 0}, 10, 29, 22, {3, 0}},
        {"8 rows: row 22 does not fit with the cursor", 8, 80, {0, 0}, 10, 29, 22, {3, 0}},
        {"the view stays while the cursor is in it", 8, 80, {6, 0}, 12, 29, -1, {6, 0}},
        {"and goes up with it", 8, 80, {6, 0}, 4, 29, -1, {4, 0}},
        {"60 columns: the prompt's cursor fits from the left", 25, 60, {0, 0}, 10, 29, -1, {0, 0}},
        {"typing past the right edge jumps half a width", 25, 60, {0, 0}, 10, 60, -1, {0, 20}},
        {"and the view stays while typing on", 25, 40, {0, 30}, 10, 65, -1, {0, 30}},
        {"back to the left edge when the cursor fits there", 25, 40, {0, 30}, 10, 29, -1, {0, 0}},
        {"20x6", 6, 20, {0, 0}, 10, 45, -1, {5, 35}},
    };
    for (const Case& c : cases) {
        ScreenImage now = screen;
        now.cursor_row = static_cast<uint8_t>(c.cursor_row);
        now.cursor_column = static_cast<uint8_t>(c.cursor_column);
        ScreenImage before = now;
        if (c.written_row >= 0) {
            put(now, c.written_row, 5, "written");
        }
        const View view = launcher::follow_view(c.previous, c.rows, c.columns, now, &before);
        EXPECT_EQ(view.top, c.expected.top) << c.what;
        EXPECT_EQ(view.left, c.expected.left) << c.what;
    }
    // a result written below the field is panned in beside the cursor when
    // both fit, and left beyond the edge when they do not
    ScreenImage result = screen;
    put(result, 12, 20, "hyphenation     hy-phen-ation");                        // up to column 48
    EXPECT_EQ(launcher::follow_view({3, 0}, 12, 40, result, &screen).left, 10);  // the corner kept free
    EXPECT_EQ(launcher::follow_view({3, 0}, 12, 20, result, &screen).left, 19);  // the cursor's step
    // nothing shown yet: every row that is not blank counts as written
    EXPECT_EQ(launcher::follow_view({}, 21, 80, screen, nullptr).top, 2);
    EXPECT_EQ(launcher::follow_view({}, 20, 80, screen, nullptr).top, 0);
}

TEST(ComposeFrame, OneCellHintWhenSomethingLiesBeyondTheView) {
    const ScreenImage screen = working_screen();
    // 80x24: what is hidden (row 24) is blank, so no hint
    const Frame full = launcher::compose_frame(screen, {0, 0}, 24, 80);
    EXPECT_EQ(full.rows, 24);
    EXPECT_EQ(full.at(23, 79).character, ' ');
    EXPECT_EQ(full.cursor_row, 10);
    EXPECT_EQ(full.cursor_column, 29);

    struct Case {
        View view;
        int rows, columns;
        uint8_t glyph;
    };
    const Case cases[] = {
        {{0, 0}, 20, 80, launcher::hint_glyph::down},
        {{3, 0}, 20, 80, launcher::hint_glyph::up},
        {{3, 0}, 19, 80, launcher::hint_glyph::up_and_down},
        {{0, 0}, 25, 40, launcher::hint_glyph::right},
        {{0, 40}, 25, 40, launcher::hint_glyph::left},
        {{0, 20}, 25, 40, launcher::hint_glyph::sideways},
    };
    for (const Case& c : cases) {
        const Frame frame = launcher::compose_frame(screen, c.view, c.rows, c.columns);
        EXPECT_EQ(frame.at(frame.rows - 1, frame.columns - 1).character, c.glyph)
            << c.rows << 'x' << c.columns;
        EXPECT_EQ(frame.at(frame.rows - 1, frame.columns - 1).attribute, launcher::hint_attribute);
    }
    // the cursor keeps its cell: the hint goes to the top right
    ScreenImage corner = screen;
    corner.cursor_row = 19;
    corner.cursor_column = 79;
    const Frame frame = launcher::compose_frame(corner, {0, 0}, 20, 80);
    EXPECT_EQ(frame.at(19, 79).character, ' ');
    EXPECT_EQ(frame.at(0, 79).character, launcher::hint_glyph::down);
}

std::string render(TerminalState& state, const ScreenImage& screen, const TerminalStyle& style, int rows = 25,
                   int columns = 80) {
    return launcher::render_frame(state, launcher::compose_frame(screen, {0, 0}, rows, columns), style);
}

TEST(RenderFrame, FirstScreenThenTheFewBytesOfEachChange) {
    const TerminalStyle style;
    TerminalState state;
    ScreenImage screen = working_screen();

    // the clear paints grey on black, so only the texts are written
    const std::string first = render(state, screen, style);
    EXPECT_EQ(first.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u) << first;
    EXPECT_NE(first.find("\x1b[3;19HSILBORA  -  Interactive Hyphenation Checker"), std::string::npos)
        << first;
    EXPECT_NE(first.find("\x1b[11;11HWord to hyphenate:"), std::string::npos) << first;
    EXPECT_LT(first.size(), 200u);
    EXPECT_EQ(render(state, screen, style), "");

    struct Step {
        const char* what;
        int row, column;
        const char* text;
        int cursor_column;
        const char* bytes;
    };
    const Step steps[] = {
        {"a typed letter: the letter alone", 10, 29, "h", 30, "h"},
        {"a code page letter: its UTF-8", 10, 30, "\x82", 31, "\u00e9"},
        {"Backspace: back, blank, back", 10, 30, " ", 30, "\b \b"},
        {"Home: a carriage return is shorter than a position", 10, 0, "", 0, "\r"},
        {"a move along the row", 10, 0, "", 5, "\x1b[5C"},
        {"two cells on: the blanks between are written again", 10, 7, "x", 8, "  x"},
    };
    for (const Step& s : steps) {
        put(screen, s.row, s.column, s.text);
        screen.cursor_column = static_cast<uint8_t>(s.cursor_column);
        EXPECT_EQ(render(state, screen, style), s.bytes) << s.what;
    }
}

TEST(RenderFrame, ColoursPositionsAndCursorShape) {
    const TerminalStyle style;
    TerminalState state;
    ScreenImage before = working_screen();
    render(state, before, style);

    ScreenImage after = before;
    put(after, 12, 5, "ab", 0x1E);
    put(after, 12, 40, "c", 0x1E);
    put(after, 13, 79, "z");  // the last column: where the cursor is after it is not known
    put(after, 14, 0, "\x01");
    after.cursor_row = 10;
    after.cursor_column = 29;
    EXPECT_EQ(render(state, after, style),
              "\x1b[13;6H\x1b[0;93;44mab\x1b[33Cc\x1b[14;80H\x1b[0;37;40mz\x1b[15;1H\u263a\x1b[11;30H");

    // the cursor turned off, then into a block; the shape alone is sent
    ScreenImage hidden = after;
    hidden.cursor_start = 0x20;
    EXPECT_EQ(render(state, hidden, style), style.hide_cursor);
    ScreenImage block = hidden;
    block.cursor_start = 0;
    EXPECT_EQ(render(state, block, style), style.block_cursor + style.show_cursor);

    // another size: cleared and drawn again
    const std::string smaller = render(state, block, style, 24, 80);
    EXPECT_EQ(smaller.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u);
}

TEST(RenderFrame, WithoutColourErasingEveryCellIsDrawn) {
    TerminalStyle style;
    style.erase_with_colour = false;
    TerminalState state;
    const std::string colour = render(state, working_screen(), style);
    EXPECT_EQ(colour.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[0;37;40m", 0), 0u);
    EXPECT_GT(colour.size(), 2000u);

    // monochrome rendering (no colours): grey on black is the terminal's
    // own look, so the clear leaves the blanks right
    style.colours = 0;
    TerminalState mono;
    const std::string plain = render(mono, working_screen(), style);
    EXPECT_LT(plain.size(), 200u) << plain;
    EXPECT_EQ(plain.find("\x1b[0;"), std::string::npos) << plain;
}

}  // namespace
