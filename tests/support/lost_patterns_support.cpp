// Reading a pattern file as libhyphen does, closing it under tails, and
// naming the patterns its automaton passes over.
#include "support/lost_patterns_support.h"

#include <algorithm>
#include <fstream>

namespace lost_patterns {

namespace {

// Turns pattern lines into per-level tables and works from those tables from then on. A pattern is
// held as its letters beside a digit string with '0' in each gap the line leaves bare, so digits
// can be compared gap by gap; pattern_line turns the pair back into file notation. read_file must
// fill both patterns and states before closed_text or lost_in is called, since both look for
// states first and then for the patterns that end them.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The keywords libhyphen reads as settings, not patterns.
bool is_keyword(const std::string& line) {
    // Only the start of the line is compared, so a keyword followed by its number matches, and the
    // COMPOUND forms need entries of their own.
    for (const char* k :
         {"LEFTHYPHENMIN", "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN", "COMPOUNDRIGHTHYPHENMIN", "NOHYPHEN"}) {
        if (line.compare(0, std::char_traits<char>::length(k), k) == 0) {
            return true;
        }
    }
    return false;
}

void add_pattern(Level& level, const std::string& line) {
    std::string letters;
    // The '0' stands for the gap before the first letter. Each letter opens another gap and a
    // digit overwrites the latest one: "a1bc" gives letters "abc" and digits "0100".
    std::string digits = "0";
    for (char c : line) {
        // The cast keeps bytes from 0x80 up in the pattern; as signed chars they would be negative
        // and end it. A '\r' before the line end stops here too.
        if (static_cast<unsigned char>(c) <= ' ') {
            break;
        }
        if (is_digit(c)) {
            digits.back() = c;
        } else {
            letters.push_back(c);
            digits.push_back('0');
        }
    }
    level.patterns[letters] = digits;
}

// Every prefix of every pattern: the automaton's states.
void find_states(Level& level) {
    for (const auto& [letters, digits] : level.patterns) {
        // Starting at 1 leaves the empty start state out of the set.
        for (std::size_t n = 1; n <= letters.size(); ++n) {
            level.states.insert(letters.substr(0, n));
        }
    }
}

// The digits of every pattern that is a tail of state (itself included),
// aligned at the end, the largest at each gap.
std::string tail_digits(const Level& level, const std::string& state) {
    std::string merged(state.size() + 1, '0');
    // With patterns "a1b" and "b2", state "ab" merges "010" at 0 and "02" at 1 into "012", which
    // is written as "a1b2".
    for (std::size_t start = 0; start < state.size(); ++start) {
        const auto found = level.patterns.find(state.substr(start));
        if (found == level.patterns.end()) {
            continue;
        }
        for (std::size_t k = 0; k < found->second.size(); ++k) {
            merged[start + k] = std::max(merged[start + k], found->second[k]);
        }
    }
    return merged;
}

std::string pattern_line(const std::string& letters, const std::string& digits) {
    std::string line;
    for (std::size_t k = 0; k <= letters.size(); ++k) {
        if (digits[k] != '0') {
            line.push_back(digits[k]);
        }
        if (k < letters.size()) {
            line.push_back(letters[k]);
        }
    }
    return line;
}

}  // namespace

bool read_file(const std::string& path, PatternFile& file) {
    std::ifstream in(path, std::ios::binary);
    if (!std::getline(in, file.encoding)) {
        return false;
    }
    while (!file.encoding.empty() && (file.encoding.back() == '\r' || file.encoding.back() == '\n')) {
        file.encoding.pop_back();
    }
    // Drops the levels of an earlier read and makes back() valid before the first NEXTLEVEL.
    file.levels.assign(1, Level{});
    for (std::string line; std::getline(in, line);) {
        // Settings are tested before patterns, or their names would be stored as letters.
        if (line.compare(0, 9, "NEXTLEVEL") == 0) {
            file.levels.emplace_back();
        } else if (is_keyword(line)) {
            file.levels.back().keywords.push_back(line);
        } else if (line.empty() || line[0] != '%') {
            add_pattern(file.levels.back(), line);
        }
    }
    for (Level& level : file.levels) {
        find_states(level);
    }
    return true;
}

std::string closed_text(const PatternFile& file) {
    std::string text = file.encoding + "\n";
    for (std::size_t l = 0; l < file.levels.size(); ++l) {
        const Level& level = file.levels[l];
        if (l > 0) {
            text += "NEXTLEVEL\n";
        }
        for (const std::string& k : level.keywords) {
            text += k + "\n";
        }
        // The set has no fixed order, so the order of the pattern lines may differ between builds.
        // States whose merged digits are all '0' are left out, as they would change no gap.
        for (const std::string& state : level.states) {
            const std::string digits = tail_digits(level, state);
            if (digits.find_first_not_of('0') != std::string::npos) {
                text += pattern_line(state, digits) + "\n";
            }
        }
    }
    return text;
}

std::vector<Lost> lost_in(const Level& level, const std::string& text) {
    // the state after each character: the longest tail that is a state
    std::vector<std::size_t> state_start(text.size(), text.size());
    std::string found(text.size() + 1, '0');
    for (std::size_t end = 0; end < text.size(); ++end) {
        // Starts run from the left, so the first hit is the longest tail. text.size() stays as the
        // mark for no state.
        for (std::size_t start = 0; start <= end; ++start) {
            if (level.states.count(text.substr(start, end + 1 - start)) != 0) {
                state_start[end] = start;
                break;
            }
        }
        if (state_start[end] == text.size()) {
            continue;
        }
        const auto own = level.patterns.find(text.substr(state_start[end], end + 1 - state_start[end]));
        // A state may be a mere prefix of a longer pattern; it then adds no digits, yet still
        // hides its tails.
        if (own != level.patterns.end()) {
            for (std::size_t k = 0; k < own->second.size(); ++k) {
                found[state_start[end] + k] = std::max(found[state_start[end] + k], own->second[k]);
            }
        }
    }
    // what every pattern gives, libhyphen's passed-over ones too
    std::string every = found;
    for (std::size_t end = 0; end < text.size(); ++end) {
        // Without a state, the start lies beyond end and the loop is skipped; nothing is missed,
        // as a matching pattern would itself be a state.
        for (std::size_t start = state_start[end] + 1; start <= end; ++start) {
            const auto tail = level.patterns.find(text.substr(start, end + 1 - start));
            for (std::size_t k = 0; tail != level.patterns.end() && k < tail->second.size(); ++k) {
                every[start + k] = std::max(every[start + k], tail->second[k]);
            }
        }
    }
    std::vector<Lost> lost;
    // A second pass, because a pattern ending later can still raise a gap, so every must be
    // complete before digits are judged.
    for (std::size_t end = 0; end < text.size(); ++end) {
        for (std::size_t start = state_start[end] + 1; start <= end; ++start) {
            const std::string letters = text.substr(start, end + 1 - start);
            const auto tail = level.patterns.find(letters);
            if (tail == level.patterns.end()) {
                continue;
            }
            bool decides = false;
            for (std::size_t k = 0; k < tail->second.size(); ++k) {
                const std::size_t gap = start + k;
                // '0' is an even code, so the characters' low bits give the digits' oddness. With
                // patterns "abc2d" and "b1c" and text "abc", the last state is "abc", which hides
                // "b1c"; gap 2 has '1' in every and '0' in found, so "b1c" is listed with end 2.
                decides = decides || (tail->second[k] == every[gap] && (every[gap] & 1) != (found[gap] & 1));
            }
            if (decides) {
                lost.push_back(Lost{pattern_line(letters, tail->second),
                                    text.substr(state_start[end], end + 1 - state_start[end]), end});
            }
        }
    }
    return lost;
}

}  // namespace lost_patterns
