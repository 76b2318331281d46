// The resident dictionary stand-in: a resident program on the virtual PC,
// found by its marker and entered through a native thunk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "vpc/machine.h"

namespace components {

struct ResidentSettings {
    int16_t min_word_length = 5;
    int16_t min_before_hyphen = 2;
    int16_t min_after_hyphen = 3;
    int16_t status = 0;
    int16_t option_1 = 0;
    int16_t option_2 = 0;
    std::string description;         // empty: the default description,
    bool description_given = false;  // unless given, even empty
    std::string characters;          // the word characters (syntax below), when given;
    bool characters_given = false;   // otherwise the default set (an empty set is no characters)
    uint16_t segment = 0;            // the paragraph of the marker, when given;
    bool segment_given = false;      // otherwise wherever DOS gives memory
    std::string patterns;            // the DOS path it names for the module's prepared patterns
};

// Applies one --resident FIELD=VALUE; false with error set when the field
// or value is not understood.
//
// Fields (letters in either case): min_word_length, min_before_hyphen,
// min_after_hyphen, status, option_1, option_2 take a 16-bit number:
// decimal, with an optional minus sign, or hexadecimal after 0x;
// -32768 to 65535, where 32768 and above stand for the negative values of
// the same bits (0x8000 is -32768).
// description takes the text as it stands (at most 393 characters; an
// empty text gives an empty description).
// segment takes a paragraph number as above, 0100h to 9FFFh (DOS memory);
// whether it is free shows when the stand-in starts.
// characters takes the word characters as a list of single characters and
// ranges "X-Y" (both ends included), e.g. "A-Za-z\x80-\x9A\xA0-\xA5". A
// character is a byte as it stands, or \xHH (two hexadecimal digits), or
// \\ for a backslash, or \- for a hyphen; a '-' at the start or end of the
// list is a hyphen too. Code 0 is never a word character; an empty list
// makes no character a word character.
bool apply_resident_setting(ResidentSettings& settings, const std::string& field, const std::string& value,
                            std::string& error);

// A running stand-in. Its state is held by this record and by the far
// entry's routine on the machine, so it lives as long as either.
struct RunningResident;

// Starts the stand-in before the program, as a resident program is started:
// memory from DOS, marker in place, far entry registered. Null with error
// when it cannot start, also when a resident's marker is already in
// memory.
std::shared_ptr<const RunningResident> start_resident(vpc::Machine& machine, const ResidentSettings& settings,
                                                      std::string& error);

// The word characters settings give the stand-in, by code: true for a word
// character (none when they do not read).
std::array<bool, 256> settings_word_characters(const ResidentSettings& settings);

// The word characters the stand-in serves (its table of function 2), by
// code: true for a word character.
std::array<bool, 256> served_word_characters(const RunningResident& resident);

// The parameters the stand-in holds now, as one line for the trace, e.g.
// "resident holds min_word_length=5 min_before_hyphen=2 min_after_hyphen=3".
std::string resident_holdings(const RunningResident& resident);

}  // namespace components
