// Builds the prepared pattern file of the real-mode module (host side).
#pragma once

#include <string>

namespace pattern_builder {

// Reads the .dic file at input and gives the prepared file's bytes in out;
// report says what was kept, or why it failed.
bool prepare(const std::string& input, std::string& out, std::string& report);

}  // namespace pattern_builder
