// The module stand-in's hyphenation of one word (see word_points.h).
#include "components/module/word_points.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "components/module/libhyphen_heap.h"
#include "host/iconv_text.h"

namespace components {

namespace {

constexpr uint8_t apostrophe = '\'';
constexpr uint8_t hyphen = '-';
constexpr uint8_t ascii_end = 0x80;              // the first byte that is not ASCII
constexpr uint8_t utf8_punctuation_lead = 0xE2;  // U+2000 to U+2FFF in UTF-8
constexpr char word_edge = '.';

constexpr bool separates_parts(uint8_t c) { return c == apostrophe || c == hyphen; }

// ISO 8859-15 differs from ISO 8859-1 in eight places.
struct Latin9Place {
    uint8_t byte;
    char32_t character;
};
constexpr Latin9Place latin9_places[] = {
    {0xA4, U'\u20AC'}, {0xA6, U'\u0160'}, {0xA8, U'\u0161'}, {0xB4, U'\u017D'},
    {0xB8, U'\u017E'}, {0xBC, U'\u0152'}, {0xBD, U'\u0153'}, {0xBE, U'\u0178'},
};

bool latin9_byte(char32_t c, uint8_t& byte) {
    for (const Latin9Place& place : latin9_places) {
        if (place.character == c) {
            byte = place.byte;
            return true;
        }
        if (place.byte == c) {
            return false;  // the Latin-1 character that 8859-15 replaced
        }
    }
    if (c > 0xFF) {
        return false;
    }
    byte = static_cast<uint8_t>(c);
    return true;
}

// text (a replacement, in the patterns' encoding) as UTF-8; empty when
// it is not in that encoding.
std::string pattern_text(const WordHyphenator& h, const char* text) {
    std::string utf8;
    if (h.encoding != PatternEncoding::latin1 && h.encoding != PatternEncoding::latin9) {
        if (h.encoding == PatternEncoding::utf8) {
            utf8 = text;
        } else if (h.patterns == nullptr || !host::iconv_text("UTF-8", h.patterns->cset, text, utf8)) {
            utf8.clear();
        }
        return utf8;
    }
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<uint8_t>(*text);
        char32_t c = byte;
        for (const Latin9Place& place : latin9_places) {
            if (h.encoding == PatternEncoding::latin9 && place.byte == byte) {
                c = place.character;
            }
        }
        host::append_utf8(utf8, c);
    }
    return utf8;
}

// text in capitals.
std::string upper_text(const std::string& text) {
    std::string upper;
    char32_t c = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length == 0 ? 1 : length) {
        length = host::decode_utf8(text, at, c);
        host::append_utf8(upper, length == 0 ? U'\uFFFD' : host::upper_case(c));
    }
    return upper;
}

// libhyphen's non-standard points (rep, pos and cut, one entry a
// character: the text with '=' where the word is divided, how many
// characters before the point it starts, how many it replaces) that stand
// at a point of the word, in its case.
void take_replacements(WordHyphenator& h, const uint8_t* word, std::size_t length) {
    constexpr char divided = '=';
    const char* const* rep = h.steps.rep;
    const int* pos = h.steps.pos;
    const int* cut = h.steps.cut;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (rep[i] == nullptr || (h.hyphens[i] & 1) == 0 || pos[i] < 1 || cut[i] < 1 ||
            static_cast<std::size_t>(pos[i]) > i + 1) {
            continue;
        }
        host::Replacement r;
        r.at = i;
        r.from = i + 1 - static_cast<std::size_t>(pos[i]);
        r.count = static_cast<std::size_t>(cut[i]);
        const std::string text = pattern_text(h, rep[i]);
        const std::size_t mark = text.find(divided);
        if (r.from + r.count > length || r.from + r.count < i + 1 || mark == std::string::npos) {
            continue;  // not a span of the word around the point
        }
        r.before = text.substr(0, mark);
        r.after = text.substr(mark + 1);
        bool capitals = true;
        for (std::size_t k = r.from; k < r.from + r.count; ++k) {
            const char32_t c = host::text_character(*h.page, word[k]);
            capitals = capitals && host::upper_case(c) == c && host::is_letter(c);
        }
        if (capitals) {
            r.before = upper_text(r.before);
            r.after = upper_text(r.after);
        }
        h.replacements.push_back(std::move(r));
    }
}

