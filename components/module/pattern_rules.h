// The rules a pattern file's lines are held to that more than the file's
// own check applies: a non-standard pattern's START and COUNT (the pattern
// file check reads them from the line, the compiled patterns' check from
// the states libhyphen made of it), the bytes a line may hold, UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace components {

constexpr char pattern_word_edge = '.';  // a pattern's dot: the start or the end of the word

// A control code a pattern line may not hold (tabs and carriage returns
// may stand; the newline ends the line).
constexpr bool pattern_control_byte(uint8_t c) {
    constexpr uint8_t first_printable = 0x20;
    constexpr uint8_t delete_code = 0x7F;
    return (c < first_printable && c != '\t' && c != '\r' && c != '\n') || c == delete_code;
}

// Whether name can be a pattern file's encoding as its first line gives it
// (libhyphen keeps 19 bytes of it): letters, digits, '-', '_', '.', ':'.
bool pattern_encoding_name(std::string_view name);

// Whether name is UTF-8 as the pattern file check reads it (in any case;
// libhyphen itself takes only "UTF-8" so).
bool names_utf8(std::string_view name);

// Whether libhyphen takes c as a letter of a pattern: above the blank, no
// digit (a digit is a pattern's number), no slash (a replacement follows)
// and no control code.
constexpr bool pattern_letter_byte(uint8_t c) {
    return c > ' ' && !(c >= '0' && c <= '9') && c != '/' && !pattern_control_byte(c);
}

// The length of the UTF-8 sequence at text[at] (before end), or 0 when it
// is none (an overlong form, a surrogate, past Unicode, cut short).
std::size_t pattern_utf8_length(const std::string& text, std::size_t at, std::size_t end);

// Whether text holds only what a pattern file's line may: no control codes
// but tabs and carriage returns, valid UTF-8 when the file is UTF-8.
bool pattern_line_bytes(const std::string& text, bool utf8);

// A non-standard pattern as libhyphen keeps it: its letters (the bytes,
// word edges included), the digit before each and after the last (one more
// than the letters; the one before a leading word edge is not looked at),
// and START and COUNT as the file gives them (characters, from 1, a word
// edge not counted), how many bytes of its TEXT come before the first
// '=' (none when it has no '='), and whether its level has one below it
// (a file's patterns before its NEXTLEVEL), so that a word is cut into
// parts at its points.
struct NonStandardPattern {
    std::string_view letters;
    std::string_view digits;
    long start = 0;
    long count = 0;
    std::size_t before_break = 0;
    bool cuts_parts = false;
};

// Whether libhyphen keeps the replaced letters of pattern within the word
// it hyphenates: they lie within the pattern's own letters (a word edge
// not counted), the point at START 1 does not stand after a word edge that
// starts the pattern, nor a point after one that ends it, and the TEXT
// before its '=' is no longer (in bytes) than the pattern's letters from
// START to its end, and shorter in a level that cuts parts. Where a word of
// parts is cut at such a point, libhyphen hyphenates the part again with
// that TEXT in place of the replaced letters, ending it with a NUL that far
// past START's letter: a longer TEXT writes past the word, and one as long
// leaves the part no shorter than it was, so that it is cut at the same
// point again without end (a stack overflow: f1f/ff=f,1,2 before a
// NEXTLEVEL, on "schiffahrt"). Otherwise libhyphen reads and writes outside
// the arrays of the word it hyphenates, also for another pattern that
// matches there (held to it under valgrind over random patterns and words,
// and the endless cut over random patterns of two levels).
bool replacement_within_letters(const NonStandardPattern& pattern, bool utf8);

// Whether a pattern's letters are punctuation alone (ASCII, no letter,
// digit or word edge), which no word of letters meets: libhyphen takes a
// replacement after such a pattern and a blank whatever it holds.
bool punctuation_alone(std::string_view letters);

// The line (counted from 1) that gives a level of the file its second
// NOHYPHEN line as libhyphen reads them, or 0 when no level has two.
// libhyphen keeps a level's NOHYPHEN strings in one block and on each
// NOHYPHEN line takes a copy of the line's strings in place of the block
// it held, never freed, while the count of strings goes on from the
// earlier lines: the earlier strings are lost, and with a comma among them
// a word is then matched against strings past the block's end. It reads
// the lines after the first in pieces of at most 99 bytes (a longer line,
// a comment, is several lines to it), takes a piece that starts with
// NOHYPHEN or NEXTLEVEL as that keyword, and stops at a second NEXTLEVEL.
std::size_t repeated_no_hyphen_line(std::string_view bytes);

}  // namespace components
