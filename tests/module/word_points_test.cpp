// The module stand-in's word hyphenation on its own: the user's
// exceptions before the patterns, case folding, words with apostrophes and
// hyphens, and the patterns in their own encodings and code pages.
#include "components/module/word_points.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "components/module/pattern_cache.h"

namespace {

using components::WordHyphenator;

// Dictionaries loaded by the hyphen library must go back through its own free function. unique_ptr
// does not call this for null, so a failed load is harmless.
struct DictionaryFree {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryFree>;

// Turns the text into one byte per character: "canción" is 8 bytes in UTF-8 and 7 here. A
// character the page lacks fails the test but does not stop it.
std::vector<uint8_t> bytes_of(const host::CodePage& page, const std::string& utf8) {
    std::string out;
    std::string why;
    EXPECT_TRUE(host::utf8_to_code_page(utf8, page, out, why)) << why;
    return {out.begin(), out.end()};
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The word as UTF-8 with '-' at every point.
std::string shown(WordHyphenator& h, const std::string& utf8, int before, int after) {
    // h.page must be set before this, so prepare_hyphenator comes first. With one byte per
    // character, an index into word is also a character's position.
    const std::vector<uint8_t> word = bytes_of(*h.page, utf8);
    bool points[components::longest_word_points] = {};
    // "(none)" means the hyphenator gave no answer, which differs from an answer without points,
    // where the word comes back unchanged.
    if (!components::word_points(h, word.data(), word.size(), before, after, points)) {
        return "(none)";
    }
    std::string marked;
    for (std::size_t i = 0; i < word.size(); ++i) {
        marked += host::code_page_to_utf8(std::string(1, static_cast<char>(word[i])), *h.page);
        // points[i] is a break after character i: "ta-ble" has points[1] set.
        if (points[i]) {
            marked += '-';
        }
    }
    return marked;
}

// Parses with h's own fold table, so h must be prepared first; this is how "Ta-Ble" comes to match
// "table".
exceptions::Exception exception_of(const WordHyphenator& h, const std::string& text) {
    exceptions::Line line{};
    exceptions::parse_line(reinterpret_cast<const uint8_t*>(text.data()), text.size(), h.fold.data(), line);
    EXPECT_EQ(line.kind, exceptions::LineKind::word) << text;
    return line.exception;
}

struct Case {
    // File name within /usr/share/hyphen.
    const char* dictionary;
    int code_page;
    const char* word;
    int before;
    int after;
    const char* expected;
};

// a test's name: its number and the word's ASCII letters
std::string case_name(std::size_t index, const std::string& word) {
    std::string name = std::to_string(index) + "_";
    for (const char c : word) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
    }
    return name;
}

// one test a word, so that the languages' pattern files load side by side
const Case language_cases[] = {
    {"hyph_en_US.dic", 437, "hyphenation", 1, 1, "hy-phen-ation"},
    {"hyph_en_US.dic", 437, "Hyphenation", 1, 1, "Hy-phen-ation"},
    {"hyph_en_US.dic", 437, "Abby's", 1, 1, "Ab-by's"},
    {"hyph_en_US.dic", 437, "well-known", 1, 1, "well-known"},
    {"hyph_en_GB.dic", 437, "hyphenation", 1, 1, "hy-phen-a-tion"},
    {"hyph_de_DE.dic", 850, "Silbentrennung", 1, 1, "Sil-ben-tren-nung"},
    {"hyph_de_DE.dic", 850, "Schifffahrt", 2, 2, "Schiff-fahrt"},
    {"hyph_de_DE.dic", 850, "ÜBERGRÖSSE", 2, 2, "ÜBER-GRÖS-SE"},
    {"hyph_nl_NL.dic", 850, "ziekenhuis", 2, 2, "zie-ken-huis"},
    {"hyph_sv_SE.dic", 850, "sjukhuset", 1, 2, "sjuk-hu-set"},
    {"hyph_es_ES.dic", 850, "canción", 2, 2, "can-ción"},
    {"hyph_it_IT.dic", 437, "anticipazione", 2, 2, "an-ti-ci-pa-zio-ne"},
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest prints a parameter by
void PrintTo(const Case& c, std::ostream* out) { *out << c.dictionary << ' ' << c.word; }

class EachLanguage : public ::testing::TestWithParam<Case> {};

TEST_P(EachLanguage, WordPointsFollowThePatterns) {
    const Case& c = GetParam();
    const std::string path = std::string("/usr/share/hyphen/") + c.dictionary;
    Dictionary dict(hnj_hyphen_load(path.c_str()));
    ASSERT_NE(dict, nullptr) << c.dictionary;
    WordHyphenator h;
    components::prepare_hyphenator(h, dict.get(), *host::find_code_page(c.code_page),
                                   components::declared_limits(text_of(path)));
    EXPECT_EQ(shown(h, c.word, c.before, c.after), c.expected) << c.dictionary << " " << c.word;
}

INSTANTIATE_TEST_SUITE_P(WordPoints, EachLanguage, ::testing::ValuesIn(language_cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return case_name(info.index, info.param.word);
                         });

// A file that names no levels of its own gets libhyphen's default first
// level; a word it leaves whole goes to the file's patterns alone. Over each
// word list, at the program's limits and at the patterns' own, the points
// are the two levels' points and replacements (most lists hold apostrophes
// and hyphens too).
struct LevelsCase {
    const char* dictionary;
    int code_page;
    const char* word_list;
    bool with_apostrophes;  // the list holds words with apostrophes or hyphens
};
const LevelsCase levels_cases[] = {
    {"hyph_en_US.dic", 437, "/usr/share/dict/american-english", true},
    {"hyph_it_IT.dic", 850, "/usr/share/dict/italian", true},
    {"hyph_nl_NL.dic", 850, "/usr/share/dict/dutch", true},
    {"hyph_es_ES.dic", 850, "/usr/share/dict/spanish", false},
    // Hungarian's replacements (lly, nny, tty...) stand in some English words
    {"hyph_hu_HU.dic", 852, "/usr/share/dict/american-english", true},
};

class EachWordList : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(EachWordList, TheFilesPatternsAloneGiveTheTwoLevelsPoints) {
    const LevelsCase& c = GetParam();
    const std::string path = std::string("/usr/share/hyphen/") + c.dictionary;
    std::ifstream list(c.word_list);
    if (!list) {
        GTEST_SKIP() << c.word_list << " is not installed";
    }
    Dictionary dict(hnj_hyphen_load(path.c_str()));
    ASSERT_NE(dict, nullptr) << c.dictionary;
    const std::string text = text_of(path);
    ASSERT_FALSE(components::declares_levels(text));
    const host::CodePage& page = *host::find_code_page(c.code_page);
    WordHyphenator direct;
    components::prepare_hyphenator(direct, dict.get(), page, components::declared_limits(text), false);
    ASSERT_TRUE(direct.default_first_level);
    WordHyphenator both;
    components::prepare_hyphenator(both, dict.get(), page, components::declared_limits(text), true);
    ASSERT_FALSE(both.default_first_level);
    std::size_t compared = 0;
    std::size_t first_level_words = 0;
    std::size_t replaced = 0;  // words with replacements
    std::size_t differ = 0;
    for (std::string w; std::getline(list, w);) {
        std::string typed;
        std::string why;
        if (!host::utf8_to_code_page(w, page, typed, why) || typed.empty() ||
            typed.size() > components::longest_word_points) {
            continue;
        }
        const auto* word = reinterpret_cast<const uint8_t*>(typed.data());
        first_level_words += typed.find_first_of("'-") != std::string::npos ? 1 : 0;
        for (const auto& [before, after] : {std::pair{1, 1}, std::pair{2, 3}}) {
            bool p1[components::longest_word_points] = {};
            bool p2[components::longest_word_points] = {};
            const bool r1 = components::word_points(direct, word, typed.size(), before, after, p1);
            const bool r2 = components::word_points(both, word, typed.size(), before, after, p2);
            ++compared;
            const auto same_replacement = [](const host::Replacement& a, const host::Replacement& b) {
                return a.at == b.at && a.from == b.from && a.count == b.count && a.before == b.before &&
                       a.after == b.after;
            };
            replaced += direct.replacements.empty() ? 0 : 1;
            if (r1 != r2 || !std::equal(p1, p1 + typed.size(), p2) ||
                !std::equal(direct.replacements.begin(), direct.replacements.end(), both.replacements.begin(),
                            both.replacements.end(), same_replacement)) {
                ADD_FAILURE_AT(__FILE__, __LINE__)
                    << c.dictionary << " " << w << " at " << before << "/" << after;
                if (++differ > 10) {
                    return;
                }
            }
        }
    }
    EXPECT_GT(compared, 50000u) << c.word_list;
    EXPECT_EQ(first_level_words > 0, c.with_apostrophes) << c.word_list;
    if (std::string(c.dictionary) == "hyph_hu_HU.dic") {
        EXPECT_GT(replaced, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(WordPoints, EachWordList, ::testing::ValuesIn(levels_cases),
                         [](const ::testing::TestParamInfo<LevelsCase>& info) {
                             return case_name(info.index, info.param.dictionary);
                         });

// libhyphen hyphenates unless it goes wrong with the patterns: a
// replacement in any level, or a digit before a leading word edge (which it
// writes before its digit array); only then are its steps taken here. The
// compiled form of the cache decides as libhyphen's own load does.
TEST(WordPoints, LibhyphenHyphenatesWhereverItIsSound) {
    struct Choice {
        const char* name;  // a file of /usr/share/hyphen or of the tests, or the text itself
        bool in_steps;
    };
    const std::string data = std::string(SILBORA_TESTS_SOURCE) + "/module/data/";
    const Choice choices[] = {
        {"/usr/share/hyphen/hyph_en_US.dic", false},
        {"small.dic", false},
        {"UTF-8\n.1ab\n1ab\na1.\nb1c\nNEXTLEVEL\n.a1b\n", false},
        {"nonstandard.dic", true},
        {"/usr/share/hyphen/hyph_hu_HU.dic", true},
        {"/usr/share/hyphen/hyph_ca_ES.dic", true},
        {"UTF-8\ns1s1z/sz=sz,1,3\n", true},
        {"UTF-8\nb1c\nNEXTLEVEL\ns1s1z/sz=sz,1,3\n", true},  // in the second level only
        {"UTF-8\n1.ab\n", true},
        {"UTF-8\n2.ab\n", true},  // an even digit is written there too
        {"UTF-8\nb1c\nNEXTLEVEL\nc1d\n3.xy\n", true},
    };
    for (const Choice& c : choices) {
        const std::string name = c.name;
        std::string text = name.find('\n') != std::string::npos ? name
                           : name.front() == '/'                ? text_of(name)
                                                                : text_of(data + name);
        ASSERT_FALSE(text.empty()) << name;
        FILE* in = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(in, nullptr);
        Dictionary dict(hnj_hyphen_load_file(in));
        std::fclose(in);
        ASSERT_NE(dict, nullptr) << name;
        WordHyphenator h;
        components::prepare_hyphenator(h, dict.get(), host::code_page_850(),
                                       components::declared_limits(text), components::declares_levels(text));
        EXPECT_EQ(h.in_steps, c.in_steps) << name;
        const std::string compiled = components::compile_patterns(*dict, text);
        HyphenDict* from_cache = components::load_compiled_patterns(compiled, text);
        ASSERT_NE(from_cache, nullptr) << name;
        EXPECT_EQ(components::libhyphen_unsound(from_cache), c.in_steps) << name << " (compiled)";
        components::free_compiled_patterns(from_cache);
    }
}

TEST(WordPoints, TakeTheUsersExceptionsFirstWhateverTheCase) {
    Dictionary dict(hnj_hyphen_load("/usr/share/hyphen/hyph_en_US.dic"));
    ASSERT_NE(dict, nullptr);
    WordHyphenator h;
    components::prepare_hyphenator(h, dict.get(), host::code_page_437());
    ASSERT_EQ(shown(h, "project", 1, 1), "projec-t");
    auto table = std::make_shared<components::ExceptionTable>();
    for (const char* text : {"pro-ject", "Ta-Ble", "kno-wn"}) {
        table->add(exception_of(h, text));
    }
    h.exceptions = table;
    EXPECT_EQ(shown(h, "project", 1, 1), "pro-ject");
    EXPECT_EQ(shown(h, "PROJECT", 1, 1), "PRO-JECT");
    EXPECT_EQ(shown(h, "table", 1, 1), "ta-ble");
    // a listed part of a compound; still no point beside the hyphen
    EXPECT_EQ(shown(h, "well-known", 1, 1), "well-kno-wn");
    // the first part of a compound as much as the last
    EXPECT_EQ(shown(h, "project-table", 1, 1), "pro-ject-ta-ble");
    // the patterns' limits do not cut an exception's points
    EXPECT_EQ(shown(h, "Table", 3, 3), "Ta-ble");
    // without patterns only the exceptions answer
    h.patterns = nullptr;
    EXPECT_EQ(shown(h, "table", 1, 1), "ta-ble");
    EXPECT_EQ(shown(h, "chair", 1, 1), "(none)");
}

// libhyphen's non-standard points: what is put in place there, in the
// word's case; none for a word the user's exceptions answer.
TEST(WordPoints, NonStandardPointsGiveTheirReplacements) {
    const std::string path = std::string(SILBORA_TESTS_SOURCE) + "/module/data/nonstandard.dic";
    Dictionary dict(hnj_hyphen_load(path.c_str()));
    ASSERT_NE(dict, nullptr);
    WordHyphenator h;
    components::prepare_hyphenator(h, dict.get(), host::code_page_850(),
                                   components::declared_limits(text_of(path)));
    auto table = std::make_shared<components::ExceptionTable>();
    table->add(exception_of(h, "ass-zony"));
    struct Case {
        const char* word;
        const char* shown;
        const char* replaced;  // at, from, count, before|after
    };
    const Case cases[] = {
        {"hosszabb", "hos-szabb", "2 2 3 sz|sz"},
        {"HOSSZABB", "HOS-SZABB", "2 2 3 SZ|SZ"},
        {"Schiffahrt", "Schif-fahrt", "4 4 2 ff|f"},
        {"col\u00b7lecci\u00f3", "col\u00b7-lecci\u00f3", "3 3 1 |"},
        {"hanyag", "ha-nyag", ""},
        {"asszony", "ass-zony", ""},  // the user's
    };
    h.exceptions = table;
    for (const Case& c : cases) {
        EXPECT_EQ(shown(h, c.word, 1, 1), c.shown) << c.word;
        std::string replaced;
        for (const host::Replacement& r : h.replacements) {
            replaced += std::to_string(r.at) + " " + std::to_string(r.from) + " " + std::to_string(r.count) +
                        " " + r.before + "|" + r.after;
        }
        EXPECT_EQ(replaced, c.replaced) << c.word;
    }
}

// A replacement in a one-byte encoding that iconv converts (ISO 8859-2,
// whose F5h is U+0151) comes out as UTF-8.
TEST(WordPoints, NonStandardPointsOfAOneByteEncoding) {
    const std::string path = ::testing::TempDir() + "latin2_" + std::to_string(getpid()) + ".dic";
    std::ofstream(path, std::ios::binary)
        << "ISO8859-2\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\ns1sz/\xf5=sz,1,3\n";
    Dictionary dict(hnj_hyphen_load(path.c_str()));
    std::remove(path.c_str());
    ASSERT_NE(dict, nullptr);
    WordHyphenator h;
    components::prepare_hyphenator(h, dict.get(), *host::find_code_page(852));
    EXPECT_EQ(shown(h, "asszony", 1, 1), "as-szony");
    ASSERT_EQ(h.replacements.size(), 1u);
    EXPECT_EQ(h.replacements[0].before, "\u0151");
    EXPECT_EQ(h.replacements[0].after, "sz");
}

// Many words, through the index's growth: each found with its own points
// and number, the first of two spellings of a word holding, and a word
// that differs from a held one in a letter or its length not found.
TEST(WordPoints, ExceptionTableFindsEachOfManyWords) {
    const std::array<uint8_t, 256> fold = host::fold_table(host::code_page_437());
    components::ExceptionTable table;
    const auto word_of = [](std::size_t n) {
        std::string word;
        for (std::size_t i = 0; i < 3 + n % 9; ++i) {
            word += static_cast<char>('a' + (n >> (i % 5 * 3) ^ i) % 26);
        }
        return word + "x" + std::to_string(n);  // unique
    };
    const auto marked = [](const std::string& word, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < word.size(); ++i) {
            text += word[i];
            text += (i + n) % 3 == 0 && i + 1 < word.size() ? "-" : "";
        }
        return text;
    };
    const auto parsed = [&](const std::string& text) {
        exceptions::Line line{};
        exceptions::parse_line(reinterpret_cast<const uint8_t*>(text.data()), text.size(), fold.data(), line);
        EXPECT_EQ(line.kind, exceptions::LineKind::word) << text;
        return line.exception;
    };
    constexpr std::size_t count = 50000;
    for (std::size_t n = 0; n < count; ++n) {
        ASSERT_TRUE(table.add(parsed(marked(word_of(n), n))));
    }
    EXPECT_FALSE(table.add(parsed(marked(word_of(7), 8))));  // held already: the first holds
    EXPECT_EQ(table.size(), count);
    for (std::size_t n = 0; n < count; n += 7) {
        std::string word = word_of(n);
        for (char& c : word) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // any case
        }
        uint8_t points[exceptions::longest_word] = {};
        std::size_t number = count;
        ASSERT_TRUE(table.find(reinterpret_cast<const uint8_t*>(word.data()), word.size(), fold.data(),
                               points, &number))
            << word;
        EXPECT_EQ(number, n);
        std::string shown;
        for (std::size_t i = 0; i < word.size(); ++i) {
            shown += static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
            shown += points[i] != 0 && i + 1 < word.size() ? "-" : "";
        }
        EXPECT_EQ(shown, marked(word_of(n), n));
    }
    for (const std::string& absent :
         {word_of(3) + "a", word_of(3).substr(1), std::string("q") + word_of(3).substr(1)}) {
        uint8_t points[exceptions::longest_word] = {};
        EXPECT_FALSE(
            table.find(reinterpret_cast<const uint8_t*>(absent.data()), absent.size(), fold.data(), points))
            << absent;
    }
}

TEST(WordPoints, LettersThePatternsEncodingLacksMatchNoPattern) {
    // the Latin-1 patterns hold no Greek: the other letters keep their points
    Dictionary dict(hnj_hyphen_load("/usr/share/hyphen/hyph_nl_NL.dic"));
    ASSERT_NE(dict, nullptr);
    WordHyphenator h;
    components::prepare_hyphenator(h, dict.get(), host::code_page_437());
    EXPECT_EQ(shown(h, "alfaα", 1, 1), "al-faα");
    EXPECT_EQ(shown(h, "alfa", 1, 1), "al-fa");
    EXPECT_GE(h.unmatched, 0x80);
    using components::PatternEncoding;
    const uint8_t e_acute_and_dotless_i[] = {0x82, 0xD5};
    std::string latin;
    EXPECT_FALSE(components::encode_for_patterns(host::code_page_850(), PatternEncoding::latin1,
                                                 e_acute_and_dotless_i, 2,
                                                 latin));  // Latin-1 lacks the dotless i
    EXPECT_TRUE(components::encode_for_patterns(host::code_page_850(), PatternEncoding::latin9,
                                                e_acute_and_dotless_i, 1, latin));
    EXPECT_EQ(latin, "\xE9");
    EXPECT_EQ(components::pattern_encoding("iso8859-15"), PatternEncoding::latin9);
    EXPECT_EQ(components::pattern_encoding("KOI8-R"), PatternEncoding::other);
    // any other single-byte encoding goes by a table for the code page
    const host::CodePage& central = *host::find_code_page(852);
    components::PatternBytes table{};
    ASSERT_TRUE(components::single_byte_table(central, "ISO8859-2", table));
    EXPECT_EQ(table['a'], 'a');
    EXPECT_EQ(table[0x9D], 0xA3);  // Ł
    EXPECT_EQ(table[0xB0], -1);    // a shade block has no ISO 8859-2 form
    EXPECT_FALSE(components::single_byte_table(central, "UTF-16", table));  // not ASCII as it is
    EXPECT_FALSE(components::single_byte_table(central, "NO-SUCH-ENCODING", table));
}

}  // namespace
