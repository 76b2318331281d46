// Prepares a hyphenation pattern dictionary for the real-mode module.
//
//   silbora_prepare_patterns INPUT.dic OUTPUT
#include <cstdio>
#include <fstream>
#include <string>

#include "pattern_builder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.dic OUTPUT\n", argv[0]);
        return 2;
    }
    std::string out;
    std::string report;
    if (!pattern_builder::prepare(argv[1], out, report)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], report.c_str());
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%s: %s\n", argv[0], report.c_str());
    return 0;
}
