// The user's hyphenation exceptions: a plain text file, one word a line
// with its points written as hyphens ("ta-ble", "pro-ject"), '#' starting a
// comment that runs to the end of the line, blank lines allowed. The text
// is in the code page the words are typed in; a Ctrl-Z ends it. Words are
// kept case-folded through a 256-byte table, so they match whatever the
// case of the word typed. Freestanding: the hyphenation module on DOS and
// the Linux stand-in share it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exceptions {

// The word buffer holds 49 characters and its terminator.
constexpr uint16_t longest_word = 49;
constexpr uint8_t point_mark = '-';
constexpr uint8_t comment_mark = '#';
constexpr uint8_t end_of_file = 0x1A;

enum class LineError : uint8_t {
    none,
    point_at_edge,  // a hyphen at the start or the end of the word
    double_point,   // two hyphens in a row
    two_words,      // a blank inside the word
    control,        // a control character
    too_long,       // more than longest_word characters
};

// One exception: its characters, folded, and points[i] = 1 when the word
// may be divided after character i.
struct Exception {
    uint8_t length;
    uint8_t letters[longest_word];
    uint8_t points[longest_word];
};

// What one line holds.
enum class LineKind : uint8_t { empty, word, malformed };

struct Line {
    LineKind kind;
    LineError error;
    Exception exception;  // when kind is word
};

// Reads one line of text (size bytes, without its line end) into line.
void parse_line(const uint8_t* text, std::size_t size, const uint8_t* fold, Line& line);

// Splits a text into lines: from offset, sets start and size of the next
// line (its line end, LF or CR LF, excluded) and returns the offset after
// it; returns end (and no line) when the text is done, at its end or at
// a Ctrl-Z.
std::size_t next_line(const uint8_t* text, std::size_t end, std::size_t offset, std::size_t& start,
                      std::size_t& size);

// The text a line error is reported with.
const char* describe(LineError error);

// True, with the exception's points copied to points (length bytes), when
// word (length characters, any case) is exception's word.
bool match(const Exception& exception, const uint8_t* word, std::size_t length, const uint8_t* fold,
           uint8_t* points);

}  // namespace exceptions
