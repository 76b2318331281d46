// An explanation as text for a terminal of 80 columns (one column per
// character of the word, so that a word of 49 letters fits beside the
// patterns), or as one JSON object.
//
// The text: a heading with the word and what the program shows, the
// pattern file and the limits; for each pass of a level over the word or a
// part of it, the patterns that matched, each on its own row with its
// digits, a digit standing under the character it follows; the winning
// digits; the points; then a line for every odd digit (and every point an
// exception gives) saying what became of it.
#pragma once

#include <string>
#include <vector>

#include "launcher/workbench/explain.h"

namespace launcher::workbench {

inline constexpr std::size_t text_width = 80;

// The lines of the text, without line ends.
std::vector<std::string> why_lines(const Workbench& bench, const Explanation& e);

// One JSON object, no line end.
std::string why_json(const Workbench& bench, const Explanation& e);

// The received word in UTF-8, as the patterns saw it (folded).
std::string folded_text(const Workbench& bench, const Explanation& e);

}  // namespace launcher::workbench
