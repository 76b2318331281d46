// Build-time tool for the web page: writes languages.js, the languages the
// page offers beside the package's US English, each with the DOS batch
// that selects it (RESIDENT with the language's patterns, limits, letters
// and description, as the launcher's --language sets them).
//
// usage: silbora_web_languages OUT.js CODE=DOSPATH...
//   e.g. it-IT=\QUILMAR\IT.PAT: the language code the launcher takes and
//   the prepared patterns' path on the page's drive C:
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "launcher/language_setup.h"
#include "launcher/options.h"

namespace {

constexpr int page_code_page = 437;         // what the emulated PC shows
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

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The batch that selects the language, or false with error set.
bool language_batch(const std::string& code, const std::string& patterns, std::string& name,
                    std::string& batch, std::string& error) {
    launcher::Options options;
    options.language = code;
    options.code_page = page_code_page;
    launcher::LanguageSetup setup;
    if (launcher::prepare_language(options, setup, error) != 0) {
        return false;
    }
    const components::ResidentSettings& r = setup.resident;
    name = r.description;
    const std::vector<std::string> commands = {
        "RESIDENT patterns=" + patterns + " min_word_length=" + std::to_string(r.min_word_length) +
            " min_before_hyphen=" + std::to_string(r.min_before_hyphen) +
            " min_after_hyphen=" + std::to_string(r.min_after_hyphen),
        "RESIDENT characters=" + compact_set(r.characters),
        "RESIDENT description=" + r.description,
    };
    batch = std::string("@ECHO OFF") + line_end;
    for (const std::string& command : commands) {
        if (command.size() > command_limit) {
            error = code;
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
    if (argc < 2) {
        std::cerr << "usage: silbora_web_languages OUT.js CODE=DOSPATH...\n";
        return 2;
    }
    std::string js =
        "// Made by the build: the languages the page offers, and the batch that selects each.\n"
        "window.silbora_languages = [\n";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            std::cerr << "silbora_web_languages: " << argument << ": not CODE=DOSPATH\n";
            return 2;
        }
        const std::string code = argument.substr(0, equals);
        std::string name;
        std::string batch;
        std::string error;
        if (!language_batch(code, argument.substr(equals + 1), name, batch, error)) {
            std::cerr << "silbora_web_languages: " << error << '\n';
            return 1;
        }
        const std::string shown = host::code_page_to_utf8(name, host::code_page_437());
        js += "  { code: " + json_string(code) + ", name: " + json_string(shown) +
              ", batch: " + json_string(batch) + " },\n";
    }
    js += "];\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << js;
    return out.good() ? 0 : 1;
}
