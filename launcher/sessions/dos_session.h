// --dos: SILBORA on DOS in DOSBox, from the package folder a DOS user gets
// (silbora-dos/: the programs, the module, the patterns, SILBORA.BAT and
// DOSBOX.CONF).
#pragma once

namespace launcher {

// Starts DOSBox on the package's DOSBOX.CONF in the package folder and
// waits for it. DOSBox's status, or the launcher's: 66 no package, 69 no
// DOSBox.
int run_dos_session();

}  // namespace launcher
