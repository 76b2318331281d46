// Loading an overlay from a real-mode program (INT 21h 4B03h): the
// resident dictionary loading the hyphenation module to check its
// patterns, the module loading its helper for wide patterns.
#pragma once

#include <cstdint>

extern "C" {
// INT 21h 4B03h with DS:DX = path and ES:BX = parameters (the load segment,
// then the relocation factor), DS = ES = this program's segment; 0, or
// FFFFh when DOS refused. Every register and the stack kept, whatever DOS
// leaves in them.
uint16_t overlay_load(const char* path, const void* parameters);
}
