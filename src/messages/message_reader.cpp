// The message file reader: the file is read raw in 128-byte blocks through
// one heap buffer; a Ctrl-Z (tested on the byte as stored) or the end of
// the file ends the data. read_message_line decodes one message line.
//
// Reaches DOS through the run-time's file calls (INT 21h 3Dh, 3Fh, 3Eh).
#include "messages/message_reader.h"

#include "messages/messages.h"
#include "platform/platform.h"

namespace silbora {

namespace {

constexpr uint8_t end_of_data_byte = 26;  // Ctrl-Z
constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
constexpr uint8_t caret = 94;
constexpr uint8_t first_printable = 32;
constexpr uint8_t top_bit_clear = 0x7F;
constexpr int16_t end_of_data = -1;
constexpr int16_t reader_cannot_open = -2;
constexpr int16_t reader_no_memory = -3;

struct MessageReader {
    int16_t handle;
    uint8_t* block;  // non-null exactly while the file is open
    uint16_t remaining;
    uint16_t position;
    uint8_t mode_mask;
    bool ended;  // the data has ended; every later byte is -1
};

MessageReader reader;

int16_t hex_digit(int16_t byte) {
    auto c = static_cast<uint8_t>(byte & top_bit_clear);
    if (c >= 'a' && c <= 'z') {
        c = static_cast<uint8_t>(c - 'a' + 'A');
    }
    if (c >= '0' && c <= '9') {
        return static_cast<int16_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int16_t>(c - 'A' + 10);
    }
    return 0;
}

}  // namespace

int16_t open_reader(const char* name) {
    reader = MessageReader{};
    const int16_t handle = open_on_path(name, platform::open_read_only);
    if (handle < 0) {
        return reader_cannot_open;
    }
    auto* block = static_cast<uint8_t*>(platform::heap_allocate(message_block_size));
    if (block == nullptr) {
        platform::file_close(handle);
        return reader_no_memory;
    }
    reader.handle = handle;
    reader.block = block;
    reader.remaining = 0;
    return 0;
}

int16_t next_byte() {
    if (reader.block == nullptr || reader.ended) {
        return end_of_data;
    }
    if (reader.remaining == 0) {
        const int16_t got = platform::file_read(reader.handle, reader.block, message_block_size);
        if (got <= 0) {
            reader.ended = true;
            return end_of_data;
        }
        reader.remaining = static_cast<uint16_t>(got);
        reader.position = 0;
    }
    const uint8_t byte = reader.block[reader.position];
    if (byte == end_of_data_byte) {
        reader.ended = true;
        return end_of_data;
    }
    --reader.remaining;
    ++reader.position;
    return byte;
}

void close_reader() {
    if (reader.block != nullptr) {
        platform::file_close(reader.handle);
        platform::heap_release(reader.block);
    }
    reader = MessageReader{};
}

void set_mode_mask(uint8_t mask) { reader.mode_mask = mask; }

int16_t read_message_line(char* buffer, int16_t limit) {
    int16_t units = 0;
    int16_t length = 0;  // of the text; below units when bytes were dropped
    for (int16_t step = 0; step < limit; ++step) {
        const int16_t byte = next_byte();
        if (byte == end_of_data) {
            if (units > 0) {
                buffer[length] = '\0';
                return units;
            }
            return end_of_data;
        }
        const auto c = static_cast<uint8_t>(byte & reader.mode_mask);
        if (c == carriage_return || c == line_feed) {
            if (units > 0) {
                buffer[length] = '\0';
                return units;
            }
            continue;  // a line end before anything else: a blank line
        }
        if (c == caret) {
            // the digits are taken as read: no mask, no line-end test
            const int16_t first = next_byte();
            if (first == caret) {
                buffer[length++] = static_cast<char>(caret);
            } else {
                const int16_t second = next_byte();
                if (first == end_of_data || second == end_of_data) {
                    return end_of_data;
                }
                buffer[length++] = static_cast<char>(hex_pair_value(first, second));
            }
        } else if (c >= first_printable) {
            buffer[length++] = static_cast<char>(c);
        }
        ++units;  // a dropped control byte counts as a unit too
    }
    // too long: an empty message; the rest of the line stays in the stream
    buffer[0] = '\0';
    return 0;
}

uint8_t hex_pair_value(int16_t first, int16_t second) {
    return static_cast<uint8_t>(hex_digit(first) * 16 + hex_digit(second));
}

}  // namespace silbora
