// Reading a file into memory outside the component's own segment, for the
// hyphenation module and its helper overlay.
//
// INT 21h 3Fh: read from a handle to DS:DX, with DS the target segment.
#pragma once

#include <cstdint>

extern "C" {
// count bytes from the open handle to segment:0000; the bytes read, 0 on
// a DOS error
uint16_t dos_read_far(uint16_t handle, uint16_t segment, uint16_t count);
}
