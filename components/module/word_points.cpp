// The module stand-in's hyphenation of one word (see word_points.h).
#include "components/module/word_points.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace components {

namespace {

constexpr uint8_t apostrophe = '\'';
constexpr uint8_t hyphen = '-';

bool separates_parts(uint8_t c) { return c == apostrophe || c == hyphen; }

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

std::string upper_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

void free_replacements(char** rep, int* pos, int* cut, std::size_t size) {
    if (rep != nullptr) {
        for (std::size_t i = 0; i < size; ++i) {
            std::free(rep[i]);
        }
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
}

bool exception_points(const WordHyphenator& h, const uint8_t* word, std::size_t length,
                      std::vector<bool>& points) {
    std::vector<uint8_t> found(length);
    for (const exceptions::Exception& e : h.exceptions) {
        if (exceptions::match(e, word, length, h.fold.data(), found.data())) {
            points.assign(length, false);
            for (std::size_t i = 0; i + 1 < length; ++i) {
                points[i] = found[i] != 0;
            }
            return true;
        }
    }
    return false;
}

int or_default(int value, int fallback) { return value > 0 ? value : fallback; }

}  // namespace

void prepare_hyphenator(WordHyphenator& h, HyphenDict* patterns, const host::CodePage& page,
                        const DictionaryLimits& declared) {
    h.patterns = patterns;
    h.page = &page;
    h.fold = host::fold_table(page);
    h.own = declared;
}

DictionaryLimits declared_limits(const std::string& path) {
    DictionaryLimits limits;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the encoding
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
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        int value = 0;
        words >> keyword;
        for (const Keyword& k : keywords) {
            if (keyword == k.name && (words >> value) && value > 0) {
                limits.*(k.field) = value;
            }
        }
    }
    return limits;
}

bool encode_for_patterns(const host::CodePage& page, const std::string& encoding,
                         const std::vector<uint8_t>& text, std::string& out) {
    const std::string name = upper_ascii(encoding);
    const bool utf8 = name == "UTF-8";
    const bool latin9 = name == "ISO8859-15" || name == "ISO-8859-15";
    const bool latin1 = name == "ISO8859-1" || name == "ISO-8859-1";
    if (!utf8 && !latin1 && !latin9) {
        return false;
    }
    out.clear();
    for (uint8_t b : text) {
        const char32_t c = host::text_character(page, b);
        uint8_t byte = 0;
        if (utf8) {
            host::append_utf8(out, c);
        } else if (latin9 ? latin9_byte(c, byte) : c <= 0xFF) {
            out.push_back(static_cast<char>(latin9 ? byte : static_cast<uint8_t>(c)));
        } else {
            return false;
        }
    }
    return true;
}

bool pattern_points(const WordHyphenator& h, const std::vector<uint8_t>& part, int before, int after,
                    std::vector<bool>& points) {
    HyphenDict* dict = h.patterns;
    std::string encoded;
    if (!encode_for_patterns(*h.page, dict->cset, part, encoded)) {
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
    std::vector<char> hyphens(encoded.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed =
        hnj_hyphen_hyphenate3(dict, encoded.c_str(), static_cast<int>(encoded.size()), hyphens.data(),
                              nullptr, &rep, &pos, &cut, before, after, compound_left, compound_right);
    free_replacements(rep, pos, cut, encoded.size());
    if (failed != 0) {
        return false;
    }
    // with UTF-8 patterns the digit array counts characters, not bytes
    points.assign(part.size(), false);
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        points[i] = (hyphens[i] & 1) != 0;
    }
    return true;
}

bool word_points(WordHyphenator& h, const std::vector<uint8_t>& word, int before, int after,
                 std::vector<bool>& points) {
    if (exception_points(h, word.data(), word.size(), points)) {
        return true;
    }
    if (h.patterns == nullptr) {
        return false;
    }
    // libhyphen itself takes the word part by part at its apostrophes and
    // hyphens (its first level breaks there, the file's patterns then
    // hyphenate each part under the compound limits)
    std::vector<uint8_t> folded;
    for (uint8_t c : word) {
        folded.push_back(h.fold[c]);
    }
    if (!pattern_points(h, folded, before, after, points)) {
        return false;
    }
    // a part the user listed takes the user's points
    std::size_t start = 0;
    while (start < word.size()) {
        std::size_t end = start;
        while (end < word.size() && !separates_parts(word[end])) {
            ++end;
        }
        std::vector<bool> found;
        if (end > start && (start > 0 || end < word.size()) &&
            exception_points(h, folded.data() + start, end - start, found)) {
            for (std::size_t i = 0; i + 1 < found.size(); ++i) {
                points[start + i] = found[i];
            }
        }
        start = end + 1;
    }
    // no point beside an apostrophe or a hyphen
    for (std::size_t i = 0; i + 1 < word.size(); ++i) {
        if (separates_parts(word[i]) || separates_parts(word[i + 1])) {
            points[i] = false;
        }
    }
    return true;
}

}  // namespace components
