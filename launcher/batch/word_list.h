// A word list cut into words as it is read, a piece at a time: words are
// what lies between blanks (space, tab, the line ends, vertical tab, form
// feed), a byte order mark at the list's start is passed over (also when
// it comes in more than one piece), and of a
// longer word only kept_word_bytes are kept (a character the bound cuts in
// two is dropped), so that memory stays the same however long a word is
// and however the list is split into pieces. Pure: no files.
#pragma once

#include <cstddef>
#include <string>

namespace launcher {

// A word is typed up to this many characters; the field has long been
// full by then, so the rest is cut as the field would cut it.
inline constexpr std::size_t typed_limit = 1024;

// Of a longer word only this many bytes are kept as it is read (room for
// the characters typed and more that are cut).
inline constexpr std::size_t kept_word_bytes = 4 * (typed_limit + 1);

struct WordListCut {
    bool begun = false;          // past the list's first bytes (and its byte order mark)
    std::size_t mark_bytes = 0;  // not begun: the bytes of a byte order mark seen so far
    bool full = false;           // the word on its way holds kept_word_bytes: the rest is passed over
};

// inline: the word list's every byte is tested
inline bool is_list_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Takes the next word's part from piece, from at on, into word (which
// holds its parts so far; cut.full cleared when a word begins). True when
// the word has ended (a blank after it seen); at has moved past what was
// taken. False when the piece is done and the word, if any, may go on.
bool take_word_part(WordListCut& cut, const std::string& piece, std::size_t& at, std::string& word);

// At the list's end: the start of a byte order mark that the list ended in
// is the word's.
void end_word_list(WordListCut& cut, std::string& word);

}  // namespace launcher
