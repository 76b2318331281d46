// Text in the user's locale: the bytes a terminal sends decoded into
// characters (UTF-8, or the locale's own multibyte conversion when its
// charset is another), the PC's glyphs as the bytes the terminal takes,
// and command-line texts brought to UTF-8.
#pragma once

#include <string>
#include <vector>

#include "host/codepage.h"
#include "launcher/locale/keymap.h"
#include "launcher/terminal/terminal_frame.h"

namespace launcher {

// True when the locale (LC_CTYPE, as set by setlocale) has UTF-8 text.
bool locale_is_utf8();

// True when text coming in is read as UTF-8: in a UTF-8 locale, and in the
// C locale, whose charset is ASCII and says nothing of the bytes above it
// (which terminals then send as UTF-8 nearly always).
bool input_is_utf8();

// The reports of the terminal's keyboard, as curses gives them: key codes
// (KEY_MIN and above) and single bytes. Returns the keys: key codes as they
// are, bytes as the characters they spell (UTF-8 when utf8, else the
// locale's multibyte characters). A byte that starts no character becomes
// an invalid key and decoding goes on with the next one; a sequence cut off
// at the end is invalid too, unless more may follow.
std::vector<TerminalKey> decode_reports(const std::vector<int>& reports, bool utf8);

// True when the last reports start a character that is not complete yet.
bool ends_in_a_cut_character(const std::vector<int>& reports, bool utf8);

// The glyphs of code_page in the locale's charset: UTF-8, or the locale's
// conversion with '?' for a glyph it has no form for; single_width from
// the locale's character widths.
void set_locale_glyphs(TerminalStyle& style, bool utf8,
                       const host::CodePage& code_page = host::code_page_437());

// A text from the command line, in the locale's charset, as UTF-8 (as it
// is when input_is_utf8); false with error naming the first byte that is
// no character there.
bool locale_text_to_utf8(std::string& text, std::string& error);

}  // namespace launcher
