// What the compiler calls on its own in a freestanding real-mode build:
// block copy and fill, comparison, 64-bit division, and the C++ support
// symbols. Nothing from libgcc or a C library is linked.
#include <cstddef>
#include <cstdint>

// The names are the compiler's and the linker's, not ours.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (std::size_t i = 0; i < count; ++i) {
        d[i] = s[i];
    }
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (d < s) {
        for (std::size_t i = 0; i < count; ++i) {
            d[i] = s[i];
        }
    } else {
        for (std::size_t i = count; i > 0; --i) {
            d[i - 1] = s[i - 1];
        }
    }
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    for (std::size_t i = 0; i < count; ++i) {
        d[i] = static_cast<uint8_t>(value);
    }
    return destination;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (std::size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i] ? -1 : 1;
        }
    }
    return 0;
}

// Shift-and-subtract division; a zero divisor gives an all-ones quotient.
static uint64_t divide_unsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t quotient = 0;
    uint64_t rest = 0;
    if (divisor == 0) {
        *remainder = dividend;
        return ~uint64_t{0};
    }
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((dividend >> bit) & 1u);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= uint64_t{1} << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) {
    uint64_t r;
    return divide_unsigned(a, b, &r);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t r;
    divide_unsigned(a, b, &r);
    return r;
}

int64_t __divdi3(int64_t a, int64_t b) {
    const bool negative = (a < 0) != (b < 0);
    uint64_t r;
    const uint64_t q =
        divide_unsigned(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b), &r);
    return negative ? int64_t(0 - q) : int64_t(q);
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t r;
    divide_unsigned(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b), &r);
    return a < 0 ? int64_t(0 - r) : int64_t(r);
}

void __cxa_pure_virtual() {
    for (;;) {
    }
}

void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
