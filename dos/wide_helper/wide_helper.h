// The exchange between the hyphenation module and its helper for wide
// patterns (USDICT.DH2): the helper's functions (CX) and the request at
// ES:BX. Every offset in the request is in the request's own segment.
#pragma once

#include <cstdint>

namespace wide_helper {

constexpr uint16_t function_points = 0;
constexpr uint16_t function_load = 1;
constexpr uint16_t function_finish = 4;

constexpr uint16_t request_word = 0;    // 16-bit: the word's letters
constexpr uint16_t request_points = 2;  // 16-bit: its points, one byte a letter
// 16-bit: where the load writes the patterns' 256-byte case folding (the
// module folds the user's exceptions by it)
constexpr uint16_t request_fold = 4;
constexpr uint16_t request_length = 6;     // 16-bit: the word's letters
constexpr uint16_t request_left_min = 8;   // 1 byte: the least letters before a point
constexpr uint16_t request_right_min = 9;  // 1 byte: after one
constexpr uint16_t request_path = 10;      // 16-bit: the patterns' path, at load
constexpr uint16_t request_size = 12;
constexpr uint16_t path_size = 65;

// The request as a record of the real-mode side (x86 is little-endian).
struct Request {
    uint16_t word;
    uint16_t points;
    uint16_t fold;
    uint16_t length;
    uint8_t left_min;
    uint8_t right_min;
    uint16_t path;
};
static_assert(sizeof(Request) == request_size);
static_assert(__builtin_offsetof(Request, length) == request_length);
static_assert(__builtin_offsetof(Request, left_min) == request_left_min);
static_assert(__builtin_offsetof(Request, path) == request_path);

// the helper's memory, given by the module
constexpr uint16_t image_paragraphs = 0x300;

}  // namespace wide_helper
