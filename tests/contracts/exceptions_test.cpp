// The user's exception file: its lines, their errors, and the matching of
// a typed word whatever its case.
#include "contracts/exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using exceptions::LineError;
using exceptions::LineKind;

// Starts from zeroes and fills each of the 256 entries: A to Z go 32 up to the small letter ('A',
// 65, becomes 97), and any other byte maps to itself, codes above 127 included, so accented
// letters are not folded here.
std::array<uint8_t, 256> ascii_fold() {
    std::array<uint8_t, 256> fold{};
    for (unsigned c = 0; c < fold.size(); ++c) {
        fold[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return fold;
}

// The one table for both sides: parse hands it to the line parser and the match test hands it to
// match, so the stored word and the typed one are folded alike.
const std::array<uint8_t, 256> fold = ascii_fold();

// The line is zeroed before the call, so a field the parser leaves alone has a known value. The
// length goes along with the pointer, and an empty string is a valid input.
exceptions::Line parse(const std::string& text) {
    exceptions::Line line{};
    exceptions::parse_line(reinterpret_cast<const uint8_t*>(text.data()), text.size(), fold.data(), line);
    return line;
}

// The word back as letters and hyphens.
std::string written(const exceptions::Exception& e) {
    std::string out;
    for (int i = 0; i < e.length; ++i) {
        out += static_cast<char>(e.letters[i]);
        // points[i] stands for a hyphen after letter i: for ta-ble points[1] is set, and the
        // hyphen follows "ta". The second condition keeps a hyphen from being written after the
        // last letter.
        if (e.points[i] != 0 && i + 1 < e.length) {
            out += '-';
        }
    }
    return out;
}

TEST(ExceptionLines, WordsCommentsAndErrors) {
    struct Case {
        std::string text;
        LineKind kind;
        LineError error;
        std::string word;
    };
    // The limit counts letters, not hyphens: 49 pass, while "a-" in front of them makes 50 letters
    // and the line is too long.
    const std::string longest(49, 'a');
    // The literal with the control code is in two pieces because a hex escape takes every hex
    // digit after it: joined, the b of "ble" would make it \x1b.
    const Case cases[] = {
        {"ta-ble", LineKind::word, LineError::none, "ta-ble"},
        {"  Pro-Ject\t# mine", LineKind::word, LineError::none, "pro-ject"},
        {"don't", LineKind::word, LineError::none, "don't"},
        {"table", LineKind::word, LineError::none, "table"},
        {"", LineKind::empty, LineError::none, ""},
        {"   # only a comment", LineKind::empty, LineError::none, ""},
        {"-table", LineKind::malformed, LineError::point_at_edge, ""},
        {"table- # trailing", LineKind::malformed, LineError::point_at_edge, ""},
        {"ta--ble", LineKind::malformed, LineError::double_point, ""},
        {"ta-ble chair", LineKind::malformed, LineError::two_words, ""},
        {"ta\x01"
         "ble",
         LineKind::malformed, LineError::control, ""},
        {longest, LineKind::word, LineError::none, longest},
        {"a-" + longest, LineKind::malformed, LineError::too_long, ""},
    };
    for (const Case& c : cases) {
        const exceptions::Line line = parse(c.text);
        EXPECT_EQ(line.kind, c.kind) << c.text;
        EXPECT_EQ(line.error, c.error) << c.text;
        // Only a line that holds a word has letters to compare; the other rows leave the word
        // column empty.
        if (c.kind == LineKind::word) {
            EXPECT_EQ(written(line.exception), c.word);
        }
    }
}

TEST(ExceptionLines, TextSplitsAtLineEndsAndStopsAtCtrlZ) {
    const std::string text = "one\r\ntwo\n\nthree\x1Aignored\n";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<std::string> lines;
    // Each call returns the offset the next one starts from. A start at the very end of the text
    // means that no line is left. An empty size could not say so, since the blank line between
    // "two" and "three" has size 0 too and must be kept.
    for (std::size_t offset = 0; offset < text.size();) {
        std::size_t start = 0;
        std::size_t size = 0;
        offset = exceptions::next_line(data, text.size(), offset, start, size);
        if (start == text.size()) {
            break;
        }
        lines.push_back(text.substr(start, size));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
}

TEST(ExceptionLines, MatchWhateverTheCaseOfTheWordTyped) {
    const exceptions::Line line = parse("Ta-ble");
    uint8_t points[exceptions::longest_word] = {};
    const std::string typed[] = {"table", "TABLE", "tAbLe"};
    for (const std::string& word : typed) {
        EXPECT_TRUE(exceptions::match(line.exception, reinterpret_cast<const uint8_t*>(word.data()),
                                      word.size(), fold.data(), points))
            << word;
        // The length 5 is given because the expected bytes begin with a zero, which would end a
        // plain C string. The single 1 at index 1 is the hyphen after "ta".
        EXPECT_EQ(std::string(points, points + 5), std::string("\0\1\0\0\0", 5));
    }
    // One letter too many, one too few, and the right length with a wrong first letter.
    const std::string others[] = {"tables", "tabl", "cable"};
    for (const std::string& word : others) {
        EXPECT_FALSE(exceptions::match(line.exception, reinterpret_cast<const uint8_t*>(word.data()),
                                       word.size(), fold.data(), points))
            << word;
    }
}

}  // namespace
