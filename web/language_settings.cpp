// Build-time tool for the web page: writes languages.js, the languages the
// page offers beside the package's US English, each with the DOS batch
// that selects it: KEYB with the country's keyboard layout in the code
// page the language's letters need (DOS's active code page, which the
// font and the module's case folding follow), then RESIDENT naming the
// language's prepared patterns, whose language record gives the
// resident its description, letters and limits. The list shows the
// language by its own name (Deutsch); the code page is the one the
// launcher's --language takes, and the page shows where the layout has
// the language's letters. Each entry also carries the glyphs of its code
// page's upper half, by which the page's test reads the screen back.
//
// usage: silbora_web_languages OUT.js [CODE KEYBOARD DOSPATH]...
//   e.g. sv-SE sv \QUILMAR\SV.PAT: the language code the launcher takes,
//   the DOS keyboard layout and the prepared patterns' path on drive C:
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "host/codepage.h"
#include "host/language.h"
#include "launcher/languages/language_setup.h"
#include "launcher/options.h"

namespace {

constexpr const char* line_end = "\r\n";

// A JSON string of UTF-8 text.
std::string json_string(const std::string& text) {
    constexpr unsigned first_printable = 0x20;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < first_printable) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

struct Language {
    std::string code;      // as --language takes it
    std::string keyboard;  // KEYB's layout
    std::string patterns;  // the prepared file on drive C:
    std::string name;
    int code_page = 0;
    std::string batch;
};

// The language's name, code page and batch, or false with error set.
bool make_batch(Language& language, std::string& error) {
    launcher::Options options;
    options.language = language.code;
    launcher::LanguageSetup setup;
    if (launcher::prepare_language(options, setup, error) != 0) {
        return false;
    }
    language.name = host::own_language_name(language.code);
    language.code_page = setup.page->number;
    // KEYB's report would only flash by before SILBORA paints its screen
    language.batch = std::string("@ECHO OFF") + line_end + "KEYB " + language.keyboard + " " +
                     std::to_string(language.code_page) + " > NUL" + line_end +
                     "RESIDENT patterns=" + language.patterns + line_end;
    return true;
}

// The glyphs of the code page's codes 80h to FFh, UTF-8 (the page's test
// reads the screen's bytes back by them).
std::string upper_half(int code_page) {
    constexpr unsigned first = 0x80;
    std::string bytes;
    for (unsigned code = first; code <= 0xFF; ++code) {
        bytes.push_back(static_cast<char>(code));
    }
    return host::code_page_to_utf8(bytes, *host::find_code_page(code_page));
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int fields = 3;
    if (argc < 2 || (argc - 2) % fields != 0) {
        std::cerr << "usage: silbora_web_languages OUT.js [CODE KEYBOARD DOSPATH]...\n";
        return 2;
    }
    std::string js =
        "// Made by the build: the languages the page offers, and the batch that selects each.\n"
        "window.silbora_languages = [\n";
    for (int i = 2; i < argc; i += fields) {
        Language language;
        language.code = argv[i];
        language.keyboard = argv[i + 1];
        language.patterns = argv[i + 2];
        std::string error;
        if (!make_batch(language, error)) {
            std::cerr << "silbora_web_languages: " << error << '\n';
            return 1;
        }
        js += "  { code: " + json_string(language.code) + ", name: " + json_string(language.name) +
              ", keyboard: " + json_string(language.keyboard) +
              ", code_page: " + std::to_string(language.code_page) +
              ", upper_half: " + json_string(upper_half(language.code_page)) +
              ", batch: " + json_string(language.batch) + " },\n";
    }
    js += "];\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << js;
    return out.good() ? 0 : 1;
}
