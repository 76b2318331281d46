// How the launcher tells the user something: one line on standard error,
// "silbora: TEXT", written whole.
#pragma once

#include <string>

namespace launcher {

constexpr const char* program_name = "silbora";

void complain(const std::string& text);

}  // namespace launcher
