// Build-time tool for the web page: writes languages.js, the languages the
// page offers beside the package's US English, each with the DOS batch
// that selects it: KEYB with the country's keyboard layout in the code
// page the language's letters need (DOS's active code page, which the
// font and the module's case folding follow), then RESIDENT with the
// language's patterns, limits, letters and description, as the launcher's
// --language sets them.
//
// usage: silbora_web_languages OUT.js [CODE KEYBOARD DOSPATH]...
//   e.g. sv-SE sv \QUILMAR\SV.PAT: the language code the launcher takes,
//   the DOS keyboard layout and the prepared patterns' path on drive C:
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "launcher/language_setup.h"
#include "launcher/options.h"

namespace {

constexpr std::size_t command_limit = 126;  // DOS's longest command line
constexpr int run_least = 3;                // a shorter run is written out
constexpr const char* line_end = "\r\n";

bool is_alphanumeric(int byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// One character of the resident's set grammar: letters and digits as they
// are, the rest as \xHH (so no batch or grammar sign appears).
std::string set_character(int byte) {
    if (is_alphanumeric(byte)) {
        return std::string(1, static_cast<char>(byte));
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    return escape;
}

// The bytes of a set written as \xHH... (what --language gives), as the
// shortest form of the grammar: runs of three or more as X-Y.
std::string compact_set(const std::string& escaped) {
    std::vector<bool> in_set(256, false);
    for (std::size_t at = 0; at + 4 <= escaped.size(); at += 4) {
        in_set[std::stoi(escaped.substr(at + 2, 2), nullptr, 16)] = true;
    }
    std::string out;
    for (int byte = 0; byte < 256;) {
        if (!in_set[byte]) {
            ++byte;
            continue;
        }
        int last = byte;
        while (last + 1 < 256 && in_set[last + 1]) {
            ++last;
        }
        if (last - byte + 1 >= run_least) {
            out += set_character(byte) + "-" + set_character(last);
        } else {
            for (int b = byte; b <= last; ++b) {
                out += set_character(b);
            }
        }
        byte = last + 1;
    }
    return out;
}

// A JSON string of UTF-8 text, or with bytes set of bytes (each a
// character U+0000-U+00FF, as the page turns it back into a byte).
std::string json_string(const std::string& text, bool bytes = false) {
    constexpr unsigned first_printable = 0x20;
    constexpr unsigned first_high = 0x80;
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < first_printable || (bytes && byte >= first_high)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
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
    const components::ResidentSettings& r = setup.resident;
    const std::string& patterns = language.patterns;
    language.name = host::code_page_to_utf8(r.description, *setup.page);
    language.code_page = setup.page->number;
    // KEYB's own report would flash by before SILBORA clears the screen
    const std::vector<std::string> commands = {
        "KEYB " + language.keyboard + " " + std::to_string(language.code_page) + " > NUL",
        "RESIDENT patterns=" + patterns + " min_word_length=" + std::to_string(r.min_word_length) +
            " min_before_hyphen=" + std::to_string(r.min_before_hyphen) +
            " min_after_hyphen=" + std::to_string(r.min_after_hyphen),
        "RESIDENT characters=" + compact_set(r.characters),
        "RESIDENT description=" + r.description,
    };
    std::string& batch = language.batch;
    batch = std::string("@ECHO OFF") + line_end;
    for (const std::string& command : commands) {
        if (command.size() > command_limit) {
            error = language.code;
            error += ": the command is longer than DOS takes: ";
            error += command;
            return false;
        }
        batch += command;
        batch += line_end;
    }
    return true;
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
              ", code_page: " + std::to_string(language.code_page) +
              ", batch: " + json_string(language.batch, true) + " },\n";
    }
    js += "];\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << js;
    return out.good() ? 0 : 1;
}
