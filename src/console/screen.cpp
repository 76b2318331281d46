// Screen services. (Being written.)
#include "console/screen.h"

void set_cursor(int16_t, int16_t) {}
void clear_screen() {}
void clear_window(int16_t, int16_t, int16_t, int16_t) {}
void get_cursor_shape(uint16_t& start, uint16_t& end) { start = end = 0; }
void set_cursor_shape(int16_t, int16_t) {}
uint16_t get_video_mode() { return 3; }
int16_t is_monochrome() { return 0; }
void get_cursor(uint16_t& row, uint16_t& column) { row = column = 0; }
uint16_t get_cursor_type() { return 0; }
void show_cursor(int16_t) {}
void scroll_up(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void scroll_down(int16_t, int16_t, int16_t, int16_t, int16_t) {}
void write_char_attr(int16_t, int16_t, int16_t) {}
void tty_put_char(int16_t) {}
void tty_put_string(const char*) {}
void write_string_at(int16_t, int16_t, const char*, int16_t) {}
