// The launcher: options, boot of the virtual PC, the run, the front end.
#pragma once

#include <string>

namespace launcher {

int run(int argc, char** argv);

// The drive that comes with the program (installed, or in the source tree).
std::string default_drive();

}  // namespace launcher
