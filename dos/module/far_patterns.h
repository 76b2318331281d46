// The module's prepared patterns as the pattern engine reads them (the
// module's build names this header to the engine as LIANG_FETCH_INCLUDE):
// a byte of the file in the memory the module took for it, read in place,
// inlined into the engine's loops.
#pragma once

#include <cstdint>

#include "common/real_mode.h"
#include "module/module_state.h"

namespace liang {

inline uint8_t fetch_direct(uint32_t offset) {
    return real_mode::peek(static_cast<uint16_t>(module.patterns_segment + (offset >> 4)),
                           static_cast<uint16_t>(offset & (real_mode::paragraph_size - 1)));
}

}  // namespace liang
