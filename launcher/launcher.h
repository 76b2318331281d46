// The launcher: options, boot of the virtual PC, the run, the front end.
#pragma once

namespace launcher {

int run(int argc, char** argv);

}  // namespace launcher
