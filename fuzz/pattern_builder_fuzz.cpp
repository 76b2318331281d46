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
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/liang.h"
#include "host/code_pages.h"
#include "tools/pattern_builder.h"

namespace {

// words the builder's seeds hold patterns for, and one with a hyphen
constexpr const char* words[] = {"hyphenation", "informazione", "asszony", "co-op", "a"};

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "pattern_builder_fuzz: %s\n", why);
    std::abort();
}

// The input's file, written once a run in memory's file system where it is
// there (the builder reads a file by its name).
const std::string& input_path() {
    static const std::string path = [] {
        std::string pattern =
            std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/silbora-builder-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            fail("no temporary file");
        }
        close(fd);
        return pattern;
    }();
    return path;
}

void remove_input() { unlink(input_path().c_str()); }

void write_input(const uint8_t* bytes, std::size_t size) {
    const int fd = open(input_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        fail("cannot write the pattern file");
    }
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put <= 0) {
            fail("cannot write the pattern file");
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    close(fd);
}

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
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input_path();
    std::atexit(remove_input);
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const host::CodePage& page = *host::code_pages[data[0] % host::code_pages.size()];
    write_input(data + 1, size - 1);
    std::string out;
    std::string report;
    std::vector<std::string> notes;
    if (!pattern_builder::prepare(input_path(), out, report, page.number, &notes)) {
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
