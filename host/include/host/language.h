// What a hyphenation pattern file (.dic, the encoding named on its first
// line) tells of its language: its code from the file name (hyph_de_DE.dic
// is de-DE), its encoding, its declared limits, its letters and their
// capitals, the letters of its alphabet, whether its words hold
// apostrophes; and the resident dictionary's settings that follow from it
// in a code page (description, word characters, limits). Shared by the launcher, which gives them to the
// resident stand-in, and the pattern builder, which writes them into the
// prepared file for RESIDENT.COM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/codepage.h"

namespace host {

// The pattern file's own limits, as its keyword lines declare them (0: not
// declared).
struct LanguageLimits {
    int left = 0;
    int right = 0;
    int compound_left = 0;
    int compound_right = 0;
};

struct LanguageFacts {
    std::string code;  // from the file name, e.g. "de-DE"
    std::string path;
    std::string opened;  // the file behind path's links as it was opened, when the reader knows it
    std::string encoding;
    LanguageLimits limits;
    std::u32string letters;   // every letter of the patterns and its capital, ascending
    std::u32string alphabet;  // the language's letters and capitals, ascending: latin_alphabet's
                              // when the patterns are in the Latin alphabet, else
                              // other_alphabet's
    bool latin = true;        // the patterns are in the Latin alphabet
    bool apostrophe = false;  // the language's words hold apostrophes
    bool hyphen = true;       // and hyphens
};

// A language code folded for comparison: ASCII letters in lower case, '_'
// as '-' ("de_DE" and "DE-de" fold alike).
std::string folded_language_code(std::string code);

// "hyph_de_DE.dic" -> "de-DE"; empty when the name is not a pattern file's.
std::string language_code_of(const std::string& file_name);

// The language's English name ("German" for de-DE); the code when unknown.
std::string language_name(const std::string& code);

// The language's name in its own language, UTF-8 ("Deutsch" for de-DE,
// "English (UK)" for en-GB); the code when unknown.
std::string own_language_name(const std::string& code);

// The letters of a language written in the Latin alphabet, by its code
// ("es-ES"): a-z, the accented letters its spelling uses, and their
// capitals, ascending; a-z and A-Z for a language the table does not know.
std::u32string latin_alphabet(const std::string& code);

// The letters of a language written in another script (Cyrillic, Greek),
// with their capitals, ascending: by its code ("ru-RU"), none for a
// language the table does not know.
std::u32string other_alphabet(const std::string& code);

// A form some pattern files add patterns for, in place of what a word
// holds: the Latin ligatures (U+FB00-FB06: fi, fl, ...) and the l with a
// middle dot (U+013F, U+0140, for l·l). No letter of the language.
bool is_typed_form(char32_t c);

// A letter of the Latin alphabet: a-z, A-Z, and the accented and other
// letters of Latin-1 and Latin Extended-A (and the Latin Extended
// Additional block), not the signs among them (multiplication, division)
// nor the florin's f.
bool is_latin_letter(char32_t c);

// A character of a script other than the Latin one (Greek, Cyrillic, ...):
// its patterns' letters alone are a language's then.
bool in_other_script(char32_t c);

// The whole of the pattern file at path, opened once (non-blocking, a
// regular file only) and read through that descriptor, at most 16 MiB;
// false with error.
bool read_pattern_file(const std::string& path, std::string& text, std::string& error);

// Reads what the pattern file at path tells; false with error.
bool read_language(const std::string& path, LanguageFacts& facts, std::string& error);

// The same from text, the pattern file's bytes as read once by the caller
// (path names it: its code, and in messages).
bool read_language_text(const std::string& path, std::string_view text, LanguageFacts& facts,
                        std::string& error);

// The resident dictionary's settings for a language in a code page: its
// word characters are the letters of its alphabet and of its patterns
// that the code page shows (for a language in the Latin alphabet, every
// Latin letter the code page shows: loan words and names hold them), and
// the apostrophe and the hyphen where its words hold them.
struct LanguageSettings {
    std::string description;          // "German hyphenation dictionary (hyph_de_DE)"
    std::vector<uint8_t> characters;  // the word characters, ascending
    int min_before_hyphen = 2;        // the declared limits, else 2 and 2
    int min_after_hyphen = 2;
};

LanguageSettings language_settings(const LanguageFacts& facts, const CodePage& page);

}  // namespace host
