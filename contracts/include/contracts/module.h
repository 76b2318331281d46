// The exchange with the hyphenation module: the file the program loads as
// a DOS overlay, the memory it gives the module, the entry's function
// codes and registers, the 10-byte request, the two 50-byte buffers and
// the mark bytes of a result. The program, the module stand-in,
// USDICT.DH1 and the tests all take them from here. Freestanding.
//
// The module is entered by a far call to offset 0 of its load segment with
// CX = the function code, ES:BX = the request and DS = the caller's data
// segment, on the caller's stack. It returns with a far return and its
// answer in AX; every other register, the stack's included, may come back
// changed, and the caller keeps nothing but AX.
#pragma once

#include <cstddef>
#include <cstdint>

namespace contracts::module {

// The module file, from the root of the current drive.
inline constexpr char module_path[] = "\\QUILMAR\\USDICT.DH1";

// The memory the program takes from DOS for the module's load image.
constexpr uint16_t module_paragraphs = 0x0200;
constexpr uint16_t module_bytes = 8192;
static_assert(module_paragraphs * 16 == module_bytes);
constexpr uint16_t entry_offset = 0;

// ---- the entry's functions, in the order of use; 2 is never called
//
// This is the one description of what they do; USDICT.DH1 on DOS
// (dos/module/) and the stand-in on the virtual PC (components/module/)
// keep to it, and say only how they do it.
//
//   1  start: finds the resident dictionary by its marker and reads its
//      limits (resident function 0: a far call with AH = 0 and
//      DS:BX = SI = DI = a parameter block of the module's own); loads the
//      patterns (the file the resident names, else the module's own) and
//      the user's exceptions. AX = answer_done, or answer_none when it
//      could not do that work (the program does not look).
//   3  restart: loads the patterns if they are not loaded yet and reads
//      the resident's limits again; AX = how the patterns stand (the
//      patterns_* codes below; the program does not look, RESIDENT /T
//      does), so that a tool can tell why every word gets no result.
//   0  hyphenate: the word (word_length characters at the request's word
//      address) written to the result address marked: its characters,
//      mark_hyphen between two of them at each point the limits allow,
//      then 0, never more than buffer_size bytes. AX = answer_done, or
//      answer_none with no result (no patterns, an empty word or one
//      longer than longest_word, a character the module cannot take, a
//      marked word that would not fit).
//   4  finish: gives back what functions 1 and 3 took. AX = answer_done.

constexpr uint16_t function_hyphenate = 0;
constexpr uint16_t function_start = 1;
constexpr uint16_t function_restart = 3;
constexpr uint16_t function_finish = 4;

constexpr uint16_t answer_none = 0;
constexpr uint16_t answer_done = 1;

// How the patterns stand: function 3's answer.
constexpr uint16_t patterns_loaded = answer_done;
constexpr uint16_t patterns_missing = 0x0100;     // no pattern file
constexpr uint16_t patterns_unreadable = 0x0101;  // the file could not be read whole
constexpr uint16_t patterns_damaged = 0x0102;     // not patterns, or the size or checksum is wrong
constexpr uint16_t patterns_no_memory = 0x0103;   // no memory for them

// ---- the request, in the caller's data segment; words little-endian

constexpr uint16_t request_size = 10;
constexpr uint16_t request_word_length = 0;
constexpr uint16_t request_word_offset = 2;
constexpr uint16_t request_word_segment = 4;
constexpr uint16_t request_result_offset = 6;
constexpr uint16_t request_result_segment = 8;

// The request as a plain record.
struct Request {
    uint16_t word_length;
    uint16_t word_offset;
    uint16_t word_segment;
    uint16_t result_offset;
    uint16_t result_segment;
};
static_assert(sizeof(Request) == request_size);
static_assert(offsetof(Request, word_length) == request_word_length);
static_assert(offsetof(Request, word_offset) == request_word_offset);
static_assert(offsetof(Request, word_segment) == request_word_segment);
static_assert(offsetof(Request, result_offset) == request_result_offset);
static_assert(offsetof(Request, result_segment) == request_result_segment);

// ---- the buffers: the word and the result, terminator included

constexpr uint16_t buffer_size = 50;
constexpr uint16_t longest_word = buffer_size - 1;

// ---- the result's marks, each between two characters of the word

constexpr uint8_t mark_suppressed = 20;  // a point too near an end of the word
constexpr uint8_t mark_hyphen = 22;      // a point that may be used
constexpr uint8_t mark_hyphen_2 = 23;    // the same, the module's other mark

}  // namespace contracts::module
