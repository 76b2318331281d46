// Prepares a hyphenation pattern dictionary for the real-mode module, for
// words typed in code page 437 (the default) or another the host has a
// table of (host::code_page_numbers).
//
//   silbora_prepare_patterns [--code-page N] INPUT.dic OUTPUT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "pattern_builder.h"

int main(int argc, char** argv) {
    int code_page = 437;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--code-page") {
        code_page = std::atoi(argv[2]);
        first = 3;
    }
    if (argc != first + 2) {
        std::fprintf(stderr, "usage: %s [--code-page N] INPUT.dic OUTPUT (N: %s)\n", argv[0],
                     host::code_page_numbers().c_str());
        return 2;
    }
    const char* input = argv[first];
    const char* output = argv[first + 1];
    std::string out;
    std::string report;
    std::vector<std::string> notes;
    const bool prepared = pattern_builder::prepare(input, out, report, code_page, &notes);
    for (const std::string& note : notes) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], input, note.c_str());
    }
    if (!prepared) {
        std::fprintf(stderr, "%s: %s\n", argv[0], report.c_str());
        return 1;
    }
    std::ofstream file(output, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output);
        return 1;
    }
    std::fprintf(stderr, "%s: %s\n", argv[0], report.c_str());
    return 0;
}
