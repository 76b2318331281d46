// Formatted output: the one formatter behind print and format; freestanding.
// Conversions %d %u %x %X %c %s %%, flags '-' and '0', a width, and 'l'.
#include "format_engine.h"

namespace platform::detail {

namespace {

// Sends the padding in runs of up to 16 characters, so a count of 40 goes out as 16, 16 and 8. A
// count of 0 puts nothing, which emit_padded relies on.
void emit_fill(FormatSink& sink, char pad, std::size_t count) {
    char pads[16];
    for (char& c : pads) {
        c = pad;
    }
    while (count > 0) {
        const std::size_t n = count < sizeof pads ? count : sizeof pads;
        sink.put(sink, pads, n);
        count -= n;
    }
}

// The width is a minimum: a text as long as the width or longer goes out whole, in one put.
void emit_padded(FormatSink& sink, const char* text, std::size_t length, unsigned width, bool left,
                 char pad) {
    std::size_t fill = width > length ? width - length : 0;
    if (fill == 0) {
        sink.put(sink, text, length);
        return;
    }
    if (!left) {
        // a zero pad goes after the sign
        if (pad == '0' && length > 0 && text[0] == '-') {
            // With width 5, "-42" goes out as "-", "00", "42"; without this step the zeros would
            // come before the sign. The fill was worked out from the full length, so the total
            // stays 5.
            sink.put(sink, text, 1);
            ++text;
            --length;
        }
        emit_fill(sink, pad, fill);
        // Makes the emit_fill below do nothing for right-aligned text. Only left-aligned text is
        // filled there, with blanks, so '-' overrides '0'.
        fill = 0;
    }
    sink.put(sink, text, length);
    emit_fill(sink, ' ', fill);
}

// Digits come out lowest first and are then turned round into out, without a terminator. A 32-bit
// value needs at most 10 decimal digits.
std::size_t unsigned_digits(char* out, uint32_t value, unsigned base, bool upper) {
    char reversed[12];
    std::size_t n = 0;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Testing after the first digit gives "0" for a value of 0.
    do {
        reversed[n++] = digits[value % base];
        value /= base;
    } while (value != 0);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = reversed[n - 1 - i];
    }
    return n;
}

bool ends_literal(char c) { return c == '\0' || c == '%'; }

// The last character of the literal text that starts at p (a character
// that is neither '%' nor the end), four characters looked at a round.
const char* literal_end(const char* p) {
    // The tests must run in rising order: each character is read only once the one before it is
    // known not to be the end. After four misses p[4] is literal, so it can serve as the next
    // round's p[0].
    for (;; p += 4) {
        if (ends_literal(p[1])) {
            return p;
        }
        if (ends_literal(p[2])) {
            return p + 1;
        }
        if (ends_literal(p[3])) {
            return p + 2;
        }
        if (ends_literal(p[4])) {
            return p + 3;
        }
    }
}

}  // namespace

// Each pass leaves p on the last character it used, and the loop's ++p moves on from there.
void format_to(FormatSink& sink, const char* format, va_list args) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            const char* const literal = p;
            p = literal_end(p);
            sink.put(sink, literal, static_cast<std::size_t>(p - literal) + 1);
            continue;
        }
        ++p;
        bool left = false;
        char pad = ' ';
        // Flags may come in either order or repeat. Leading zeros are taken here, so the width
        // starts at a nonzero digit.
        for (;; ++p) {
            if (*p == '-') {
                left = true;
            } else if (*p == '0') {
                pad = '0';
            } else {
                break;
            }
        }
        unsigned width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        bool is_long = false;
        if (*p == 'l') {
            is_long = true;
            ++p;
        }
        char number[14];
        switch (*p) {
        case 'd': {
            // The type read must match what the caller passed, or the later arguments are read
            // from the wrong place; 'l' matters where int is 16 bits.
            const int32_t v = is_long ? va_arg(args, int32_t) : static_cast<int32_t>(va_arg(args, int));
            std::size_t n = 0;
            uint32_t magnitude = static_cast<uint32_t>(v);
            if (v < 0) {
                number[n++] = '-';
                // Negating as unsigned also holds for the lowest value: -2147483648 gives
                // 2147483648, which int32_t can't hold.
                magnitude = 0u - magnitude;
            }
            n += unsigned_digits(number + n, magnitude, 10, false);
            emit_padded(sink, number, n, width, left, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const uint32_t v =
                is_long ? va_arg(args, uint32_t) : static_cast<uint32_t>(va_arg(args, unsigned));
            const std::size_t n = unsigned_digits(number, v, *p == 'u' ? 10 : 16, *p == 'X');
            emit_padded(sink, number, n, width, left, pad);
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            // The pad is a blank whatever the flags, so '0' has no effect on %c and %s.
            emit_padded(sink, &c, 1, width, left, ' ');
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) {
                s = "(null)";
            }
            std::size_t n = 0;
            while (s[n] != '\0') {
                ++n;
            }
            emit_padded(sink, s, n, width, left, ' ');
            break;
        }
        case '%': sink.put(sink, p, 1); break;
        // The format ended inside a conversion; leaving the switch instead would let the loop's
        // ++p step over the terminator.
        case '\0': return;
        default: sink.put(sink, p - 1, 2); break;
        }
    }
}

}  // namespace platform::detail

namespace platform {

namespace {

// sink must stay the first member, because put_into_buffer casts its address back to the whole
// record.
struct BufferSink {
    detail::FormatSink sink;
    char* buffer;
    std::size_t size;
    std::size_t length;
};

// Keeps what fits (room for the terminator), counts everything.
void put_into_buffer(detail::FormatSink& sink, const char* text, std::size_t length) {
    auto& b = reinterpret_cast<BufferSink&>(sink);
    // With size 8 and length 5, room is 2, leaving one byte for the terminator. Comparing first
    // keeps the unsigned subtraction from wrapping when size is 0 or the text has outgrown the
    // buffer.
    const std::size_t room = b.size > b.length + 1 ? b.size - b.length - 1 : 0;
    const std::size_t kept = length < room ? length : room;
    char* const to = b.buffer + b.length;
    for (std::size_t i = 0; i < kept; ++i) {
        to[i] = text[i];
    }
    // Adds the full length, not just what was kept, so vformat can return the uncut length.
    b.length += length;
}

}  // namespace

int vformat(char* buffer, std::size_t size, const char* fmt, va_list args) {
    BufferSink b{{put_into_buffer}, buffer, size, 0};
    detail::format_to(b.sink, fmt, args);
    if (size > 0) {
        // With size 8, a length of 5 puts the terminator at index 5 and a length of 20 puts it at
        // index 7.
        buffer[b.length < size ? b.length : size - 1] = '\0';
    }
    return static_cast<int>(b.length);
}

int format(char* buffer, std::size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = vformat(buffer, size, fmt, args);
    va_end(args);
    return n;
}

}  // namespace platform
