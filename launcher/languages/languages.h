// The languages silbora can hyphenate: the pattern files installed in
// /usr/share/hyphen (hyph_de_DE.dic is de-DE), what a pattern file tells
// of its language (encoding, limits, letters, whether its words hold
// apostrophes), which code page shows all its letters, and the resident
// dictionary's description, word characters and limits that follow it.
#pragma once

#include <string>
#include <vector>

#include "components/resident/resident_standin.h"
#include "host/codepage.h"
#include "host/language.h"

namespace launcher {

inline constexpr const char* installed_patterns = "/usr/share/hyphen";

struct InstalledLanguage {
    std::string code;  // "de-DE", "en", ...
    std::string path;
};

// The pattern files in directory, by code.
std::vector<InstalledLanguage> installed_languages(const std::string& directory);

// The pattern file for code ("de", "en-GB", "en_gb"): the file of that
// exact code, else, for a bare language, hyph_xx.dic, then hyph_xx_XX.dic,
// then the first region. False with error naming what is installed.
bool find_language(const std::string& directory, const std::string& code, std::string& path,
                   std::string& error);

using host::LanguageFacts;
using host::read_language;

// The letters that page cannot show.
std::u32string missing_letters(const std::u32string& letters, const host::CodePage& page);

// The letters whose byte in page is the code of one of the program's
// editing keys (Home, End, Ins, Del and the arrows: 128 and the key's
// second code): typed, each acts as that key instead.
std::u32string editing_key_letters(const std::u32string& letters, const host::CodePage& page);

// The code page for facts: chosen, else the one the DOS package gives the
// language, else the first that shows every letter of its patterns, else
// the first that shows its alphabet. Null with error naming the letters
// when there is none (or chosen cannot show them all).
const host::CodePage* code_page_for(const LanguageFacts& facts, int chosen, std::string& error);

// The resident's description, word characters and limits for facts in page.
void follow_language(const LanguageFacts& facts, const host::CodePage& page,
                     components::ResidentSettings& settings);

// The text of --language list: one line per installed pattern file (its
// code, the language's own name, the file), with whether page (0: the
// default choice) shows all its letters.
std::string language_list(const std::string& directory, int chosen);

}  // namespace launcher
