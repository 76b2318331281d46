// libhyphen's three allocation functions, taken in place of its own (see
// libhyphen_heap.h). They are weak, so that a program with its own (a fuzz
// target's) keeps those. A failed allocation ends the run with libhyphen's
// own message and status.
#include "components/module/libhyphen_heap.h"

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace components {

namespace {

// Every block handed out during a marked call for a request up to this
// size is this large: a word's blocks (its bytes, and an int and a pointer
// for each of them, three more than it has) fit up to 125 bytes a word.
constexpr std::size_t kept_block_size = 1024;
// A block freed during a marked call is kept when it is at least that
// large and not much larger (so that no pattern table is ever kept).
constexpr std::size_t largest_kept_block = 4 * kept_block_size;
// A word with parts takes four blocks a level and part while the outer
// ones are held.
constexpr int kept_blocks = 16;

constexpr int failed_status = 1;

struct LibhyphenHeap {
    void* kept[kept_blocks] = {};
    int count = 0;        // kept[0..count) are free to hand out
    int hyphenating = 0;  // marked calls under way
};

LibhyphenHeap heap;

void* allocated(void* p, int size) {
    if (p == nullptr) {
        std::fprintf(stderr, "can't allocate %d bytes\n", size);
        std::exit(failed_status);
    }
    return p;
}

}  // namespace

LibhyphenWord::LibhyphenWord() { ++heap.hyphenating; }

LibhyphenWord::~LibhyphenWord() { --heap.hyphenating; }

void release_libhyphen_blocks() {
    while (heap.count > 0) {
        std::free(heap.kept[--heap.count]);
    }
}

}  // namespace components

// NOLINTBEGIN(readability-identifier-naming): libhyphen's names
extern "C" [[gnu::weak]] void* hnj_malloc(int size) {
    using components::heap;
    const auto wanted = static_cast<std::size_t>(size);
    if (heap.hyphenating > 0 && wanted <= components::kept_block_size) {
        if (heap.count > 0) {
            return heap.kept[--heap.count];
        }
        return components::allocated(std::malloc(components::kept_block_size), size);
    }
    return components::allocated(std::malloc(wanted), size);
}

extern "C" [[gnu::weak]] void* hnj_realloc(void* p, int size) {
    return components::allocated(std::realloc(p, static_cast<std::size_t>(size)), size);
}

extern "C" [[gnu::weak]] void hnj_free(void* p) {
    using components::heap;
    if (p != nullptr && heap.hyphenating > 0 && heap.count < components::kept_blocks) {
        const std::size_t usable = malloc_usable_size(p);
        if (usable >= components::kept_block_size && usable <= components::largest_kept_block) {
            heap.kept[heap.count++] = p;
            return;
        }
    }
    std::free(p);
}
// NOLINTEND(readability-identifier-naming)
