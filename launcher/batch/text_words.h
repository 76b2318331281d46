// Running text cut into words and the rest: which characters make a word
// (the resident's word characters, any other letter, digit or a byte that
// is no UTF-8, so that a word the program cannot take is held whole and
// left alone rather than cut in two), the apostrophe and the hyphen inside
// a word, and for HTML the parts that hold no words (tags with their
// attribute values, comments, entities, the content of script, style, pre
// and code). Pure: no machine, no files. A line is cut at a time; the
// state carries what an HTML line leaves open into the next line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/codepage.h"

namespace launcher {

enum class Markup { none, html };

// The characters the program takes into a word: the resident's word
// characters in the run's code page.
struct WordCharacters {
    const host::CodePage* page = &host::code_page_437();
    std::array<bool, 256> taken{};
};

// Where an HTML text stands at the end of a line.
struct TextCutState {
    Markup markup = Markup::none;
    enum class Where { text, tag, comment, raw } where = Where::text;
    char quote = 0;        // in a tag: the quote of the value being read, 0 outside one
    std::string tag_name;  // in a tag: its name so far, lower case ("/" first for an end tag)
    bool naming = false;   // in a tag: still reading its name
    std::string raw_end;   // in raw content: the end tag that closes it ("</script")
};

struct TextPiece {
    std::size_t at = 0;
    std::size_t length = 0;
    bool word = false;  // false: to be written back as it is
};

// The piece of line that starts at at (below line.size()).
TextPiece next_text_piece(TextCutState& state, const WordCharacters& characters, const std::string& line,
                          std::size_t at);

// The code page bytes the program is given for word (a word piece); false
// when a character of it is not taken (no code page form, not a word
// character, a byte that is no UTF-8, a key code). A typographic
// apostrophe is typed as the apostrophe. Each character of word is one
// byte of typed, in order.
bool typed_form(const WordCharacters& characters, const std::string& word, std::string& typed);

}  // namespace launcher
