// Fuzz target for the exception file's reader and the look-up of what it
// held: the text cut into lines, each line read, the words kept and then
// looked up as the module stand-in looks a typed word up.
//   byte 0   bit 0: code page 850 (else 437); bit 1: look the words up in
//            capitals (the fold must find them all the same)
//   the rest the file's text, in that code page
// It stops on: a line that runs past the text or over a line end, a word
// of no letters or more than the buffer holds, a point after the last
// letter, a word of the file that the look-up misses or gives other
// points than its first line's, a malformed line whose error has no text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/module/exception_table.h"
#include "components/module/word_points.h"
#include "contracts/exceptions.h"
#include "host/codepage.h"
#include "support.h"

namespace {

constexpr uint8_t page_850_bit = 0x01;
constexpr uint8_t capitals_bit = 0x02;
constexpr uint8_t line_feed = '\n';
constexpr int no_limit = 1;

using fuzz::fail;

struct Tables {
    std::array<uint8_t, 256> fold;
    std::array<uint8_t, 256> capital;  // a byte that folds to each folded byte
};

Tables made_for(const host::CodePage& page) {
    Tables t{};
    t.fold = host::fold_table(page);
    for (unsigned code = 0; code < 256; ++code) {
        t.capital[code] = static_cast<uint8_t>(code);
    }
    for (unsigned code = 255; code > 0; --code) {
        if (t.fold[code] != code) {
            t.capital[t.fold[code]] = static_cast<uint8_t>(code);
        }
    }
    return t;
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static const Tables for_437 = made_for(host::code_page_437());
    static const Tables for_850 = made_for(*host::find_code_page(850));
    const Tables& t = (data[0] & page_850_bit) != 0 ? for_850 : for_437;
    const uint8_t* text = data + 1;
    const std::size_t end = size - 1;

    // one hyphenator for each code page, made once (its fold table costs
    // more than a short file's lines)
    static components::WordHyphenator hyphenators[2];
    static bool prepared = false;
    if (!prepared) {
        components::prepare_hyphenator(hyphenators[0], nullptr, host::code_page_437());
        components::prepare_hyphenator(hyphenators[1], nullptr, *host::find_code_page(850));
        prepared = true;
    }
    components::WordHyphenator& hyphenator = hyphenators[(data[0] & page_850_bit) != 0 ? 1 : 0];
    auto table = std::make_shared<components::ExceptionTable>();
    table->reserve_bytes(end);
    // the words read and, by folded letters, the line read first: kept
    // from one input to the next so that their storage is made once (and
    // a hash, not a tree, whose string comparisons would cost more than
    // the code fuzzed)
    static std::vector<exceptions::Exception> read;
    static std::unordered_map<std::string, std::size_t> first;
    read.clear();
    first.clear();
    std::size_t offset = 0;
    while (offset < end) {
        std::size_t start = 0;
        std::size_t length = 0;
        const std::size_t next = exceptions::next_line(text, end, offset, start, length);
        if (next <= offset && next != end) {
            fail("the next line does not move on");
        }
        offset = next;
        if (start == end) {
            break;
        }
        if (start + length > end || std::memchr(text + start, line_feed, length) != nullptr) {
            fail("a line past the text or over a line end");
        }
        exceptions::Line line{};
        exceptions::parse_line(text + start, length, t.fold.data(), line);
        if (line.kind == exceptions::LineKind::malformed) {
            if (line.error == exceptions::LineError::none ||
                std::strlen(exceptions::describe(line.error)) == 0) {
                fail("a malformed line without its error");
            }
            continue;
        }
        if (line.kind != exceptions::LineKind::word) {
            continue;
        }
        const exceptions::Exception& e = line.exception;
        if (e.length == 0 || e.length > exceptions::longest_word) {
            fail("a word of no letters or more than the buffer holds");
        }
        if (e.points[e.length - 1] != 0) {
            fail("a point after the last letter");
        }
        read.push_back(e);
        table->add(e);
        // the first line of a word is the one that holds
        first.emplace(std::string(reinterpret_cast<const char*>(e.letters), e.length), read.size() - 1);
    }

    hyphenator.exceptions = table;
    const bool capitals = (data[0] & capitals_bit) != 0;
    for (const exceptions::Exception& seen : read) {
        const exceptions::Exception& e =
            read[first[std::string(reinterpret_cast<const char*>(seen.letters), seen.length)]];
        uint8_t word[exceptions::longest_word];
        for (std::size_t i = 0; i < e.length; ++i) {
            word[i] = capitals ? t.capital[e.letters[i]] : e.letters[i];
        }
        bool points[exceptions::longest_word] = {};
        if (!components::word_points(hyphenator, word, e.length, no_limit, no_limit, points)) {
            fail("a word of the file not found");
        }
        for (std::size_t i = 0; i < e.length; ++i) {
            if (points[i] != (e.points[i] != 0)) {
                fail("a word of the file found with other points");
            }
        }
    }
    return 0;
}
