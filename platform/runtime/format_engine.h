// The formatter shared by print and format.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/platform.h"

namespace platform::detail {

// A sink is the first member of its owner's record, so put can reach the rest.
// The formatter hands it runs of characters: the literal text between
// conversions, and each conversion's text, its padding apart.
struct FormatSink {
    void (*put)(FormatSink& sink, const char* text, std::size_t length);
};

void format_to(FormatSink& sink, const char* format, va_list args);

}  // namespace platform::detail
