// Why libhyphen and the engine part on a word. libhyphen runs its patterns
// as an automaton whose state, after each character, is the longest tail
// of the text read so far that begins some pattern; it applies that
// state's own digits only. A pattern that ends at the same character but
// is a shorter tail than the state is never applied (unless the file holds
// the digits of its tails in every state, which its loader leaves to the
// file's maker). The engine tries every pattern at every position.
//
// This helper reads a pattern file as libhyphen does, writes the copy in
// which every state carries the digits of every pattern that ends it
// ("closed": libhyphen then applies each pattern that matches, with its
// automaton and its compound and limit handling untouched), and names the
// patterns libhyphen passes over in a word.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lost_patterns {

// One level: the letters of each pattern (bytes, as the file has them)
// and its digits, one per gap ('0'..'9', letters.size() + 1 of them).
struct Level {
    std::unordered_map<std::string, std::string> patterns;
    std::unordered_set<std::string> states;  // every prefix of every pattern's letters
    std::vector<std::string> keywords;       // LEFTHYPHENMIN ... lines, kept as written
};

struct PatternFile {
    std::string encoding;  // the first line
    std::vector<Level> levels;
};

// The file as libhyphen reads it: '%' starts a comment; a line's pattern
// is its bytes up to the first blank or control character; a pattern given
// twice keeps its last digits. False when the file cannot be read.
bool read_file(const std::string& path, PatternFile& file);

// The closed copy, as the text of a pattern file.
std::string closed_text(const PatternFile& file);

// A pattern libhyphen passes over: it ends at text[end] (text is ".word."
// as libhyphen prepares it, digits already turned into '.') while the
// automaton is in the longer state hiding it.
struct Lost {
    std::string pattern;  // letters and digits, as a pattern line
    std::string hiding;   // the letters of the state the automaton is in
    std::size_t end;
};

// Only the patterns that decide a gap libhyphen decides otherwise are
// listed: their digit is the largest of all patterns there, and its
// oddness is not that of the digit libhyphen finds (before the limits).
std::vector<Lost> lost_in(const Level& level, const std::string& text);

}  // namespace lost_patterns
