// --dos: SILBORA on DOS in DOSBox, from the package folder a DOS user gets
// (silbora-dos/: the programs, the module, the patterns, SILBORA.BAT and
// DOSBOX.CONF).
#pragma once

#include <string>

namespace launcher {

// The package folder: installed beside the executable, else the build
// tree's; empty when neither holds it.
std::string find_dos_package();

// Starts DOSBox on the package's DOSBOX.CONF in the package folder and
// waits for it. DOSBox's status, or the launcher's: 66 no package, 69 no
// DOSBox.
int run_dos_session();

}  // namespace launcher
