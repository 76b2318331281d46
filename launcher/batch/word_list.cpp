// A word list cut into words (see word_list.h).
#include "launcher/batch/word_list.h"

#include <algorithm>

namespace launcher {

namespace {

constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// Drops a UTF-8 sequence that the bound cut in two from the end of word.
void drop_cut_character(std::string& word) {
    constexpr unsigned char continuation_mask = 0xC0;
    constexpr unsigned char continuation = 0x80;
    std::size_t lead = word.size();
    while (lead > 0 && word.size() - lead < 4 &&
           (static_cast<unsigned char>(word[lead - 1]) & continuation_mask) == continuation) {
        --lead;
    }
    if (lead == 0) {
        return;
    }
    --lead;
    const auto first = static_cast<unsigned char>(word[lead]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (word.size() - lead < length) {
        word.erase(lead);
    }
}

}  // namespace

void end_word_list(WordListCut& cut, std::string& word) {
    if (!cut.begun) {
        word.append(byte_order_mark, cut.mark_bytes);
        cut.begun = true;
    }
}

bool take_word_part(WordListCut& cut, const std::string& piece, std::size_t& at, std::string& word) {
    constexpr std::size_t mark_length = sizeof byte_order_mark - 1;
    while (!cut.begun && at < piece.size()) {
        if (piece[at] != byte_order_mark[cut.mark_bytes]) {
            // no mark: what looked like its start is the first word's
            end_word_list(cut, word);
            break;
        }
        ++at;
        cut.begun = ++cut.mark_bytes == mark_length;
    }
    if (word.empty()) {
        cut.full = false;
    }
    while (at < piece.size() && is_list_blank(piece[at]) && word.empty()) {
        ++at;
    }
    // the word's part in this piece, up to the bound
    const std::size_t start = at;
    while (at < piece.size() && !is_list_blank(piece[at])) {
        ++at;
    }
    if (!cut.full) {
        const std::size_t room = kept_word_bytes - word.size();
        word.append(piece, start, std::min(at - start, room));
        cut.full = word.size() == kept_word_bytes;
        if (cut.full) {
            drop_cut_character(word);
        }
    }
    if (at < piece.size() && !word.empty()) {
        ++at;  // the blank that ends it
        return true;
    }
    return false;
}

}  // namespace launcher
