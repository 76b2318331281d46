// State of the video BIOS (INT 10h) and the text screen at B800:0000.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace vpc {

class Machine;

constexpr uint16_t text_segment = 0xB800;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr uint16_t screen_bytes = screen_rows * screen_columns * 2;
constexpr uint8_t default_attribute = 0x07;
using platform::cursor_off_bit;  // in the start scan line
constexpr uint8_t monochrome_mode = platform::video_mode_monochrome;

struct VideoState {
    uint8_t mode = platform::video_mode_colour_text;
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint8_t cursor_start = 6;  // scan lines; bit 5 of start is cursor-off
    uint8_t cursor_end = 7;
    uint32_t bells = 0;  // BEL characters written as teletype
    // counts every change of the screen or the cursor, for renderers
    uint32_t generation = 0;
};

// The characters the teletype acts on instead of showing them.
constexpr uint8_t bell = 7;
constexpr uint8_t backspace = 8;
constexpr uint8_t line_feed = 10;
constexpr uint8_t carriage_return = 13;

constexpr bool teletype_acts(uint8_t c) {
    return c <= carriage_return && (c == bell || c == backspace || c == line_feed || c == carriage_return);
}

// Offset in the page of (row, column); past the page when out of it.
constexpr uint32_t cell_offset(uint32_t row, uint32_t column) { return (row * screen_columns + column) * 2; }

// The BIOS teletype (INT 10h 0Eh) for one character: CR, LF, backspace,
// bell, line wrap and scrolling as a PC does.
void video_teletype(Machine& machine, uint8_t character);
// The same for a character written on its own, the console's usual case:
// a character that neither acts nor reaches the last column goes straight
// into its cell (inline, in machine.h).
[[gnu::always_inline]] inline void video_teletype_char(Machine& machine, uint8_t character);
// The teletype for each of count characters in turn; a character that
// neither acts (BEL, BS, LF, CR) nor reaches the last column goes straight
// into its cell.
void video_teletype_text(Machine& machine, const uint8_t* characters, std::size_t count);

// INT 10h, the service on the video vector; video_service_inline
// (machine.h) is the same for a caller that reaches it straight, and
// video_service_seldom every function but 02h, set cursor position.
void video_service(Machine& machine, platform::Registers& regs);
void video_service_seldom(Machine& machine, platform::Registers& regs);

// Blanks the screen with the default attribute and homes the cursor, as
// the BIOS leaves it after setting a text mode.
void video_reset(Machine& machine);

}  // namespace vpc
