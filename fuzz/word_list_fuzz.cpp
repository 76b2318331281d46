// Fuzz target for the batch run's word list: the list cut into words as it
// is read, in pieces whose sizes the input chooses.
//   byte 0   the pieces' sizes: 1 + (byte % 16) << (byte / 16 % 8) bytes,
//            the same for every piece
//   the rest the list
// It stops on: words that differ from the list cut at its blanks (a byte
// order mark at its start left out, each word cut to the bound and a
// character the bound cuts in two dropped), a word over the bound, or a
// word that is empty or holds a blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/batch/word_list.h"
#include "support.h"

namespace {

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

using fuzz::fail;

// The list cut at its blanks all at once, each word as the reader keeps it.
std::vector<std::string> expected_words(std::string text) {
    if (text.compare(0, sizeof byte_order_mark - 1, byte_order_mark) == 0) {
        text.erase(0, sizeof byte_order_mark - 1);
    }
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && launcher::is_list_blank(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !launcher::is_list_blank(text[at])) {
            ++at;
        }
        if (at == start) {
            break;
        }
        std::string word = text.substr(start, at - start);
        if (word.size() >= launcher::kept_word_bytes) {
            word.resize(launcher::kept_word_bytes);
            // a sequence the bound cut: its lead and the continuations after it
            std::size_t lead = word.size();
            while (lead > 0 && word.size() - lead < 4 &&
                   (static_cast<uint8_t>(word[lead - 1]) & 0xC0) == 0x80) {
                --lead;
            }
            if (lead > 0) {
                const auto first = static_cast<uint8_t>(word[lead - 1]);
                const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
                if (word.size() - (lead - 1) < length) {
                    word.erase(lead - 1);
                }
            }
        }
        words.push_back(word);
    }
    return words;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece_size = (1u + data[0] % 16u) << (data[0] / 16u % 8u);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> words;
    launcher::WordListCut cut;
    std::string word;
    std::string piece;
    for (std::size_t start = 0; start < text.size(); start += piece_size) {
        piece.assign(text, start, piece_size);
        std::size_t at = 0;
        while (at < piece.size()) {
            if (launcher::take_word_part(cut, piece, at, word)) {
                words.push_back(word);
                word.clear();
            }
        }
    }
    launcher::end_word_list(cut, word);
    if (!word.empty()) {
        words.push_back(word);  // the list's end ends the last word
    }
    for (const std::string& w : words) {
        if (w.empty() || w.size() > launcher::kept_word_bytes) {
            fail("a word that is empty or over the bound");
        }
        for (const char c : w) {
            if (launcher::is_list_blank(c)) {
                fail("a word that holds a blank");
            }
        }
    }
    if (words != expected_words(text)) {
        fail("words that differ from the list cut at its blanks");
    }
    return 0;
}
