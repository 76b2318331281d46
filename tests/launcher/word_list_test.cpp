// The word list cut into words however its reads split it: a byte order
// mark that comes in pieces is still passed over, and what only starts
// like one is the first word's.
#include "launcher/batch/word_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words of text read in pieces of piece bytes.
std::vector<std::string> words_of(const std::string& text, std::size_t piece_size) {
    std::vector<std::string> words;
    launcher::WordListCut cut;
    std::string word;
    for (std::size_t start = 0; start < text.size(); start += piece_size) {
        const std::string piece = text.substr(start, piece_size);
        for (std::size_t at = 0; at < piece.size();) {
            if (launcher::take_word_part(cut, piece, at, word)) {
                words.push_back(word);
                word.clear();
            }
        }
    }
    launcher::end_word_list(cut, word);
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

TEST(WordList, CutsAlikeInEveryPieceSize) {
    const std::string long_word = std::string(launcher::kept_word_bytes - 1, 'a') + "\xC3\xA9" + "zz";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"blanks of every kind", " one\ttwo\r\nthree\v\ffour ", {"one", "two", "three", "four"}},
        {"a byte order mark is passed over", "\xEF\xBB\xBFword next", {"word", "next"}},
        {"the start of a mark is the word's", "\xEF\xBBx y", {"\xEF\xBBx", "y"}},
        {"a list that ends in the start of a mark", "\xEF\xBB", {"\xEF\xBB"}},
        {"a word cut at the bound loses the character cut in two",
         long_word + " b",
         {std::string(launcher::kept_word_bytes - 1, 'a'), "b"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {1, 2, 3, 7, 4096, 1 << 16}) {
            EXPECT_EQ(words_of(c.text, piece), c.words) << c.what << ", pieces of " << piece;
        }
    }
}

}  // namespace
