// What the program showed for a word: the word and its result as row 12
// holds them in screen memory (running on into row 13 for a long word),
// read back after Enter, and the result lines made of them: "WORD<TAB>SHOWN",
// one JSON object, or the word with a chosen text at each usable point.
// Shared by batch runs and the interactive session's transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "host/replacement.h"

namespace vpc {
class Memory;
}

namespace launcher {

// Where the program writes a confirmed word, as its word loop places it:
// the word, the gap, then its result or a message; the next row takes what
// runs on.
constexpr int shown_row = silbora::row_word;
constexpr int shown_overflow_row = silbora::row_word_overflow;
constexpr int shown_word_column = silbora::column_word;
constexpr int shown_gap = static_cast<int>(std::string_view(silbora::word_gap).size());
// The field holds the word and its terminator.
constexpr int longest_word = silbora::word_buffer_size - 1;

// Rows 12 and 13 after a word was confirmed, as bytes of the run's code page.
struct ShownWord {
    uint16_t code_page = 437;  // of the bytes below
    std::string received;      // the word as the program took it
    std::string shown;         // what follows the five spaces, blanks at the end removed
};

// The bytes are in code_page; the second form reads into word's own storage.
ShownWord read_shown_word(const vpc::Memory& memory, uint16_t code_page = 437);
void read_shown_word(const vpc::Memory& memory, ShownWord& word, uint16_t code_page = 437);

enum class Result { hyphenated, too_short, no_result };

// The marks of a hyphenated word as character positions: a mark at
// position n stands after the n-th character of the word.
struct Marks {
    std::vector<int> usable;      // shown as '-'
    std::vector<int> suppressed;  // shown as '~'
};

// Reads shown as received with marks between its characters; false when
// it is not (the program showed a message).
bool read_marks(const std::string& received, const std::string& shown, Marks& marks);

// What the program made of the word. min_word_length is the resident's, as
// the program compares it (unsigned).
Result classify(const ShownWord& word, uint16_t min_word_length, Marks& marks);

const char* result_name(Result result);

// Code page 437 bytes as the characters the screen shows, in UTF-8.
std::string cp437_text(const std::string& bytes, uint16_t code_page = 437);

// One way in which the word the program received differs from the word given.
enum class ChangeKind {
    no_code_page_form,     // cannot be typed at all
    not_utf8,              // a byte that is no UTF-8: cannot be typed either
    key_code,              // its code is a key the field acts on (Enter, Esc, ...)
    not_a_word_character,  // typed, and dropped by the field
    cut,                   // typed after the field was full
};

struct Change {
    std::string character;  // UTF-8 (an invalid byte as U+FFFD)
    ChangeKind kind;
};

// text with each control byte, DEL and byte that is no UTF-8 as \xHH, for a
// message.
std::string visible_text(const std::string& text);

// "changed on input: ..." naming the characters, grouped by kind, in a run
// on code_page.
std::string describe_changes(const std::vector<Change>& changes, uint16_t code_page);

// "WORD<TAB>SHOWN", and "<TAB>changed on input: ..." when something changed;
// word is UTF-8 as given, no line end.
std::string text_line(const std::string& word, const ShownWord& shown, const std::vector<Change>& changes);
void append_text_line(std::string& out, const std::string& word, const ShownWord& shown,
                      const std::vector<Change>& changes);

// The non-standard points the module gave the word it hyphenated last,
// when that was received (code page bytes, as the program took it); none
// otherwise.
using ReplacementsOf = std::function<std::vector<host::Replacement>(const std::string& received)>;

// One JSON object: the word as given and as received, what was shown, the
// usable and suppressed points, the result, the outcome and the changes;
// and, when a shown point is non-standard, the replacements.
std::string json_line(const std::string& word, const ShownWord& shown, Result result, const Marks& marks,
                      const std::vector<Change>& changes,
                      const std::vector<host::Replacement>& replaced = {});

// Whether hyphen reads as nothing unless the line is broken there (the
// soft hyphen, a zero-width space, nothing at all; in HTML also &shy; and
// <wbr>): such a text cannot show the letters a non-standard point puts in
// place, so the word must keep its own.
bool hyphen_text_invisible(std::string_view hyphen, bool html);

// word (UTF-8, a character for each character the program took) with
// hyphen at each point (points: one byte each, the characters before it,
// ascending). At a point with a replacement: with show_replacements its
// letters are put in place around hyphen ("asz" hyphen "szony"), a point
// inside the replaced letters or at their end goes, and a replacement
// that would reach back over a point written before is left out, its point
// written plain; without, the point is left out and the word keeps its
// letters. Returns the points left out so.
std::size_t append_with_points(std::string& out, std::string_view word, std::string_view points,
                               const std::vector<host::Replacement>& replaced, const std::string& hyphen,
                               bool show_replacements = true);

// A JSON string literal for UTF-8 text; invalid bytes become U+FFFD.
std::string json_string(const std::string& text);

}  // namespace launcher
