// The hyphenation module stand-in: the native routine that the thunk at
// offset 0 of the load image of QUILMAR\USDICT.DH1 names.
#pragma once

#include <memory>
#include <string>

#include "vpc/machine.h"

namespace components {

// The module's state on one machine: its patterns and the limits it works
// with. Held by what install_hyphen_module returns and by the routine on
// the machine, so it lives as long as either.
struct InstalledModule;

// Registers the module's native routine on machine (under the fixed number
// that the image's thunk names).
std::shared_ptr<const InstalledModule> install_hyphen_module(vpc::Machine& machine);

// Why the module's patterns did not load when it last tried (every word
// then gets no result); empty when they loaded or it never tried.
std::string patterns_problem(const InstalledModule& module);

}  // namespace components
