// Writing text into a screen copy for the launcher's screen tests.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/terminal/screen_image.h"

namespace launcher_test {

// text at row, column in attribute (grey on black unless given)
inline void put(launcher::ScreenImage& s, int row, int column, const std::string& text,
                uint8_t attribute = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int at = row * vpc::screen_columns + column + static_cast<int>(i);
        s.characters[at] = static_cast<uint8_t>(text[i]);
        s.attributes[at] = attribute;
    }
}

}  // namespace launcher_test
