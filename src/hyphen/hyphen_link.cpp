// Hyphenation module link. (Being written.)
#include "hyphen/hyphen.h"

uint16_t load_hyphen_module(const char*) { return 2; }
uint16_t hyphen_call(int16_t, HyphenRequest&) { return 0; }
