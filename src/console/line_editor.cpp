// Keyboard input and line editor. (Being written.)
#include "console/line_editor.h"

int16_t read_key_no_echo() { return 27; }
int16_t get_key() { return 27; }
int16_t echo_char(int16_t c) { return c; }
int16_t edit_line(char*, int16_t, int16_t, int16_t, const char*, const char*, int16_t) { return 27; }
