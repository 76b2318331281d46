// Fuzz target: running text cut into words and the rest, plain and HTML.
// Input: a byte of flags (bit 0: HTML, bit 1: code page 850), 32 bytes of
// the word characters taken (a bit per code), then the text, cut a line
// at a time with the state carried on. Checked: the pieces of each line
// follow each other without a gap, each at least one byte, and cover the
// line; a word the program is given holds only codes that are taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/batch/text_words.h"

namespace {
constexpr std::size_t table_bytes = 32;
constexpr uint8_t html_flag = 1;
constexpr uint8_t page_850_flag = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 + table_bytes) {
        return 0;
    }
    launcher::WordCharacters characters;
    characters.page = (data[0] & page_850_flag) != 0 ? &host::code_page_850() : &host::code_page_437();
    for (std::size_t code = 0; code < characters.taken.size(); ++code) {
        characters.taken[code] = ((data[1 + code / 8] >> (code % 8)) & 1) != 0;
    }
    launcher::TextCutState state;
    state.markup = (data[0] & html_flag) != 0 ? launcher::Markup::html : launcher::Markup::none;
    const std::string text(reinterpret_cast<const char*>(data) + 1 + table_bytes, size - 1 - table_bytes);
    std::string typed;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t line_feed = text.find('\n', start);
        const std::size_t end = line_feed == std::string::npos ? text.size() : line_feed + 1;
        const std::string line = text.substr(start, end - start);
        for (std::size_t at = 0; at < line.size();) {
            const launcher::TextPiece piece = launcher::next_text_piece(state, characters, line, at);
            if (piece.at != at || piece.length == 0 || piece.at + piece.length > line.size()) {
                std::abort();
            }
            if (piece.word && launcher::typed_form(characters, line.substr(piece.at, piece.length), typed)) {
                for (const char code : typed) {
                    if (!characters.taken[static_cast<uint8_t>(code)]) {
                        std::abort();
                    }
                }
            }
            at += piece.length;
        }
        start = end;
    }
    return 0;
}
