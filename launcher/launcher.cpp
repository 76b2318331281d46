// The launcher. (Being written.)
#include "launcher/launcher.h"

namespace launcher {

int run(int, char**) { return 0; }

}  // namespace launcher
