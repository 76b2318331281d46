// Fuzz target for running text cut into words, and for the UTF-8 reading
// and the code page conversions beneath it.
//   byte 0   bit 0: HTML (else plain text); bit 1: code page 850 (else
//            437); bit 2: the word characters are a-z and A-Z alone (else
//            every letter of the code page as well)
//   the rest the text, cut into lines at line feeds
// It stops on: pieces that do not tile the line one after the other, a
// piece of no bytes, a word's typed form that is not one code page byte per
// character; a UTF-8 character read that is not the shortest form of a
// Unicode scalar, and text in the code page that does not come back from
// its UTF-8 as the same bytes (from 20h up).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/codepage.h"
#include "launcher/batch/text_words.h"
#include "support.h"

namespace {

constexpr uint8_t html_bit = 0x01;
constexpr uint8_t page_850_bit = 0x02;
constexpr uint8_t ascii_letters_bit = 0x04;
constexpr uint8_t first_high = 0x80;
constexpr uint8_t first_printable = 0x20;
constexpr char line_feed = '\n';

using fuzz::fail;

launcher::WordCharacters word_characters(const host::CodePage& page, bool ascii_only) {
    launcher::WordCharacters made;
    made.page = &page;
    for (unsigned c = 'a'; c <= 'z'; ++c) {
        made.taken[c] = true;
        made.taken[c - 'a' + 'A'] = true;
    }
    if (!ascii_only) {
        for (unsigned code = first_high; code < made.taken.size(); ++code) {
            made.taken[code] = host::fold_byte(page, static_cast<uint8_t>(code)) != code ||
                               host::text_character(page, static_cast<uint8_t>(code)) !=
                                   host::lower_case(host::text_character(page, static_cast<uint8_t>(code)));
        }
    }
    return made;
}

void check_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = host::decode_utf8(text, at, c);
        if (length == 0) {
            ++at;
            continue;
        }
        std::string again;
        host::append_utf8(again, c);
        if (again != text.substr(at, length)) {
            fail("a UTF-8 character that is not its own shortest form");
        }
        at += length;
    }
}

// The bytes from 20h up; below it the PC shows some glyphs twice (the
// blank of 0, in code page 850 the pilcrow and the section sign), and
// UTF-8 gives the byte of the upper half back.
void check_round_trip(std::string_view text, const host::CodePage& page) {
    std::string bytes;
    for (const char c : text) {
        if (static_cast<uint8_t>(c) >= first_printable) {
            bytes.push_back(c);
        }
    }
    std::string back;
    std::string error;
    if (!host::utf8_to_code_page(host::code_page_to_utf8(bytes, page), page, back, error) || back != bytes) {
        fail("code page bytes that do not come back from their UTF-8");
    }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const host::CodePage& page =
        (data[0] & page_850_bit) != 0 ? *host::find_code_page(850) : host::code_page_437();
    static const launcher::WordCharacters sets[2][2] = {
        {word_characters(host::code_page_437(), false), word_characters(host::code_page_437(), true)},
        {word_characters(*host::find_code_page(850), false),
         word_characters(*host::find_code_page(850), true)}};
    const launcher::WordCharacters& characters =
        sets[(data[0] & page_850_bit) != 0 ? 1 : 0][(data[0] & ascii_letters_bit) != 0 ? 1 : 0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    check_utf8(text);
    check_round_trip(text, page);

    launcher::TextCutState state;
    state.markup = (data[0] & html_bit) != 0 ? launcher::Markup::html : launcher::Markup::none;
    std::string typed;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(line_feed, start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string line(text.substr(start, end - start));
        start = end;
        for (std::size_t at = 0; at < line.size();) {
            const launcher::TextPiece piece = launcher::next_text_piece(state, characters, line, at);
            if (piece.at != at || piece.length == 0 || piece.length > line.size() - at) {
                fail("pieces that do not tile the line");
            }
            at += piece.length;
            if (!piece.word) {
                continue;
            }
            const std::string word = line.substr(piece.at, piece.length);
            if (launcher::typed_form(characters, word, typed)) {
                std::size_t count = 0;
                for (std::size_t i = 0; i < word.size(); ++count) {
                    char32_t c = 0;
                    const std::size_t length = host::decode_utf8(word, i, c);
                    i += length == 0 ? 1 : length;
                }
                if (typed.size() != count) {
                    fail("a typed form that is not one byte per character");
                }
            }
        }
    }
    return 0;
}
