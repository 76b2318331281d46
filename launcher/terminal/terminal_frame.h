// The PC's screen in a terminal of any size: the part of the screen a
// terminal shows (a view that follows the cursor and the rows being
// written), the frame of cells that the terminal should show, and the
// output that brings a terminal from the frame it shows to the next one,
// remembering where the terminal's cursor is and which colours it has set
// (ECMA-48 positioning, SGR colours; the cursor-shape sequences come from
// the terminal description).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/terminal/screen_image.h"

namespace launcher {

// The top left screen cell that a terminal's top left cell shows.
struct View {
    int top = 0;
    int left = 0;
};

// The view a terminal of rows x columns gives now. It moves as little as
// it can from previous: the cursor is always inside; rows that changed
// since before (all rows that are not blank when before is null) are
// brought in with it when they fit; horizontally the view goes back to the
// left edge when the cursor fits there, and otherwise jumps by half a
// width, so that typing along a line does not move it at every key; the
// text of other rows that changed (a result) is panned in beside the
// cursor when both fit.
View follow_view(View previous, int rows, int columns, const ScreenImage& screen, const ScreenImage* before);

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0;
};

// What the terminal should show: the cells of the view (at most the
// screen's 25 x 80), the cursor in the terminal's coordinates and shape.
struct Frame {
    int rows = 0;
    int columns = 0;
    int terminal_columns = 0;  // the terminal's own width, for the last column's wrap
    std::vector<Cell> cells;
    int cursor_row = 0;
    int cursor_column = 0;
    CursorShape shape = CursorShape::underline;
    uint8_t mode = 3;

    Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row) * columns + column]; }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * columns + column];
    }
};

// The glyph of the one-cell hint that part of the screen lies beyond the
// view, by where: to the right, the left, both sides, below, above, both.
namespace hint_glyph {
constexpr uint8_t right = 0x1A;
constexpr uint8_t left = 0x1B;
constexpr uint8_t sideways = 0x1D;
constexpr uint8_t down = 0x19;
constexpr uint8_t up = 0x18;
constexpr uint8_t up_and_down = 0x12;
}  // namespace hint_glyph
constexpr uint8_t hint_attribute = 0x70;  // black on grey, like a status line

// The frame of a terminal of rows x columns showing screen through view.
// When a cell that is not blank lies outside the view, the bottom right
// cell (the top right one when the cursor is there) holds the hint.
Frame compose_frame(const ScreenImage& screen, View view, int rows, int columns);

// What the renderer needs to know of the terminal.
struct TerminalStyle {
    int colours = 16;  // 0: none (bold and reverse only), 8, or 16 and more
    std::string hide_cursor = "\x1b[?25l";
    std::string show_cursor = "\x1b[?25h";
    std::string underline_cursor = "\x1b[3 q";  // blinking underline; empty: the shape is left alone
    std::string block_cursor = "\x1b[1 q";      // blinking block
    bool erase_with_colour = true;              // clearing paints the colours set (terminfo bce)
    // each code page byte as the terminal's bytes, and whether the terminal
    // draws it one cell wide (else the cursor is placed after it)
    std::array<std::string, 256> glyphs;
    std::array<bool, 256> single_width{};
    TerminalStyle();
};

// What the terminal is known to show and to have set.
struct TerminalState {
    bool drawn = false;  // false: the terminal shows something unknown
    Frame shown;
    int cursor_row = -1;  // -1: not known
    int cursor_column = -1;
    int attribute = -1;  // the PC attribute whose colours are set; -1: not known
    bool shape_known = false;
    CursorShape shape = CursorShape::underline;
};

// The output that turns the terminal from state into next, and state
// updated to match. Not drawn (or a frame of another size): the terminal
// is cleared and the frame drawn whole, blank cells skipped where the
// clear left them so. Else only cells that look different are written.
// Ends with the cursor at its place and in its shape.
std::string render_frame(TerminalState& state, const Frame& next, const TerminalStyle& style);

}  // namespace launcher
