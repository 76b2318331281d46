// The points of a word as the module stand-in finds them: the user's
// exceptions first, then the patterns through libhyphen, part by part for
// a word with apostrophes or hyphens, case folded for the look-up. Host
// code, on the bytes of the code page the word was typed in.
#pragma once

#include <hyphen.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/exceptions.h"
#include "host/codepage.h"

namespace components {

// The pattern file's own limits, as its header gives them (0: not given).
struct DictionaryLimits {
    int left = 0;
    int right = 0;
    int compound_left = 0;
    int compound_right = 0;
};

struct WordHyphenator {
    HyphenDict* patterns = nullptr;  // not owned; may be null (exceptions only)
    DictionaryLimits own;            // as the file declares them
    const host::CodePage* page = &host::code_page_437();
    std::array<uint8_t, 256> fold{};
    std::vector<exceptions::Exception> exceptions;
};

// Sets up hyphenator for patterns (may be null), page and the limits the
// pattern file declares.
void prepare_hyphenator(WordHyphenator& hyphenator, HyphenDict* patterns, const host::CodePage& page,
                        const DictionaryLimits& declared = {});

// The limits the pattern file at path declares in its keyword lines.
DictionaryLimits declared_limits(const std::string& path);

// The points of word (code page bytes as typed): points[i] true when the
// word may be divided after its character i. No point lies closer than
// before characters to the word's start or after to its end; inside a
// word with apostrophes or hyphens no point lies beside one, and the
// dictionary's compound limits keep the points away from them; a part
// that is one of the user's exceptions takes its points. False when
// the word cannot be hyphenated (a character the patterns' encoding
// lacks).
bool word_points(WordHyphenator& hyphenator, const std::vector<uint8_t>& word, int before, int after,
                 std::vector<bool>& points);

// The points libhyphen gives for one part (folded code page bytes), with
// these limits; false when the part has no form in the patterns' encoding.
bool pattern_points(const WordHyphenator& hyphenator, const std::vector<uint8_t>& part, int before, int after,
                    std::vector<bool>& points);

// The bytes of text (code page bytes) in the encoding a pattern file names
// on its first line (UTF-8, ISO8859-1, ISO8859-15); false when a character
// has no form there or the encoding is not one of these.
bool encode_for_patterns(const host::CodePage& page, const std::string& encoding,
                         const std::vector<uint8_t>& text, std::string& out);

}  // namespace components
