// Builds the prepared pattern file of the real-mode module (host side).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pattern_builder {

// Reads the .dic file at input (opened once, non-blocking, a regular file
// of at most 16 MiB; in the encoding its first line names:
// UTF-8, ISO8859-1, ISO8859-15, or any other that iconv knows) and gives
// the prepared file's bytes for words in code_page (any the host has a
// table of) in out; report says what was kept, or why it failed. A non-standard pattern
// ("s1sz/sz=sz,1,3") counts by its digits; one whose replacement is
// malformed is named in notes, by its line, and its digits still count,
// as libhyphen counts them.
bool prepare(const std::string& input, std::string& out, std::string& report, int code_page = 437,
             std::vector<std::string>* notes = nullptr);

// The same from text, the .dic file's bytes as read once by the caller
// (input names it: the dictionary's name in the language record, and in
// messages).
bool prepare_text(const std::string& input, std::string_view text, std::string& out, std::string& report,
                  int code_page = 437, std::vector<std::string>* notes = nullptr);

// line (in encoding) as UTF-8; false when it is not in that encoding.
bool line_to_utf8(const std::string& encoding, std::string_view line, std::string& utf8);

}  // namespace pattern_builder
