// The hyphenation module stand-in: the native routine that the thunk at
// offset 0 of the load image of QUILMAR\USDICT.DH1 names.
#pragma once

#include "vpc/machine.h"

namespace components {

// Registers the module's native routine on machine (under the fixed number
// that the image's thunk names).
void install_hyphen_module(vpc::Machine& machine);

}  // namespace components
