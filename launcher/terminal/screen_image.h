// A copy of the PC's text screen and cursor, and what the front ends make
// of it: the final screen as text, the cursor's shape, and the SGR colours
// of an attribute.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/codepage.h"
#include "vpc/video_bios.h"

namespace vpc {
class Machine;
}

namespace launcher {

struct ScreenImage {
    std::array<uint8_t, static_cast<std::size_t>(vpc::screen_rows) * vpc::screen_columns> characters{};
    std::array<uint8_t, static_cast<std::size_t>(vpc::screen_rows) * vpc::screen_columns> attributes{};
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint8_t cursor_start = 6;
    uint8_t cursor_end = 7;
    uint8_t mode = 3;
    uint16_t code_page = 437;  // the glyphs of the characters (a number of host::code_pages)

    ScreenImage() {
        characters.fill(' ');
        attributes.fill(vpc::default_attribute);
    }
    uint8_t character(int row, int column) const { return characters[row * vpc::screen_columns + column]; }
    uint8_t attribute(int row, int column) const { return attributes[row * vpc::screen_columns + column]; }
};

// The code page the screen's characters are drawn in.
const host::CodePage& screen_code_page(const ScreenImage& screen);

// The screen at B800:0000 and the BIOS cursor of machine.
ScreenImage capture_screen(const vpc::Machine& machine);

// 25 lines of UTF-8, trailing blanks removed, then "cursor ROW COLUMN".
std::string screen_text(const ScreenImage& screen);

enum class CursorShape { hidden, underline, block };

// Hidden when the cursor-off bit is set; a block when the shape reaches
// into the upper half of the character cell, else an underline.
CursorShape cursor_shape(const ScreenImage& screen);

// The SGR sequence for a PC attribute in a text mode.
std::string attribute_sequence(uint8_t attribute, uint8_t mode, int colours);

}  // namespace launcher
