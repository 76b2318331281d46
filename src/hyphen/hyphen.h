// The hyphenation module: loaded as a DOS overlay (INT 21h 48h, 4B03h) and
// entered by a far call at offset 0 of its segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct HyphenRequest {
    uint16_t word_length;
    platform::FarAddress word_address;
    platform::FarAddress result_address;
};

static_assert(sizeof(HyphenRequest) == 10);
static_assert(offsetof(HyphenRequest, word_address) == 2);
static_assert(offsetof(HyphenRequest, result_address) == 6);

constexpr int16_t hyphen_function_hyphenate = 0;
constexpr int16_t hyphen_function_start = 1;
constexpr int16_t hyphen_function_restart = 3;
constexpr int16_t hyphen_function_finish = 4;
constexpr uint16_t hyphen_module_paragraphs = 0x0200;

// Loads the module file at path (a text in the data segment). 0, or DOS's
// error code.
uint16_t load_hyphen_module(const char* path);
// Calls the module; returns the AX it left. Does nothing and returns 0 when
// no module is loaded.
uint16_t hyphen_call(int16_t function, HyphenRequest& request);
