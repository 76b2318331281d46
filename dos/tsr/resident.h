// RESIDENT.COM's state and its parts: the far entry and the start
// (resident.cpp), the command line (command_line.cpp), the copy loaded
// before it (installed.cpp), the language of the patterns named
// (language_record.cpp) and the check of the module's patterns
// (pattern_check.cpp).
#pragma once

#include <cstdint>

#include "contracts/resident.h"
#include "contracts/settings/resident_settings.h"

namespace resident_program {

// What the resident serves: its settings, and the limits it was last
// handed (code 1). A second RESIDENT exchanges this record whole with the
// loaded copy.
struct Resident {
    int16_t min_word_length;
    int16_t min_before_hyphen;
    int16_t min_after_hyphen;
    int16_t status;
    int16_t option_1;
    int16_t option_2;
    char description[contracts::resident::description_limit + 1];
    contracts::settings::CharacterSet characters;
    char patterns[contracts::resident::patterns_path_size];  // empty: none named
};

constexpr uint8_t exit_success = 0;
constexpr uint8_t exit_failure = 1;
constexpr uint8_t exit_warned = 2;  // loaded or changed, with a warning said

// Writes "RESIDENT: text" and a line end to standard output.
void fail(const char* text);

// ---- the command line

enum class Switch : uint8_t { none, usage, unload, test, bad };

// The switch that is the command line's only word (/?, /U, /T), none when
// it starts with no switch; bad, with a message written, for anything else
// that starts with '/'.
Switch read_switch();

// The bit of field in a set of fields.
constexpr uint16_t field_bit(contracts::settings::Field field) {
    return static_cast<uint16_t>(1U << static_cast<uint8_t>(field));
}

// Reads the settings on the command line into resident over the values
// already there, the bits of the fields it gives into given; false, with a
// message written, when one is not understood.
bool read_settings(Resident& resident, uint16_t& given);

void write_usage();

// ---- the copy loaded before this one

struct Installed {
    uint16_t marker_segment;
    uint16_t entry_offset;
    uint16_t entry_segment;  // its code segment, which is its PSP
};

// The lowest marker in memory with an entry; false when there is none.
bool find_installed(Installed& installed);

// The loaded copy's settings into resident; false when it refuses.
bool give_settings(const Installed& installed, Resident& resident);
// resident's settings into the loaded copy; false when it refuses.
bool take_settings(const Installed& installed, const Resident& resident);

// Removes the loaded copy, unless an interrupt vector points into it; the
// exit code.
uint8_t unload(const Installed& installed);

// Gives this program's environment block back to DOS.
void release_environment();

// ---- the language of the patterns named

// The language record of the prepared file resident.patterns names into
// resident, for the fields not in given; false, with a message written and
// resident unchanged, when the file is missing, damaged or has none.
bool take_language(Resident& resident, uint16_t given);

// Says which language the resident now serves, and its limits, and warns
// when DOS has another code page active than the patterns'; whether it
// warned.
bool say_language(const Resident& resident);

// ---- the module's patterns

// Loads the hyphenation module as the program does, in the memory the
// program will have, asks it how its patterns stand and says so; the exit
// code (success: they load). named: the patterns the loaded copy names
// (empty: none, or no copy of ours is loaded).
uint8_t check_patterns(const char* named);

// Says so when the memory left free after kept paragraphs stay resident
// cannot hold the program, the module and its patterns (those named, else
// its own); whether it said so.
bool warn_if_memory_short(uint16_t kept, const char* patterns);

}  // namespace resident_program
