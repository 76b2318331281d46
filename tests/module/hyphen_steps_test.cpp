// libhyphen's steps as the module stand-in takes them, against
// hnj_hyphen_hyphenate3 itself: the same digits and replacements on small
// files that reach each step (levels, parts, replacements at a cut and
// beside a part's edge, digits and ligatures in a word), on random checked
// files, and over Hungarian's and Catalan's word lists in words of parts;
// and a word of parts hyphenated again and again keeps no memory.
#include "components/module/hyphen_steps.h"

#include <gtest/gtest.h>
#include <hyphen.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/module/pattern_file.h"
#include "components/module/word_points.h"
#include "host/code_pages.h"

#if defined(__SANITIZE_ADDRESS__)
// the sanitizer's allocator, which takes malloc's place (declared here: not
// every compiler ships its header)
// NOLINTNEXTLINE(bugprone-reserved-identifier, readability-identifier-naming): the sanitizer's name
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

struct DictionaryFree {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};
using Dictionary = std::unique_ptr<HyphenDict, DictionaryFree>;

Dictionary load_text(std::string text) {
    FILE* in = fmemopen(text.data(), text.size(), "r");
    Dictionary dict(in != nullptr ? hnj_hyphen_load_file(in) : nullptr);
    if (in != nullptr) {
        std::fclose(in);
    }
    return dict;
}

struct Limits {
    int left;
    int right;
    int compound_left;
    int compound_right;
};
constexpr Limits limit_sets[] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {0, 0, 0, 0}, {1, 3, 2, 1}};

// The digits (one a character) and each replacement with its place.
std::string described(const char* hyphens, std::size_t characters, const char* const* rep, const int* pos,
                      const int* cut, std::size_t size) {
    std::string out(hyphens, hyphens + characters);
    for (char& c : out) {
        c = c == '\0' ? '_' : c;
    }
    for (std::size_t i = 0; rep != nullptr && i < size; ++i) {
        if (rep[i] != nullptr) {
            out += " [" + std::to_string(i) + " " + rep[i] + " " + std::to_string(pos[i]) + " " +
                   std::to_string(cut[i]) + "]";
        }
    }
    return out;
}

