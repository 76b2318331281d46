// The hyphenation module: loaded as a DOS overlay (INT 21h 48h, 4B03h) and
// entered by a far call at offset 0 of its segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/module.h"
#include "platform/platform.h"

namespace silbora {

struct HyphenRequest {
    uint16_t word_length;
    platform::FarAddress word_address;
    platform::FarAddress result_address;
};

// The record matches the exchanged layout.
static_assert(sizeof(HyphenRequest) == contracts::module::request_size);
static_assert(offsetof(HyphenRequest, word_length) == contracts::module::request_word_length);
static_assert(offsetof(HyphenRequest, word_address) == contracts::module::request_word_offset);
static_assert(offsetof(HyphenRequest, word_address) + offsetof(platform::FarAddress, segment) ==
              contracts::module::request_word_segment);
static_assert(offsetof(HyphenRequest, result_address) == contracts::module::request_result_offset);
static_assert(offsetof(HyphenRequest, result_address) + offsetof(platform::FarAddress, segment) ==
              contracts::module::request_result_segment);

constexpr int16_t hyphen_function_hyphenate = contracts::module::function_hyphenate;
constexpr int16_t hyphen_function_start = contracts::module::function_start;
constexpr int16_t hyphen_function_restart = contracts::module::function_restart;
constexpr int16_t hyphen_function_finish = contracts::module::function_finish;
constexpr uint16_t hyphen_module_paragraphs = contracts::module::module_paragraphs;

// Loads the module file at path (a text in the data segment). 0, or DOS's
// error code.
uint16_t load_hyphen_module(const char* path);
// Calls the module; returns the AX it left. Does nothing and returns 0 when
// no module is loaded.
uint16_t hyphen_call(int16_t function, HyphenRequest& request);

}  // namespace silbora
