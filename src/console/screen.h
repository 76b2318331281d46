// Screen services through the video BIOS (INT 10h), on display page 0.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace silbora {

namespace screen_call {
constexpr uint8_t display_page = 0;
constexpr uint16_t low_byte_mask = 0x00FF;
// Rows, columns, scan lines, characters and attributes go in as their low 8 bits.
inline uint8_t low_byte(int16_t value) {
    return static_cast<uint8_t>(static_cast<uint16_t>(value) & low_byte_mask);
}
}  // namespace screen_call

// 02h with BH the page, DH the row, DL the column. Inline, since the line
// editor places the cursor around every key it reads and echoes.
inline void set_cursor(int16_t row, int16_t column) {
    platform::Registers regs{};
    regs.set_ah(platform::video_function::set_cursor_position);
    regs.set_bh(screen_call::display_page);
    regs.set_dh(screen_call::low_byte(row));
    regs.set_dl(screen_call::low_byte(column));
    platform::interrupt(platform::video_interrupt, regs);
}

void clear_screen();
void clear_window(int16_t top, int16_t left, int16_t bottom, int16_t right);
void get_cursor_shape(uint16_t& start, uint16_t& end);
void set_cursor_shape(int16_t start, int16_t end);
uint16_t get_video_mode();
int16_t is_monochrome();

void get_cursor(uint16_t& row, uint16_t& column);
uint16_t get_cursor_type();
// Changes bits of the current cursor type, so the start line survives hiding and showing.
void show_cursor(int16_t visible);
void scroll_up(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right);
void scroll_down(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right);
void write_char_attr(int16_t character, int16_t attribute, int16_t count);
void tty_put_char(int16_t character);
void tty_put_string(const char* text);
// Moves the cursor for each character and leaves it on the last one.
void write_string_at(int16_t row, int16_t column, const char* text, int16_t attribute);

}  // namespace silbora
