// Fuzz target for the walk of a word through a pattern file that may be
// anything:
//   byte 0   the four limits, two bits each (1 to 4): left, right,
//            compound left, compound right
//   then     the file's text, up to the last zero byte; after it the word
//            (at most 120 bytes; none: "hyphenation"; for a UTF-8 file
//            only well-formed UTF-8, as the walk takes it)
// Stops on: a step outside the word, a gap list of another length than
// its part, a match whose digits run past its step's text, a removal
// outside the word, a point list of another length than the word's
// characters, or a point after the last one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/codepage.h"
#include "host/pattern_walk.h"
#include "support.h"

namespace {

constexpr std::size_t longest_word = 120;
constexpr int limit_bits = 3;

using fuzz::fail;

std::size_t characters(const host::walk::PatternSet& set, const std::string& word) {
    if (!set.utf8) {
        return word.size();
    }
    std::size_t n = 0;
    for (char c : word) {
        n += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t l = data[0];
    const host::walk::Limits limits{1 + (l & limit_bits), 1 + ((l >> 2) & limit_bits),
                                    1 + ((l >> 4) & limit_bits), 1 + ((l >> 6) & limit_bits)};
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.rfind('\0');
    const std::string_view text = split == std::string_view::npos ? rest : rest.substr(0, split);
    std::string word = split == std::string_view::npos ? std::string("hyphenation")
                                                       : std::string(rest.substr(split + 1, longest_word));
    const host::walk::PatternSet set = host::walk::read_patterns(text);
    if (set.levels.empty() || set.levels.size() > 2 + 1) {
        fail("levels");
    }
    if (set.utf8) {
        for (std::size_t at = 0; at < word.size();) {
            char32_t c = 0;
            const std::size_t n = host::decode_utf8(word, at, c);
            if (n == 0) {
                return 0;
            }
            at += n;
        }
    }
    const host::walk::WordWalk walk = host::walk::walk_word(set, word, limits);
    if (!word.empty() && walk.gap.size() != word.size()) {
        fail("the gaps are not the word's");
    }
    for (const host::walk::Step& step : walk.steps) {
        if (step.level >= set.levels.size() || step.from + step.length > word.size() || step.length == 0) {
            fail("a step outside the word");
        }
        if (step.applied.size() != step.length || step.liang.size() != step.length) {
            fail("a step's gaps are not its part's");
        }
        for (const host::walk::Match& m : step.matches) {
            const host::walk::Pattern& p = set.levels[step.level].patterns[m.pattern];
            if (m.start + p.letters.size() > step.length + 2) {
                fail("a match past its text");
            }
        }
    }
    for (const host::walk::Removed& r : walk.removed) {
        if (r.at >= word.size()) {
            fail("a removal outside the word");
        }
    }
    const std::vector<bool> points = host::walk::character_points(set, walk);
    if (points.size() != characters(set, word)) {
        fail("points are not one a character");
    }
    if (!points.empty() && points.back()) {
        fail("a point after the last character");
    }
    return 0;
}
