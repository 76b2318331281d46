// The message catalogue: numbered texts loaded from message files, and the
// open along the directories of the environment.
#pragma once

#include <cstdint>

namespace silbora {

// Loads count messages from the file name (found with open_on_path).
// Returns the group number, or -1 (data ended early), -2 (cannot open),
// -3 (out of memory), -4 (16 groups loaded).
int16_t load_messages(const char* name, int16_t count);

// The text of a message; never null. For a group or number not loaded, the
// fallback line, valid until the next call.
const char* get_message(int16_t group, int16_t number);

// Empties the catalogue (its state is zero when a program starts).
void reset_message_catalog();

// Opens name in the current directory, then along the variable named by
// its extension, then along PATH. Returns a handle, or -1.
int16_t open_on_path(const char* name, uint8_t mode);

}  // namespace silbora