std::size_t characters_of(const HyphenDict& dict, const std::string& word) {
    std::size_t n = 0;
    for (const char c : word) {
        n += dict.utf8 == 0 || (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

std::string libhyphens(HyphenDict& dict, const std::string& word, const Limits& l) {
    std::vector<char> hyphens(word.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed =
        hnj_hyphen_hyphenate3(&dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), nullptr,
                              &rep, &pos, &cut, l.left, l.right, l.compound_left, l.compound_right);
    std::string out = failed != 0
                          ? "(failed)"
                          : described(hyphens.data(), characters_of(dict, word), rep, pos, cut, word.size());
    if (rep != nullptr) {
        for (std::size_t i = 0; i < word.size(); ++i) {
            std::free(rep[i]);
        }
    }
    std::free(rep);
    std::free(pos);
    std::free(cut);
    return out;
}

std::string in_steps(const HyphenDict& dict, const std::string& word, const Limits& l,
                     const components::StepIndex* index = nullptr) {
    static components::StepReplacements r;
    std::vector<char> hyphens(word.size() + 5, '0');
    if (!components::hyphenate_in_steps(dict, word.c_str(), static_cast<int>(word.size()), hyphens.data(), r,
                                        l.left, l.right, l.compound_left, l.compound_right, index)) {
        return "(failed)";
    }
    return described(hyphens.data(), characters_of(dict, word), r.rep, r.pos, r.cut, word.size());
}

// The steps with the transitions' tables (index) and without: the same, or
// both named.
std::string both_ways(const HyphenDict& dict, const components::StepIndex& index, const std::string& word,
                      const Limits& l) {
    const std::string searched = in_steps(dict, word, l);
    const std::string looked_up = in_steps(dict, word, l, &index);
    return searched == looked_up ? searched : searched + " (with the tables: " + looked_up + ")";
}

// Small files, each with words that take it through a step of its own.
struct FileCase {
    const char* name;
    const char* text;
    std::vector<std::string> words;
};

const FileCase file_cases[] = {
    // two odd digits in the replaced letters, the replacement before a
    // part's last letter (libhyphen loses its copy there)
    {"two odd digits", "UTF-8\ns1s1z/sz=sz,1,3\n", {"sssz", "ab-sssz", "sssz-ab", "a-sssz-sssz", "ssz'sssz"}},
    // a first level of its own, the point beside a part's last letter
    {"levels and l\u00b7l",
     "UTF-8\n1-1\nNEXTLEVEL\nl\u00b79l/=,2,1\n",
     {"col\u00b7l", "ssz-col\u00b7l", "col\u00b7la-col\u00b7l", "col\u00b7l-a"}},
    // replacements in the first level: at the cut between parts
    // (Zucker), and one that the next level puts in the same place
    {"first level replacements",
     "ISO8859-1\nc1k/k=k,1,2\n1-1\nNEXTLEVEL\nc1k/k=k,1,2\n2c1ka\n",
     {"zucker", "zucker-zucker", "ab-cka", "zuc-ker", "ckck"}},
    // digits in a word, NOHYPHEN, limits declared by the file
    {"digits and no-hyphen",
     "ISO8859-1\nLEFTHYPHENMIN 2\nNOHYPHEN sz,-\n1b1\na1s1z/sz=sz,1,3\n",
     {"ab1ba", "1abab", "abab2", "asz-ab", "b9b-bab", "aszab"}},
    // UTF-8 positions, a ligature, a word that starts inside a character
    {"utf-8",
     "UTF-8\n\u00e11\u00e9\n\ufb031a\n1\u00f6\n",
     {"\u00e1\u00e9\u00f6\u00e1\u00e9", "a\ufb03a\u00f6", "\xa9\u00e1\u00e9", "\u00f6-\u00e1\u00e9\u00f6"}},
    // the fixture the other module tests use
    {"fixture",
     "UTF-8\nLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 2\ns1sz/sz=sz,1,3\nl\u00b79l/=,2,1\nf1f/ff=f,1,2\n1ny\n",
     {"hosszabb", "asszony-col\u00b7lecci\u00f3", "schiffahrt", "nagy-asszony", "col\u00b7l", "hanyag'ssz"}},
};

TEST(HyphenSteps, TakeLibhyphensStepsOnSmallFiles) {
    for (const FileCase& c : file_cases) {
        Dictionary dict = load_text(c.text);
        ASSERT_NE(dict, nullptr) << c.name;
        components::StepIndex every_state;  // a table for each state, however few its transitions
        components::index_steps(dict.get(), every_state, 1);
        for (const std::string& word : c.words) {
            for (const Limits& l : limit_sets) {
                EXPECT_EQ(both_ways(*dict, every_state, word, l), libhyphens(*dict, word, l))
                    << c.name << ": " << word << " at " << l.left << "/" << l.right;
            }
        }
    }
}

// A first level whose replacement at a cut makes the same part again
// (ff=f in Schiffahrt): libhyphen recurses until its stack runs out; the
// steps end, the part without points, the cut with the first level's.
TEST(HyphenSteps, AReplacementThatMakesItsOwnPartAgainEnds) {
    Dictionary dict = load_text("ISO8859-1\nf1f/ff=f,1,2\n1-1\nNEXTLEVEL\nf1f/ff=f,1,2\n");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(in_steps(*dict, "schiffahrt", limit_sets[0]).substr(0, 10), "0000100000");
}

// Random files the pattern file check takes (patterns over a few letters,
// with word edges, replacements and sometimes a first level of their own),
// random words of those letters with hyphens and apostrophes.
TEST(HyphenSteps, TakeLibhyphensStepsOnRandomCheckedFiles) {
    std::mt19937 random(24);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string letters = "abs";
    std::size_t files = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string text = "ISO8859-1\n";
        const bool levels = pick(3) == 0;
        if (levels) {
            text += pick(2) == 0 ? "1-1\n" : "1-1\n1'1\na1b/x=y,1,2\n";
            text += "NEXTLEVEL\n";
        }
        for (int p = 0, patterns = 1 + pick(6); p < patterns; ++p) {
            std::string line;
            std::string bare;
            const bool edge = pick(4) == 0;
            if (edge) {
                line += '.';
            }
            for (int k = 0, n = 1 + pick(4); k < n; ++k) {
                const char letter = letters[static_cast<std::size_t>(pick(3))];
                line += letter;
                bare += letter;
                if (pick(2) == 0) {
                    line += static_cast<char>('1' + pick(9));
                }
            }
            if (pick(3) == 0 && bare.size() >= 2) {
                const int start = 1 + pick(static_cast<int>(bare.size()) - 1);
                const int count = 1 + pick(static_cast<int>(bare.size()) - start + 1);
                line += "/" + bare.substr(0, static_cast<std::size_t>(pick(2))) + "=" +
                        bare.substr(0, static_cast<std::size_t>(pick(3))) + "," + std::to_string(start) +
                        "," + std::to_string(count);
            }
            text += line + "\n";
        }
        std::string why;
        if (!components::check_pattern_shape(text, why)) {
            continue;
        }
        Dictionary dict = load_text(text);
        ASSERT_NE(dict, nullptr) << text;
        components::StepIndex every_state;
        components::index_steps(dict.get(), every_state, 1);
        ++files;
        for (int w = 0; w < 25; ++w) {
            std::string word;
            for (int k = 0, n = 1 + pick(12); k < n; ++k) {
                const int at = pick(10);
                word += at == 0 ? '-' : at == 1 ? '\'' : letters[static_cast<std::size_t>(at % 3)];
            }
            const Limits& l = limit_sets[static_cast<std::size_t>(pick(4))];
            ASSERT_EQ(both_ways(*dict, every_state, word, l), libhyphens(*dict, word, l)) << text << word;
        }
    }
    EXPECT_GT(files, 500u);
}

// Over the installed lists with replacements, each word also as a part.
struct ListCase {
    const char* name;
    const char* dictionary;
    const char* word_list;  // a hunspell dictionary: a count, then WORD[/FLAGS]
};
const ListCase list_cases[] = {
    {"hu", "/usr/share/hyphen/hyph_hu_HU.dic", "/usr/share/hunspell/hu_HU.dic"},
    {"ca", "/usr/share/hyphen/hyph_ca_ES.dic", "/usr/share/hunspell/ca.dic"},
};

class EachList : public ::testing::TestWithParam<ListCase> {};

TEST_P(EachList, TakeLibhyphensStepsOverTheWordsAndTheirParts) {
    const ListCase& c = GetParam();
    std::ifstream list(c.word_list);
    if (!list) {
        GTEST_SKIP() << c.word_list << " is not installed";
    }
    Dictionary dict(hnj_hyphen_load(c.dictionary));
    ASSERT_NE(dict, nullptr) << c.dictionary;
    components::StepIndex index;  // as the module stand-in makes it
    components::index_steps(dict.get(), index);
    std::size_t compared = 0;
    std::size_t differ = 0;
    std::string line;
    std::getline(list, line);  // the count
    for (std::size_t n = 0; std::getline(list, line); ++n) {
        const std::string word = line.substr(0, line.find('/'));
        if (n % 3 != 0 || word.empty() || word.size() > 80) {
            continue;
        }
        for (const std::string& form : {word, "nagy-" + word, word + "-l", "l'" + word}) {
            for (const Limits& l : {limit_sets[0], limit_sets[1]}) {
                ++compared;
                const std::string ours = both_ways(*dict, index, form, l);
                const std::string theirs = libhyphens(*dict, form, l);
                if (ours != theirs) {
                    ADD_FAILURE() << form << ": " << ours << " against " << theirs;
                    if (++differ > 10) {
                        return;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 100000u);
}

INSTANTIATE_TEST_SUITE_P(HyphenSteps, EachList, ::testing::ValuesIn(list_cases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// libhyphen's own run loses a few bytes a word here (the replacement it
// finds before the part's last letter); the stand-in's keeps none.
TEST(HyphenSteps, AWordOfPartsKeepsNoMemory) {
    struct Run {
        const char* text;
        const char* word;
    };
    for (const Run run : {Run{"UTF-8\ns1s1z/sz=sz,1,3\n", "ab-sssz"},
                          Run{"UTF-8\n1-1\nNEXTLEVEL\nl\u00b79l/=,2,1\n", "ssz-col\u00b7l"}}) {
        Dictionary dict = load_text(run.text);
        ASSERT_NE(dict, nullptr);
        components::WordHyphenator h;
        components::prepare_hyphenator(h, dict.get(), host::code_page_850(), {},
                                       components::declares_levels(run.text));
        std::string typed;
        std::string why;
        ASSERT_TRUE(host::utf8_to_code_page(run.word, host::code_page_850(), typed, why)) << why;
        const auto* word = reinterpret_cast<const uint8_t*>(typed.data());
        bool points[components::longest_word_points] = {};
        ASSERT_TRUE(components::word_points(h, word, typed.size(), 1, 1, points));  // the scratch space grown
        const std::size_t before = heap_in_use();
        for (int i = 0; i < 2000; ++i) {
            components::word_points(h, word, typed.size(), 1, 1, points);
        }
        EXPECT_EQ(heap_in_use(), before) << run.word;
    }
}

}  // namespace
