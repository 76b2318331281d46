// One line on standard error, the program's name first. The line is made
// whole and handed to the unbuffered stream at once, so that it reaches
// the file in one write.
#include "launcher/shared/complain.h"

#include <cstdio>

namespace launcher {

void complain(const std::string& text) {
    const std::string line = std::string(program_name) + ": " + text + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace launcher
