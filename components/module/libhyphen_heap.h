// libhyphen's allocations while it hyphenates a word: it takes four blocks
// for each word (and each part of a word) and frees them before it returns,
// which cost it about as much as a short word's walk through the patterns.
// The module stand-in marks its hyphenation calls, and the blocks those
// take go back to a small store instead of the C library, to be handed out
// again for the next word. Everything libhyphen allocates is still a block
// of the C library's own, so that one it frees with plain free() is freed
// as before; outside a marked call nothing changes (a pattern file's load
// allocates as libhyphen does).
#pragma once

namespace components {

// While one lives, libhyphen's small allocations are served from the store.
class LibhyphenWord {
public:
    LibhyphenWord();
    ~LibhyphenWord();
    LibhyphenWord(const LibhyphenWord&) = delete;
    LibhyphenWord& operator=(const LibhyphenWord&) = delete;
};

// Gives the store's blocks back to the C library (when the patterns go).
void release_libhyphen_blocks();

}  // namespace components
