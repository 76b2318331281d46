// Fuzz target for what a pattern file tells of its language: its first
// line's encoding, its keyword lines (the limits, NOHYPHEN) and the letters
// of its patterns, then the resident's settings that follow in a code page.
//   byte 0   bits 0-2: which name the file has, a known language's (de-DE,
//            en-US, it-IT, sv-SE, ru-RU) or none that names a language;
//            bits 3-5: the code page of the settings (one of the pages
//            the host knows, in their order)
//   the rest the file's bytes
// It stops on: letters or an alphabet out of order or repeated, word
// characters out of order, repeated or a control code, limits in the
// settings below 1, a description without the language's name.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "host/codepage.h"
#include "host/language.h"
#include "support.h"

namespace {

constexpr const char* file_names[] = {"hyph_de_DE.dic", "hyph_en_US.dic", "hyph_it_IT.dic",
                                      "hyph_sv_SE.dic", "hyph_ru_RU.dic", "patterns.txt"};
// the folder the file is named in: none, as the bytes are given from
// memory (the way the launcher reads a file once and hands its bytes on)
constexpr const char* folder = "/nonexistent/silbora-language-fuzz";
constexpr uint8_t first_printable = 0x20;
constexpr uint8_t name_bits = 0x07;
constexpr unsigned page_shift = 3;
constexpr uint8_t page_bits = 0x07;

using fuzz::fail;

void check_ascending(const std::u32string& letters, const char* why) {
    for (std::size_t i = 1; i < letters.size(); ++i) {
        if (letters[i - 1] >= letters[i]) {
            fail(why);
        }
    }
}

// The encodings the seeds' files name, opened once and never closed: iconv
// loads an encoding's module when the first descriptor for it opens and
// unloads it when the last closes, so that otherwise every input in one of
// them would load it again (most of what such an input costs).
constexpr const char* kept_encodings[] = {"ISO8859-2", "ISO8859-7", "ISO8859-13", "KOI8-R", "ISO8859-15"};
iconv_t kept_open[std::size(kept_encodings)];  // held here, so that they are no leak

void keep_encodings_loaded() {
    for (std::size_t i = 0; i < std::size(kept_encodings); ++i) {
        kept_open[i] = iconv_open("UTF-32LE", kept_encodings[i]);
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    keep_encodings_loaded();
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* name = file_names[(data[0] & name_bits) % std::size(file_names)];
    const std::string path = std::string(folder) + "/" + name;
    host::LanguageFacts facts;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!host::read_language_text(path, text, facts, error)) {
        if (error.empty()) {
            fail("a refusal without a message");
        }
        return 0;
    }
    check_ascending(facts.letters, "letters out of order or repeated");
    check_ascending(facts.alphabet, "an alphabet out of order or repeated");
    {
        const host::CodePage& page =
            *host::code_pages[((data[0] >> page_shift) & page_bits) % host::code_pages.size()];
        const host::LanguageSettings settings = host::language_settings(facts, page);
        for (std::size_t i = 0; i < settings.characters.size(); ++i) {
            if (settings.characters[i] < first_printable ||
                (i > 0 && settings.characters[i - 1] >= settings.characters[i])) {
                fail("word characters out of order, repeated or a control code");
            }
        }
        if (settings.min_before_hyphen < 1 || settings.min_after_hyphen < 1) {
            fail("a limit below one letter");
        }
        if (settings.description.find(host::language_name(facts.code)) == std::string::npos) {
            fail("a description without the language's name");
        }
    }
    return 0;
}
