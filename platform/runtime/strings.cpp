// String and block helpers of the run-time library; freestanding.
#include "platform/platform.h"

namespace platform {

// Overlapping blocks are copied correctly, because the copy direction depends on which block
// starts lower.
void copy_bytes(void* destination, const void* source, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (d == s || count == 0) {
        return;
    }
    // With the destination lower, going upward reads each source byte before it can be
    // overwritten; clear_before_cursor relies on this to shift text left.
    if (d < s) {
        for (std::size_t i = 0; i < count; ++i) {
            d[i] = s[i];
        }
    } else {
        // Counting from count down to 1 keeps the unsigned index from wrapping below zero.
        for (std::size_t i = count; i > 0; --i) {
            d[i - 1] = s[i - 1];
        }
    }
}

void fill_bytes(void* destination, uint8_t value, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    for (std::size_t i = 0; i < count; ++i) {
        d[i] = value;
    }
}

int compare_bytes(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (std::size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    return 0;
}

std::size_t string_length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

std::size_t bounded_length(const char* text, std::size_t limit) {
    std::size_t n = 0;
    // The limit is tested first, so text[limit] is never read; unterminated text yields limit.
    while (n < limit && text[n] != '\0') {
        ++n;
    }
    return n;
}

int compare_strings(const char* a, const char* b) {
    std::size_t i = 0;
    // Testing only a's end suffices: if b ends first, the bytes differ.
    while (a[i] != '\0' && a[i] == b[i]) {
        ++i;
    }
    // Unsigned comparison puts codes above 127 after ASCII.
    const auto x = static_cast<uint8_t>(a[i]);
    const auto y = static_cast<uint8_t>(b[i]);
    return x == y ? 0 : (x < y ? -1 : 1);
}

// A return value of size or more means truncation: "hyphen" with size 4 stores "hyp" and returns
// 6.
std::size_t copy_string(char* destination, const char* source, std::size_t size) {
    const std::size_t length = string_length(source);
    // Without this exit, size - 1 would wrap around.
    if (size == 0) {
        return length;
    }
    const std::size_t n = length < size - 1 ? length : size - 1;
    copy_bytes(destination, source, n);
    destination[n] = '\0';
    return length;
}

}  // namespace platform
