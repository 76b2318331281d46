// A walk of a word through a libhyphen pattern file that keeps every step:
// which pattern matched where, the digit it gives each gap, the winning
// digit, and where the word was split between levels. It reads the file as
// libhyphen reads it and applies the patterns as libhyphen's automaton
// does: after each character only the pattern of its state (the longest
// tail of the text read that begins some pattern) is applied, and a
// shorter pattern ending at the same character is passed over. Both are
// kept, so the walk also says what plain Liang (every pattern at every
// position) would have made of the word.
//
// Host code on bytes in the file's own encoding (UTF-8 or an 8-bit set),
// as libhyphen works; positions are byte offsets in the word, and
// character_points turns the result into one entry per character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::walk {

// One pattern line: its letters (bytes as the file has them, '.' marking
// the word's edge) and one digit per gap, letters.size() + 1 of them.
struct Pattern {
    std::string letters;
    std::vector<uint8_t> digits;
    std::string text;         // as written on its line, up to the first blank
    std::size_t line = 0;     // in the file, counted from 1; 0 for a built-in one
    std::string replacement;  // non-standard: what replaces the letters at the break ("sz=sz")
    int replace_from = 0;     // the first replaced letter, counted from 1, as written
    int replace_count = 0;    // how many letters are replaced
};

// Every prefix of a level's patterns' letters (libhyphen's states) as a
// trie: node 0 is the empty prefix, and a node's child for a byte is found
// in one open-addressed table of edges, so that a level is one block of
// nodes and one of edges however many patterns it has. Once linked, it is
// the automaton libhyphen walks: each node also knows its fallback (the
// longest tail of its prefix that is a node too) and the longest tail that
// spells a pattern, so that one step a byte finds the state and every
// pattern ending there.
struct Trie {
    static constexpr uint32_t none = UINT32_MAX;
    // per node
    std::vector<uint32_t> pattern{none};  // the pattern (in its level) spelling its prefix, or none
    std::vector<uint32_t> depth{0};       // its prefix's length
    std::vector<uint32_t> fallback{0};    // after link()
    std::vector<uint32_t> next_match{
        none};  // the node of the longest shorter tail with a pattern (after link())
    // an edge: from (node) and byte lead to child; child 0 marks a free slot
    struct Edge {
        uint32_t from = 0;
        uint32_t child = 0;
        uint8_t byte = 0;
    };
    std::vector<Edge> edges;
    std::array<uint32_t, UINT8_MAX + 1>
        root_step{};  // the state after each byte from the root (after link())

    uint32_t child(uint32_t from, uint8_t byte) const;
    uint32_t add_child(uint32_t from, uint8_t byte);    // the child, made when missing
    void link();                                        // once every pattern is in
    uint32_t step(uint32_t state, uint8_t byte) const;  // the state after byte (linked)
};

// One level of patterns. A file without NEXTLEVEL has two, as libhyphen
// makes them: its own first (built in: breaks at hyphens and apostrophes)
// and the file's patterns second.
struct Level {
    std::vector<Pattern> patterns;      // a pattern given twice: the last
    Trie trie;                          // their letters' prefixes, linked
    std::vector<std::string> nohyphen;  // NOHYPHEN's strings
    bool built_in = false;
    std::size_t first_line = 0;  // where the level starts in the file
};

struct PatternSet {
    std::string encoding;  // the first line
    bool utf8 = false;
    std::vector<Level> levels;
};

// Reads text as libhyphen reads a file: '%' starts a comment line, a
// pattern is a line's bytes up to the first blank or control byte, a
// line of 100 bytes or more is skipped, NEXTLEVEL starts the second level.
PatternSet read_patterns(std::string_view text);

// The limits the walk works with (libhyphen's lhmin, rhmin, clhmin, crhmin).
struct Limits {
    int left = 1;
    int right = 1;
    int compound_left = 1;
    int compound_right = 1;
};

// A pattern that matches the word (the text walked is ".part." of one
// step): at text[start], its letters; applied false when the automaton
// passed over it in the longer state hiding.
struct Match {
    std::size_t pattern = 0;  // in its level
    std::size_t start = 0;    // in ".part.", where its first letter lies
    bool applied = true;
    std::string hiding;  // the state's letters, when not applied
};

// One pass of one level over a part of the word. gap[i] is the value of
// the gap after the part's byte i (the gap after the last byte is 0).
struct Step {
    std::size_t level = 0;
    std::size_t from = 0;  // the part: bytes from..from+length of the word
    std::size_t length = 0;
    int depth = 0;  // how deep in the splitting
    std::vector<Match> matches;
    std::vector<uint8_t> applied;  // libhyphen's digits (only applied patterns)
    std::vector<uint8_t> liang;    // every matching pattern's digits
    bool splits = false;           // its odd gaps split the part for the next level
};

enum class Removal : uint8_t {
    compound_left,   // too near the start of a part of a compound
    compound_right,  // too near its end
    left,            // too near the word's start
    right,           // too near its end
    nohyphen,        // beside a NOHYPHEN string
    before_cut,      // the gap before a part's last character keeps the upper level's digit
};

// An odd gap that a rule took away, after the word's byte at.
struct Removed {
    std::size_t at = 0;
    Removal why = Removal::left;
    std::string nohyphen;  // the string, for Removal::nohyphen
};

struct WordWalk {
    std::string word;          // the bytes walked
    std::vector<Step> steps;   // in the order libhyphen takes them
    std::vector<uint8_t> gap;  // the final value after each byte
    std::vector<Removed> removed;
};

// Walks word (bytes in the set's encoding, well-formed UTF-8 for a UTF-8 set;
// lower case) as hnj_hyphen_hyphenate3 hyphenates it with these limits.
WordWalk walk_word(const PatternSet& set, std::string_view word, const Limits& limits);

// The points of a walk per character: points[c] true when the word may be
// divided after character c (UTF-8 characters for a UTF-8 set, bytes
// otherwise).
std::vector<bool> character_points(const PatternSet& set, const WordWalk& walk);

// The character index of the byte at (UTF-8: the character it belongs to).
std::size_t character_at(const PatternSet& set, std::string_view word, std::size_t at);

// How to add one: a rule that removes points gets a Removal value, is
// applied in walk_word where libhyphen applies it, and records a Removed.

}  // namespace host::walk
