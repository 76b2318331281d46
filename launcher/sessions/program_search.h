// Finding a program the launcher starts as a child (the DOS emulator, the
// web server) the way a shell does: in the folders of PATH, in order.
#pragma once

#include <string>

namespace launcher {

// The first PATH folder's name/ that is executable (an empty folder in
// PATH is the current one); empty when none is.
std::string find_in_path(const std::string& name);

}  // namespace launcher
