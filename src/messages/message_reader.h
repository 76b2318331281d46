// The message file reader and line decoder behind load_messages: block
// reads of the open file, the end-of-data rules, and the decoding of one
// message line (mode mask, caret escapes, dropped control bytes, the step
// limit). One reader exists; it is open only while a file is being loaded.
#pragma once

#include <cstdint>

namespace silbora {

constexpr uint16_t message_block_size = 128;
constexpr uint16_t message_line_size = 128;  // buffer bytes, and the step limit

// Opens name along the search path and takes the block buffer.
// Returns 0, -2 (cannot open) or -3 (no memory; the file is closed again).
int16_t open_reader(const char* name);

// The next byte of the data (0 to 255), or -1 at its end: a Ctrl-Z, the end
// of the file or a read error. Once -1, always -1 until the reader is
// opened again.
int16_t next_byte();

// Closes the file and releases the block buffer; harmless when not open.
void close_reader();

// Sets the mask that every byte of a message line is ANDed with.
void set_mode_mask(uint8_t mask);

// Reads one message line into buffer (limit bytes; at most limit steps).
// Returns the units read (the text is terminated), 0 for a line too long
// (an empty text), or -1 when the data ended before a message began or
// inside an escape.
int16_t read_message_line(char* buffer, int16_t limit);

// The value of two hexadecimal digit bytes (top bit ignored, either case,
// anything else counts as 0): 0 to 255.
uint8_t hex_pair_value(int16_t first, int16_t second);

}  // namespace silbora
