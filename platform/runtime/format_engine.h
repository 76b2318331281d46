// The formatter shared by print and format.
#pragma once

#include <cstdarg>

#include "platform/platform.h"

namespace platform::detail {

// A sink is the first member of its owner's record, so put can reach the rest.
struct FormatSink {
    void (*put)(FormatSink& sink, char c);
};

void format_to(FormatSink& sink, const char* format, va_list args);

}  // namespace platform::detail
