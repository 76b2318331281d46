// The points of a word as the module stand-in finds them: the user's
// exceptions first, then the patterns through libhyphen (which takes a
// word with apostrophes or hyphens part by part), or by libhyphen's steps
// (hyphen_steps.h) for patterns libhyphen cannot hyphenate with soundly
// (see libhyphen_unsound), case folded for the look-up. Host code, on the bytes of the code page the word was
// typed in; a word takes no allocations once the scratch space has grown.
#pragma once

#include <hyphen.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/module/exception_table.h"
#include "components/module/hyphen_steps.h"
#include "contracts/exceptions.h"
#include "host/codepage.h"
#include "host/replacement.h"

namespace components {

// The longest word the module takes (its buffer holds 49 characters).
inline constexpr std::size_t longest_word_points = exceptions::longest_word;

// The pattern file's own limits, as its keyword lines declare them (0: not
// declared).
struct DictionaryLimits {
    int left = 0;
    int right = 0;
    int compound_left = 0;
    int compound_right = 0;
};

// The pattern file's encoding: the three most files use, converted as they
// go; any other single-byte encoding iconv knows (ISO 8859-2, KOI8-R, ...)
// through a table made for the code page as the patterns are set up.
enum class PatternEncoding { utf8, latin1, latin9, single_byte, other };

// The byte each code page byte is in a single-byte pattern encoding; -1
// where the encoding lacks the character.
using PatternBytes = std::array<int16_t, 256>;

struct WordHyphenator {
    HyphenDict* patterns = nullptr;  // not owned; may be null (exceptions only)
    PatternEncoding encoding = PatternEncoding::other;
    PatternBytes single_bytes{};  // for PatternEncoding::single_byte
    // UTF-8 patterns that write a letter by another than the page shows
    // (take_pattern_letters): each byte's character in them
    std::array<char32_t, 256> characters{};
    bool own_characters = false;
    // a byte that no pattern of any level reads (unmatched_byte), sent in
    // place of a letter the patterns' encoding lacks; -1: none is free
    int16_t unmatched = -1;
    DictionaryLimits own;  // as the file declares them
    const host::CodePage* page = &host::code_page_437();
    std::array<uint8_t, 256> fold{};
    const host::CodePage* folded_for = nullptr;        // the page fold was made for (made once a page)
    std::shared_ptr<const ExceptionTable> exceptions;  // may be null
    // the file declares no levels of its own: libhyphen's first level is its
    // default one, which only breaks at hyphens and apostrophes
    bool default_first_level = false;
    // libhyphen cannot hyphenate soundly with these patterns
    // (libhyphen_unsound): every word goes through hyphenate_in_steps;
    // decided once, as the patterns are set up
    bool in_steps = false;
    std::vector<int> utf8_levels;  // each level's own UTF-8 flag, as loaded
    // the non-standard points of the word word_points found last, in the
    // word's case (a replaced run of capitals gets capitals)
    std::vector<host::Replacement> replacements;
    // scratch space, kept from word to word
    std::string encoded;
    std::vector<char> hyphens;
    StepReplacements steps;
    StepIndex steps_index;  // of patterns
};

// A byte that no pattern of patterns (of any level) holds, so that it
// matches none, as a letter that the file's encoding cannot write matches
// none: one above 7Fh where one is free, else an ASCII one that is no
// digit, dot, apostrophe or hyphen; -1 when every byte is taken.
int16_t unmatched_byte(const HyphenDict* patterns);

// Whether hnj_hyphen_hyphenate3 goes wrong with patterns (any level):
// - a level holds a non-standard pattern (a replacement): libhyphen loses
//   the copies of the replacements it drops (one a part finds beside its
//   last letter, one a later level or match puts where another stands);
// - a pattern starts with a word edge and has a digit before it (1.ab):
//   its digits are one more than its letters, and where it matches at the
//   word's start libhyphen writes the first of them one place before its
//   digit array (and the replacement pointer before its pointer array).
// Only then does a word go through libhyphen's steps taken here.
bool libhyphen_unsound(const HyphenDict* patterns);

// Sets up hyphenator for patterns (may be null), page and the limits the
// pattern file declares. own_levels: the file may declare levels of its
// own (see declares_levels); only without them does a word that holds no
// hyphen or apostrophe go straight to the file's patterns.
void prepare_hyphenator(WordHyphenator& hyphenator, HyphenDict* patterns, const host::CodePage& page,
                        const DictionaryLimits& declared = {}, bool own_levels = true);

// Whether a pattern file (its text) may declare levels of its own: it holds
// the keyword NEXTLEVEL anywhere.
bool declares_levels(const std::string& text);

// The most a pattern file may declare as a limit: a longer one than the
// longest word would keep every point away.
inline constexpr int largest_declared_limit = static_cast<int>(longest_word_points);

// Where UTF-8 patterns (text, the file's) write a letter that the page
// holds by another letter's byte (Romanian's ș by that of ş) and never the
// letter the page shows, that byte goes to libhyphen as the patterns'
// letter. After prepare_hyphenator.
void take_pattern_letters(WordHyphenator& hyphenator, const std::string& text);

// The limits a pattern file (its text) declares in its keyword lines. With
// why, a number past largest_declared_limit is named there ("line 3:
// LEFTHYPHENMIN 40000 is more than 49"), and taken as not declared.
DictionaryLimits declared_limits(const std::string& text, std::string* why = nullptr);

// The encoding a pattern file names on its first line.
PatternEncoding pattern_encoding(const std::string& name);

// The points of word (length code page bytes as typed, at most
// longest_word_points): points[i] true when the word may be divided after
// its character i. No point lies closer than before characters to the
// word's start or after to its end; inside a word with apostrophes or
// hyphens no point lies beside one, and the dictionary's compound limits
// keep the points away from them; a part that is one of the user's
// exceptions takes its points. False when the word cannot be hyphenated (a
// character the patterns' encoding lacks, no patterns and no exception).
// The points where the patterns put other letters in place go to
// hyphenator.replacements.
bool word_points(WordHyphenator& hyphenator, const uint8_t* word, std::size_t length, int before, int after,
                 bool* points);

// text (code page bytes) in encoding, into out; false when a character has
// no form there or the encoding is not one of the three known.
bool encode_for_patterns(const host::CodePage& page, PatternEncoding encoding, const uint8_t* text,
                         std::size_t length, std::string& out);

// The same in the encoding of hyphenator's patterns, whichever it is, with
// its unmatched byte for a letter that encoding lacks.
bool encode_for_patterns(const WordHyphenator& hyphenator, const uint8_t* text, std::size_t length,
                         std::string& out);

// The table of page's bytes in the single-byte encoding named (as a
// pattern file's first line names it); false when iconv does not know it,
// or it does not keep ASCII as it is.
bool single_byte_table(const host::CodePage& page, const std::string& encoding, PatternBytes& table);

}  // namespace components
