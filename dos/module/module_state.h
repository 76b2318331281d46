// The hyphenation module's state (USDICT.DH1: module.cpp), and the words
// it shares with its far calls out (gates.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/exceptions.h"
#include "contracts/module.h"
#include "contracts/resident.h"
#include "engine/liang.h"
#include "wide_helper/wide_helper.h"

namespace hyphen_module {

namespace exchange = contracts::module;

constexpr uint16_t result_capacity = exchange::buffer_size;
constexpr uint16_t longest_word = exchange::longest_word;
// room for a word of 49 letters with its 48 points and blanks around it;
// the rest of a longer line can only be a comment, or make it malformed
constexpr uint16_t longest_exception_line = 100;
constexpr uint16_t fold_size = liang::fold_table_size;

// Everything the module keeps between calls.
struct Module {
    liang::Patterns patterns;
    bool loaded;
    uint16_t state;  // how the patterns stand (function 3's answer)
    uint16_t patterns_segment;
    uint16_t before;
    uint16_t after;
    uint8_t word[longest_word];
    uint8_t points[longest_word];
    uint8_t result[result_capacity];
    bool exceptions_loaded;
    uint16_t exceptions_segment;
    uint16_t exceptions_size;
    uint8_t fold[fold_size];
    // wide patterns: the helper that holds them, in memory of its own
    uint16_t levels_segment;
};

// The resident's parameter block is needed only while the resident fills
// it (functions 1 and 3); a word's look-up in the exceptions (function 0)
// uses the same bytes.
union Scratch {
    uint8_t resident_block[contracts::resident::block_size];
    struct {
        uint8_t text[longest_exception_line];
        exceptions::Line parsed;
    } line;
};
static_assert(sizeof(Scratch) == contracts::resident::block_size);

}  // namespace hyphen_module

// The module's state and the far calls' words (module.cpp, gates.cpp).
extern "C" {
extern hyphen_module::Module module;
// the resident's parameter block, or a line of exceptions
extern hyphen_module::Scratch module_block;
extern uint16_t resident_far[2];   // offset, segment
extern uint8_t resident_function;  // AH of the next call_resident
extern uint8_t resident_carry;     // its carry flag on return
// the resident's function resident_function with DS:BX = SI = DI =
// module_block
void call_resident();
extern uint16_t levels_far[2];  // offset 0, the helper's segment
extern wide_helper::Request levels_request;
// the helper's function at levels_far with ES:BX = levels_request; its AX
uint16_t levels_call(uint16_t function);
// INT 21h 49h: the memory block at segment back to DOS
void module_free(uint16_t segment);
}
