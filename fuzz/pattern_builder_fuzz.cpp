// Fuzz target for the pattern builder of the DOS package: a .dic file of
// any bytes (its patterns, keywords, levels and non-standard patterns) made
// into the prepared file the real-mode module reads.
//   byte 0   the code page of the words (one of the pages the host knows,
//            in their order)
//   the rest the .dic file's bytes
// It stops on: a refusal without its reason, a note without text, or a
// prepared file the engine does not take (its header, sizes and checksum)
// or that gives a word points that cannot be (neither 0 nor 1, or one
// after the last letter).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/liang.h"
#include "host/code_pages.h"
#include "support.h"
#include "tools/pattern_builder.h"

namespace {

// words the builder's seeds hold patterns for, and one with a hyphen
constexpr const char* words[] = {"hyphenation", "informazione", "asszony", "co-op", "a"};

using fuzz::fail;

// the name the builder is given for the input's bytes (a file's name gives
// the dictionary its name; no file of that name is read)
constexpr const char* input_name = "input.dic";

struct Prepared {
    const std::string* bytes;
};

uint8_t fetch(const liang::Patterns& patterns, uint32_t offset) {
    const std::string& bytes = *static_cast<const Prepared*>(patterns.context)->bytes;
    if (offset >= bytes.size()) {
        fail("a read outside the prepared file");
    }
    return static_cast<uint8_t>(bytes[offset]);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const host::CodePage& page = *host::code_pages[data[0] % host::code_pages.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string out;
    std::string report;
    std::vector<std::string> notes;
    if (!pattern_builder::prepare_text(input_name, text, out, report, page.number, &notes)) {
        if (report.empty()) {
            fail("a refusal without its reason");
        }
        return 0;
    }
    for (const std::string& note : notes) {
        if (note.empty()) {
            fail("a note without text");
        }
    }
    Prepared prepared{&out};
    liang::Patterns patterns{fetch, &prepared, 0, 0};
    if (!liang::open_patterns(patterns, static_cast<uint32_t>(out.size()))) {
        fail("a prepared file the engine does not take");
    }
    for (const char* word : words) {
        const auto length = static_cast<uint16_t>(std::strlen(word));
        uint8_t points[liang::longest_word];
        if (!liang::find_points(patterns, reinterpret_cast<const uint8_t*>(word), length, 1, 1, points)) {
            fail("a word within the longest was refused");
        }
        for (uint16_t i = 0; i < length; ++i) {
            if (points[i] > 1 || (i + 1 == length && points[i] != 0)) {
                fail("a point that cannot be");
            }
        }
    }
    return 0;
}
