// State of the video BIOS (INT 10h) and the text screen at B800:0000.
#pragma once

#include <cstdint>

namespace vpc {

constexpr uint16_t text_segment = 0xB800;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr uint8_t default_attribute = 0x07;

struct VideoState {
    uint8_t mode = 3;
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint8_t cursor_start = 6;  // scan lines; bit 5 of start is cursor-off
    uint8_t cursor_end = 7;
    // counts every change of the screen or the cursor, for renderers
    uint32_t generation = 0;
};

}  // namespace vpc
