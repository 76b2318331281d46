// RESIDENT.COM's state, shared by its far entry and its command line.
#pragma once

#include <cstdint>

#include "contracts/resident.h"
#include "contracts/settings/resident_settings.h"

namespace resident_program {

// What the resident serves: its settings, and the limits it was last
// handed (code 1).
struct Resident {
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
    int16_t status;
    int16_t option_1;
    int16_t option_2;
    char description[contracts::resident::description_limit + 1];
    contracts::settings::CharacterSet characters;
};

// Writes "RESIDENT: text" and a line end to standard output.
void fail(const char* text);

// Reads the settings on the command line into resident over the defaults
// already there; false, with a message written, when one is not understood.
bool read_settings(Resident& resident);

}  // namespace resident_program
