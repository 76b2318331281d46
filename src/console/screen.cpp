// Screen services through the video BIOS, INT 10h, on display page 0:
// 01h set cursor type, 02h set cursor position, 03h read cursor position
// and type, 06h/07h scroll a window up/down (AL = 0 blanks it), 08h read
// the attribute under the cursor, 09h write a character with an attribute,
// 0Eh teletype output, 0Fh read the video mode.
//
// Every operation loads only the registers its BIOS call takes; rows,
// columns, scan lines, characters and attributes go in as their low 8 bits.
// set_cursor is inline in screen.h.
#include "console/screen.h"

#include "platform/pc.h"

namespace silbora {

namespace {

namespace fn = platform::video_function;

using screen_call::display_page;
using screen_call::low_byte;
constexpr uint8_t blank_whole_window = 0;  // AL of a scroll call
constexpr uint8_t clear_attribute = 0x07;  // light grey on black
constexpr uint8_t last_row = 24;
constexpr uint8_t last_column = 79;

// show_cursor: clears the cursor-off bit (and bits 4 to 7 of the end line),
// or sets the cursor-off bit alone.
constexpr uint16_t cursor_on_mask = 0xDF0F;
constexpr uint16_t cursor_off_in_cx = platform::cursor_off_bit << 8;  // CH holds the start line

// A register image with only AH and AL loaded.
platform::Registers call_with(uint8_t function, uint8_t al) {
    platform::Registers regs{};
    regs.set_ah(function);
    regs.set_al(al);
    return regs;
}

void video(platform::Registers& regs) { platform::interrupt(platform::video_interrupt, regs); }

uint8_t attribute_under_cursor() {
    platform::Registers regs{};
    regs.set_ah(fn::read_char_attr);
    regs.set_bh(display_page);
    video(regs);
    return regs.ah();
}

void scroll(uint8_t function, uint8_t lines, uint8_t attribute, int16_t top, int16_t left, int16_t bottom,
            int16_t right) {
    platform::Registers regs = call_with(function, lines);
    regs.set_bh(attribute);
    regs.set_ch(low_byte(top));
    regs.set_cl(low_byte(left));
    regs.set_dh(low_byte(bottom));
    regs.set_dl(low_byte(right));
    video(regs);
}

platform::Registers read_cursor() {
    platform::Registers regs = call_with(fn::read_cursor, 0);
    regs.set_bh(display_page);
    video(regs);
    return regs;
}

}  // namespace

void clear_screen() {
    scroll(fn::scroll_up, blank_whole_window, clear_attribute, 0, 0, last_row, last_column);
}

void clear_window(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    scroll(fn::scroll_up, blank_whole_window, attribute_under_cursor(), top, left, bottom, right);
}

void get_cursor_shape(uint16_t& start, uint16_t& end) {
    const platform::Registers regs = read_cursor();
    start = regs.ch();
    end = regs.cl();
}

void set_cursor_shape(int16_t start, int16_t end) {
    platform::Registers regs = call_with(fn::set_cursor_type, 0);
    regs.set_ch(low_byte(start));
    regs.set_cl(low_byte(end));
    video(regs);
}

uint16_t get_video_mode() {
    platform::Registers regs = call_with(fn::get_mode, 0);
    video(regs);
    return regs.al();
}

int16_t is_monochrome() { return get_video_mode() == platform::video_mode_monochrome ? 1 : 0; }

void get_cursor(uint16_t& row, uint16_t& column) {
    const platform::Registers regs = read_cursor();
    row = regs.dh();
    column = regs.dl();
}

uint16_t get_cursor_type() { return read_cursor().cx; }

void show_cursor(int16_t visible) {
    const uint16_t type = get_cursor_type();
    platform::Registers regs{};
    regs.set_ah(fn::set_cursor_type);
    regs.cx = visible != 0 ? static_cast<uint16_t>(type & cursor_on_mask)
                           : static_cast<uint16_t>(type | cursor_off_in_cx);
    video(regs);
}

void scroll_up(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    scroll(fn::scroll_up, low_byte(lines), attribute_under_cursor(), top, left, bottom, right);
}

void scroll_down(int16_t lines, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    scroll(fn::scroll_down, low_byte(lines), attribute_under_cursor(), top, left, bottom, right);
}

void write_char_attr(int16_t character, int16_t attribute, int16_t count) {
    platform::Registers regs = call_with(fn::write_char_attr, low_byte(character));
    regs.set_bh(display_page);
    regs.set_bl(low_byte(attribute));
    regs.cx = static_cast<uint16_t>(count);
    video(regs);
}

void tty_put_char(int16_t character) {
    platform::Registers regs = call_with(fn::teletype, low_byte(character));
    regs.set_bh(display_page);
    video(regs);
}

void tty_put_string(const char* text) {
    for (; *text != '\0'; ++text) {
        tty_put_char(static_cast<uint8_t>(*text));
    }
}

void write_string_at(int16_t row, int16_t column, const char* text, int16_t attribute) {
    for (int16_t i = 0; text[i] != '\0'; ++i) {
        set_cursor(row, static_cast<int16_t>(column + i));
        write_char_attr(static_cast<uint8_t>(text[i]), attribute, 1);
    }
}

}  // namespace silbora
