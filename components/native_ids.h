// Fixed numbers of the native routines that outside components keep in
// files (a thunk in a load image names its routine by number).
#pragma once

#include <cstdint>

namespace components {

constexpr uint16_t hyphen_module_routine = 0x4D44;

}  // namespace components
