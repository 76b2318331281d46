// Fuzz target for the real-mode module's pattern engine over a prepared
// pattern file that may be anything:
//   byte 0   bits 0-6: word length, % 72 (past the engine's longest word);
//            bit 7: the header's size and checksum kept as they come (else
//            they are made right, so that a file damaged in ways they
//            cannot see reaches the engine)
//   then     the word's bytes, the left and the right limit (a byte each)
//   the rest the prepared file, read through the engine's fetch routine
// Stops on: a read outside the file, a check that finds otherwise with
// the checksum its caller took, a point that is neither 0 nor 1 or one at
// the word's last character, other points when the word is folded from a
// copy of the file's case folding, a result over the module's 50 bytes or
// one that is not the word with marks between its characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/liang.h"
#include "support.h"

namespace {

constexpr std::size_t result_capacity = 50;  // the module's result buffer
constexpr uint8_t mark = 0x16;
constexpr uint16_t length_range = 72;
constexpr uint8_t keep_header_bit = 0x80;
constexpr uint8_t length_bits = 0x7F;

void put_long(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The CRC-32 of zip over every byte but the checksum's own, a byte at a
// time from a table: the engine's own is what is tested, this one only
// makes inputs right.
uint32_t checksum_of(const std::vector<uint8_t>& bytes) {
    static const auto table = [] {
        constexpr uint32_t polynomial = 0xEDB88320U;
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? polynomial ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = liang::crc_start;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < liang::header_checksum || i >= liang::header_checksum + liang::checksum_size) {
            crc = table[(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
        }
    }
    return liang::crc_finish(crc);
}

// The size and checksum fields of a prepared file made to agree with it.
void make_header_right(std::vector<uint8_t>& bytes) {
    if (bytes.size() < liang::header_size) {
        return;
    }
    put_long(bytes, liang::header_file_size, static_cast<uint32_t>(bytes.size()));
    put_long(bytes, liang::header_checksum, checksum_of(bytes));
}

using fuzz::fail;

struct File {
    const uint8_t* bytes;
    std::size_t size;
};

uint8_t fetch(const liang::Patterns& patterns, uint32_t offset) {
    const auto* file = static_cast<const File*>(patterns.context);
    if (offset >= file->size) {
        fail("a read outside the pattern file");
    }
    return file->bytes[offset];
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint16_t length = (data[0] & length_bits) % length_range;
    if (size < 1u + length + 2u) {
        return 0;
    }
    const uint8_t* word = data + 1;
    const uint16_t before = data[1 + length];
    const uint16_t after = data[2 + length];
    std::vector<uint8_t> bytes(data + 3 + length, data + size);
    if ((data[0] & keep_header_bit) == 0) {
        make_header_right(bytes);
    }
    File file{bytes.data(), bytes.size()};
    liang::Patterns patterns{fetch, &file, 0, 0};
    // the check with the checksum the caller took as it read (as RESIDENT
    // reads the file) finds what the engine's own reading finds
    liang::Patterns summed{fetch, &file, 0, 0};
    const uint32_t sum = bytes.size() >= liang::header_size ? checksum_of(bytes) : 0;
    const liang::Check summed_check = liang::check_patterns(summed, static_cast<uint32_t>(file.size), &sum);
    if (!liang::open_patterns(patterns, static_cast<uint32_t>(file.size))) {
        if (summed_check == liang::Check::good) {
            fail("a file good with the caller's checksum and not with the engine's");
        }
        return 0;
    }
    if (summed_check != liang::Check::good) {
        fail("a file good with the engine's checksum and not with the caller's");
    }
    uint8_t points[length_range];
    std::memset(points, 0xEE, sizeof points);
    if (!liang::find_points(patterns, word, length, before, after, points)) {
        if (length <= liang::longest_word) {
            fail("a word within the longest was refused");
        }
        return 0;
    }
    // the word folded from a copy of the file's case folding, as the module
    // folds it, has the same points
    uint8_t fold[liang::fold_table_size];
    liang::read_fold(patterns, fold);
    patterns.fold = fold;
    uint8_t copied_points[length_range];
    if (!liang::find_points(patterns, word, length, before, after, copied_points) ||
        std::memcmp(points, copied_points, length) != 0) {
        fail("other points with the case folding copied");
    }
    for (uint16_t i = 0; i < length; ++i) {
        if (points[i] > 1 || (i + 1 == length && points[i] != 0)) {
            fail("a point that cannot be");
        }
    }
    uint8_t result[result_capacity + 8];
    std::memset(result, 0xEE, sizeof result);
    const uint16_t written = liang::mark_points(word, length, points, mark, result, result_capacity);
    for (std::size_t i = result_capacity; i < sizeof result; ++i) {
        if (result[i] != 0xEE) {
            fail("a result over the buffer");
        }
    }
    if (written == 0) {
        return 0;
    }
    if (written > result_capacity || result[written - 1] != 0) {
        fail("a result that is not a terminated text within the buffer");
    }
    // the word again once the marks after points are taken out
    uint16_t at = 0;
    for (uint16_t i = 0; i < length; ++i) {
        if (result[at++] != word[i]) {
            fail("the result is not the word");
        }
        if (points[i] != 0 && i + 1 < length && result[at++] != mark) {
            fail("a point without its mark");
        }
    }
    if (at + 1 != written) {
        fail("the result's length is wrong");
    }
    return 0;
}
