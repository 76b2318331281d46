// A non-standard point of a word: where a pattern file puts other letters
// in place when the word is divided there ("asszony" divided after "as"
// becomes "asz-" and "szony"). The module stand-in finds them; the
// launcher writes them out.
#pragma once

#include <cstddef>
#include <string>

namespace host {

struct Replacement {
    std::size_t at = 0;     // the point: after the word's character at, counted from 0
    std::size_t from = 0;   // the first character put in place
    std::size_t count = 0;  // how many are
    std::string before;     // UTF-8: what ends the line, the hyphen after it
    std::string after;      // what starts the next line
};

}  // namespace host