bool exception_points(const WordHyphenator& h, const uint8_t* word, std::size_t length, bool* points) {
    uint8_t found[longest_word_points];
    if (h.exceptions == nullptr || !h.exceptions->find(word, length, h.fold.data(), found)) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        points[i] = i + 1 < length && found[i] != 0;
    }
    return true;
}

int or_default(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

PatternEncoding pattern_encoding(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (upper == "UTF-8") {
        return PatternEncoding::utf8;
    }
    if (upper == "ISO8859-1" || upper == "ISO-8859-1") {
        return PatternEncoding::latin1;
    }
    if (upper == "ISO8859-15" || upper == "ISO-8859-15") {
        return PatternEncoding::latin9;
    }
    return PatternEncoding::other;
}

int16_t unmatched_byte(const HyphenDict* patterns) {
    std::array<bool, 256> read{};
    for (const HyphenDict* level = patterns; level != nullptr; level = level->nextlevel) {
        for (int s = 0; s < level->num_states; ++s) {
            const HyphenState& state = level->states[s];
            for (int t = 0; t < state.num_trans; ++t) {
                read[static_cast<uint8_t>(state.trans[t].ch)] = true;
            }
        }
    }
    for (unsigned byte = ascii_end; byte < read.size(); ++byte) {
        if (!read[byte]) {
            return static_cast<int16_t>(byte);
        }
    }
    for (unsigned byte = 1; byte < ascii_end; ++byte) {
        const bool special =
            (byte >= '0' && byte <= '9') || byte == '.' || separates_parts(static_cast<uint8_t>(byte));
        if (!read[byte] && !special) {
            return static_cast<int16_t>(byte);
        }
    }
    return -1;
}

bool libhyphen_unsound(const HyphenDict* patterns) {
    // a pattern's state lies as many steps from the first state as the
    // pattern has letters; its digits (leading zeros left out) are one more
    // only when a digit stands before its first letter, which matters only
    // where that letter is a word edge: so every state is looked at for a
    // replacement, and only the states behind the first state's edge for
    // their digits
    struct Step {
        int state;
        std::size_t letters;
    };
    for (const HyphenDict* level = patterns; level != nullptr; level = level->nextlevel) {
        if (level->num_states <= 0) {
            continue;
        }
        for (int i = 0; i < level->num_states; ++i) {
            if (level->states[i].repl != nullptr) {
                return true;
            }
        }
        std::vector<bool> seen(static_cast<std::size_t>(level->num_states), false);
        std::vector<Step> steps;
        const HyphenState& first = level->states[0];
        for (int t = 0; t < first.num_trans; ++t) {
            const int next = first.trans[t].new_state;
            if (first.trans[t].ch == word_edge && next > 0 && next < level->num_states) {
                seen[static_cast<std::size_t>(next)] = true;
                steps.push_back({next, 1});
            }
        }
        while (!steps.empty()) {
            const Step step = steps.back();
            steps.pop_back();
            const HyphenState& state = level->states[step.state];
            if (state.match != nullptr && std::strlen(state.match) > step.letters) {
                return true;
            }
            for (int t = 0; t < state.num_trans; ++t) {
                const int next = state.trans[t].new_state;
                if (next < 0 || next >= level->num_states || seen[static_cast<std::size_t>(next)]) {
                    continue;
                }
                seen[static_cast<std::size_t>(next)] = true;
                steps.push_back({next, step.letters + 1});
            }
        }
    }
    return false;
}

void prepare_hyphenator(WordHyphenator& h, HyphenDict* patterns, const host::CodePage& page,
                        const DictionaryLimits& declared, bool own_levels) {
    h.patterns = patterns;
    h.in_steps = libhyphen_unsound(patterns);
    h.utf8_levels.clear();
    for (const HyphenDict* level = patterns; level != nullptr; level = level->nextlevel) {
        h.utf8_levels.push_back(level->utf8);
    }
    // libhyphen puts a level of its own before a file's patterns that name
    // no levels: two levels, the second the file's
    h.default_first_level = !own_levels && patterns != nullptr && patterns->nextlevel != nullptr &&
                            patterns->nextlevel->nextlevel == nullptr;
    h.encoding = patterns != nullptr ? pattern_encoding(patterns->cset) : PatternEncoding::other;
    if (h.encoding == PatternEncoding::other && patterns != nullptr &&
        single_byte_table(page, patterns->cset, h.single_bytes)) {
        h.encoding = PatternEncoding::single_byte;
    }
    index_steps(h.in_steps ? patterns : nullptr, h.steps_index);  // only the steps walk by it
    h.unmatched = patterns != nullptr && h.encoding != PatternEncoding::utf8 ? unmatched_byte(patterns) : -1;
    h.page = &page;
    if (h.folded_for != &page) {
        h.fold = host::fold_table(page);
        h.folded_for = &page;
    }
    h.own = declared;
}

void take_pattern_letters(WordHyphenator& h, const std::string& text) {
    h.own_characters = false;
    if (h.encoding != PatternEncoding::utf8) {
        return;  // a single-byte table takes the other letter where it lacks the page's
    }
    for (unsigned code = 0; code < h.characters.size(); ++code) {
        h.characters[code] = host::text_character(*h.page, static_cast<uint8_t>(code));
        const char32_t written = host::comma_for(h.characters[code]);
        if (written == 0) {
            continue;
        }
        std::string shown_text;
        std::string written_text;
        host::append_utf8(shown_text, h.characters[code]);
        host::append_utf8(written_text, written);
        if (text.find(written_text) != std::string::npos && text.find(shown_text) == std::string::npos) {
            h.characters[code] = written;
            h.own_characters = true;
        }
    }
}

bool declares_levels(const std::string& text) { return text.find("NEXTLEVEL") != std::string::npos; }

DictionaryLimits declared_limits(const std::string& text, std::string* why) {
    // read by hand: a stream for each of the file's thousands of lines
    // would cost more than loading the patterns
    DictionaryLimits limits;
    struct Keyword {
        const char* name;
        int DictionaryLimits::*field;
    };
    const Keyword keywords[] = {
        {"LEFTHYPHENMIN", &DictionaryLimits::left},
        {"RIGHTHYPHENMIN", &DictionaryLimits::right},
        {"COMPOUNDLEFTHYPHENMIN", &DictionaryLimits::compound_left},
        {"COMPOUNDRIGHTHYPHENMIN", &DictionaryLimits::compound_right},
    };
    const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t at = text.find('\n');  // past the encoding's line
    std::size_t line = 1;
    while (at != std::string::npos && at < text.size()) {
        ++at;
        ++line;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        while (at < end && is_blank(text[at])) {
            ++at;
        }
        // every keyword starts with one of these; patterns seldom do
        if (at == end || (text[at] != 'L' && text[at] != 'R' && text[at] != 'C')) {
            at = end;
            continue;
        }
        const std::size_t word_start = at;
        while (at < end && !is_blank(text[at])) {
            ++at;
        }
        const std::string_view keyword(text.data() + word_start, at - word_start);
        for (const Keyword& k : keywords) {
            if (keyword.empty() || keyword[0] != k.name[0] || keyword != k.name) {
                continue;
            }
            while (at < end && is_blank(text[at])) {
                ++at;
            }
            const std::size_t number_start = at;
            const bool negative = at < end && text[at] == '-';
            at += at < end && (text[at] == '-' || text[at] == '+') ? 1 : 0;
            long value = 0;
            std::size_t digits = 0;
            for (; at < end && text[at] >= '0' && text[at] <= '9' && digits < 10; ++at, ++digits) {
                value = value * 10 + (text[at] - '0');
            }
            const bool too_large =
                digits > 0 && !negative && (digits >= 10 || value > largest_declared_limit);
            if (too_large && why != nullptr && why->empty()) {
                std::size_t number_end = at;
                while (number_end < end && !is_blank(text[number_end])) {
                    ++number_end;
                }
                *why = "line " + std::to_string(line) + ": " + std::string(keyword) + " " +
                       text.substr(number_start, number_end - number_start) + " is more than " +
                       std::to_string(largest_declared_limit);
            }
            if (digits > 0 && !too_large && !negative && value > 0) {
                limits.*(k.field) = static_cast<int>(value);
            }
        }
        at = end;
    }
    return limits;
}

bool single_byte_table(const host::CodePage& page, const std::string& encoding, PatternBytes& table) {
    // ASCII must come over as it is: the patterns' dots, digits and the
    // words' apostrophes and hyphens are read as ASCII
    constexpr const char* ascii_sample = ".0123456789'-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string converted;
    if (!host::iconv_text(encoding, "UTF-8", ascii_sample, converted) || converted != ascii_sample) {
        return false;
    }
    for (unsigned code = 0; code < table.size(); ++code) {
        if (code < ascii_end) {
            table[code] = static_cast<int16_t>(code);
            continue;
        }
        // the letter the page shows, else the one it stands for (ş for ș)
        const char32_t shown = host::from_code_page(static_cast<uint8_t>(code), page);
        table[code] = -1;
        for (const char32_t c : {shown, host::comma_for(shown)}) {
            std::string utf8;
            host::append_utf8(utf8, c);
            if (c != 0 && host::iconv_text(encoding, "UTF-8", utf8, converted) && converted.size() == 1) {
                table[code] = static_cast<int16_t>(static_cast<uint8_t>(converted[0]));
                break;
            }
        }
    }
    return true;
}

bool encode_for_patterns(const WordHyphenator& h, const uint8_t* text, std::size_t length, std::string& out) {
    if (h.own_characters) {
        out.clear();
        for (std::size_t i = 0; i < length; ++i) {
            host::append_utf8(out, h.characters[text[i]]);
        }
        return true;
    }
    if (h.encoding != PatternEncoding::single_byte) {
        if (encode_for_patterns(*h.page, h.encoding, text, length, out)) {
            return true;
        }
        if (h.unmatched < 0 || h.encoding == PatternEncoding::other || h.encoding == PatternEncoding::utf8) {
            return false;
        }
        // a letter the encoding lacks: the byte no pattern holds in its place
        std::string one;
        out.clear();
        for (std::size_t i = 0; i < length; ++i) {
            const bool held = encode_for_patterns(*h.page, h.encoding, text + i, 1, one);
            out.push_back(held ? one[0] : static_cast<char>(h.unmatched));
        }
        return true;
    }
    out.clear();
    for (std::size_t i = 0; i < length; ++i) {
        const int16_t byte = h.single_bytes[text[i]] >= 0 ? h.single_bytes[text[i]] : h.unmatched;
        if (byte < 0) {
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

bool encode_for_patterns(const host::CodePage& page, PatternEncoding encoding, const uint8_t* text,
                         std::size_t length, std::string& out) {
    if (encoding == PatternEncoding::other || encoding == PatternEncoding::single_byte) {
        return false;  // the table is the hyphenator's
    }
    // below 0x80 a byte is its own character, and every encoding writes it
    // as that one byte: a word of such bytes goes over as it is
    std::size_t ascii = 0;
    while (ascii < length && text[ascii] < ascii_end) {
        ++ascii;
    }
    if (ascii == length) {
        out.assign(reinterpret_cast<const char*>(text), length);
        return true;
    }
    out.clear();
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t c = host::text_character(page, text[i]);
        uint8_t byte = 0;
        if (encoding == PatternEncoding::utf8) {
            host::append_utf8(out, c);
        } else if (encoding == PatternEncoding::latin9 ? latin9_byte(c, byte) : c <= 0xFF) {
            out.push_back(
                static_cast<char>(encoding == PatternEncoding::latin9 ? byte : static_cast<uint8_t>(c)));
        } else {
            return false;
        }
    }
    return true;
}

namespace {

// Whether libhyphen's default first level could act on the encoded word:
// it breaks at hyphens and apostrophes (in UTF-8 also the en dash and the
// right single quotation mark, both led by E2h) and keeps them from points.
bool reaches_first_level(const std::string& encoded) {
    for (const char c : encoded) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == hyphen || byte == apostrophe || byte == utf8_punctuation_lead) {
            return true;
        }
    }
    return false;
}

// What a folded word's bytes hold, gathered in one pass as it is folded.
constexpr uint8_t holds_separator = 1;   // an apostrophe or a hyphen
constexpr uint8_t holds_upper_half = 2;  // a byte of 80h or above
constexpr std::array<uint8_t, 256> byte_kinds = [] {
    std::array<uint8_t, 256> kinds{};
    for (unsigned byte = 0; byte < kinds.size(); ++byte) {
        kinds[byte] =
            static_cast<uint8_t>((separates_parts(static_cast<uint8_t>(byte)) ? holds_separator : 0) |
                                 (byte >= ascii_end ? holds_upper_half : 0));
    }
    return kinds;
}();

// libhyphen's digits for h.encoded from level first on, with these
// limits; patterns with no non-standard point, so it finds no
// replacements. ascii: the encoded word is all ASCII.
bool libhyphen_points(WordHyphenator& h, HyphenDict* first, bool ascii, int before, int after,
                      int compound_left, int compound_right) {
    const std::string& encoded = h.encoded;
    // for ASCII bytes libhyphen's UTF-8 counting and its renumbering of the
    // digits afterwards change nothing: the levels read them as one-byte
    // text for this call
    const bool as_one_byte = ascii && h.encoding == PatternEncoding::utf8;
    if (as_one_byte) {
        for (HyphenDict* level = h.patterns; level != nullptr; level = level->nextlevel) {
            level->utf8 = 0;
        }
    }
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    int failed = 0;
    {
        const LibhyphenWord marked;
        failed =
            hnj_hyphen_hyphenate3(first, encoded.c_str(), static_cast<int>(encoded.size()), h.hyphens.data(),
                                  nullptr, &rep, &pos, &cut, before, after, compound_left, compound_right);
    }
    if (as_one_byte) {
        std::size_t index = 0;
        for (HyphenDict* level = h.patterns; level != nullptr && index < h.utf8_levels.size();
             level = level->nextlevel) {
            level->utf8 = h.utf8_levels[index++];
        }
    }
    // none is found without non-standard patterns; freed all the same
    if (rep != nullptr) {
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            std::free(rep[i]);
        }
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    return failed == 0;
}

// The points libhyphen gives for the folded word (word as typed), with
// these limits, and its non-standard points. kinds: what folded holds.
bool pattern_points(WordHyphenator& h, const uint8_t* word, const uint8_t* folded, std::size_t length,
                    int before, int after, uint8_t kinds, bool* points) {
    HyphenDict* dict = h.patterns;
    std::string& encoded = h.encoded;
    // a word of ASCII bytes is itself in every encoding the patterns can have
    const bool ascii = (kinds & holds_upper_half) == 0 && h.encoding != PatternEncoding::other;
    if (ascii) {
        encoded.assign(reinterpret_cast<const char*>(folded), length);
    } else if (!encode_for_patterns(h, folded, length, encoded)) {
        return false;
    }
    // libhyphen takes the larger of each limit and the file's own: the
    // file's left and right limits give way to the caller's, the compound
    // limits that the file declares stay (libhyphen's own defaults for the
    // undeclared ones give way too)
    const int compound_left = or_default(h.own.compound_left, before);
    const int compound_right = or_default(h.own.compound_right, after);
    for (HyphenDict* level = dict; level != nullptr; level = level->nextlevel) {
        level->lhmin = static_cast<char>(before);
        level->rhmin = static_cast<char>(after);
        level->clhmin = static_cast<char>(compound_left);
        level->crhmin = static_cast<char>(compound_right);
    }
    // the steps write every digit read back
    if (h.hyphens.size() < encoded.size() + 5) {
        h.hyphens.resize(encoded.size() + 5, '0');
    }
    // a word libhyphen's default first level leaves whole goes to the
    // file's patterns alone: the same digits, without a pass that finds
    // nothing (held to the two levels over the word lists by the tests)
    const bool whole = ascii ? (kinds & holds_separator) == 0 : !reaches_first_level(encoded);
    HyphenDict* const first = h.default_first_level && whole ? dict->nextlevel : dict;
    if (h.in_steps) {
        // libhyphen's steps, without its copies of the replacements
        if (!hyphenate_in_steps(*first, encoded.c_str(), static_cast<int>(encoded.size()), h.hyphens.data(),
                                h.steps, before, after, compound_left, compound_right, &h.steps_index)) {
            return false;
        }
        take_replacements(h, word, length);
    } else if (!libhyphen_points(h, first, ascii, before, after, compound_left, compound_right)) {
        return false;
    }
    // with UTF-8 patterns the digit array counts characters, not bytes
    for (std::size_t i = 0; i < length; ++i) {
        points[i] = i + 1 < length && (h.hyphens[i] & 1) != 0;
    }
    return true;
}

}  // namespace

bool word_points(WordHyphenator& h, const uint8_t* word, std::size_t length, int before, int after,
                 bool* points) {
    h.replacements.clear();
    if (length == 0 || length > longest_word_points) {
        return false;
    }
    if (exception_points(h, word, length, points)) {
        return true;
    }
    if (h.patterns == nullptr) {
        return false;
    }
    // libhyphen itself takes the word part by part at its apostrophes and
    // hyphens (its first level breaks there, the file's patterns then
    // hyphenate each part under the compound limits)
    uint8_t folded[longest_word_points];
    uint8_t kinds = 0;
    for (std::size_t i = 0; i < length; ++i) {
        folded[i] = h.fold[word[i]];
        kinds |= byte_kinds[folded[i]];  // folding keeps apostrophes and hyphens
    }
    if (!pattern_points(h, word, folded, length, before, after, kinds, points)) {
        return false;
    }
    if ((kinds & holds_separator) == 0) {
        return true;  // one part: the whole word, whose exception was looked for first
    }
    // a part the user listed takes the user's points
    bool found[longest_word_points];
    bool listed[longest_word_points] = {};  // the characters of such parts
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && !separates_parts(word[end])) {
            ++end;
        }
        if (end > start && (start > 0 || end < length) &&
            exception_points(h, folded + start, end - start, found)) {
            for (std::size_t i = 0; i + 1 < end - start; ++i) {
                points[start + i] = found[i];
            }
            std::fill(listed + start, listed + end, true);
        }
        start = end + 1;
    }
    // no point beside an apostrophe or a hyphen
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (separates_parts(word[i]) || separates_parts(word[i + 1])) {
            points[i] = false;
        }
    }
    // a replacement only where the patterns' point stayed
    std::erase_if(h.replacements, [&](const host::Replacement& r) { return !points[r.at] || listed[r.at]; });
    return true;
}

}  // namespace components
