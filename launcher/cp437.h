// Code page 437 as the PC's character generator draws it: every byte of the
// text screen as a Unicode character, and the way back for typed text.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// The character the PC shows for byte (0x00 shows as a blank).
char32_t cp437_to_unicode(uint8_t byte);

// The byte whose glyph is character; false when code page 437 has none.
// Below 0x80 a character is its own byte (control keys stay controls).
bool unicode_to_cp437(char32_t character, uint8_t& byte);

// character as UTF-8.
void append_utf8(std::string& out, char32_t character);

}  // namespace launcher
